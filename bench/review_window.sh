#!/usr/bin/env bash
# Frame times of the review screen while Stockfish analyses a 40-move game (the frame loop only
# polls the engine's pipe, so p95 should stay within 16.7 ms), several runs.
#   bench/review_window.sh [RUNS]      (uses build-release/tavelon, or TAVELON_BIN)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-3}
bin=${TAVELON_BIN:-build-release/tavelon}
[ -x "$bin" ] || { echo "bench/review_window.sh: $bin is not built" >&2; exit 2; }
for i in $(seq 1 "$runs"); do
  TAVELON_BIN=$bin scripts/shots bench/review_window.txt --review bench/review_game40.pgn --size 450x800 --stats 2>&1 |
    grep -E "^frame ms" || true
done

#!/usr/bin/env bash
# The review of a 40-move game (bench/review_game40.pgn) by tavelon-cli with Stockfish on one
# thread at the review's own node budget: wall time of each run (the target is under 20 s).
#   bench/review_game.sh [RUNS]      (uses build-release/tavelon-cli, or TAVELON_CLI)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-3}
cli=${TAVELON_CLI:-build-release/tavelon-cli}
[ -x "$cli" ] || { echo "bench/review_game.sh: $cli is not built" >&2; exit 2; }
for i in $(seq 1 "$runs"); do
  start=$(date +%s.%N)
  "$cli" review bench/review_game40.pgn > /dev/null
  end=$(date +%s.%N)
  echo "review of 80 half-moves: $(echo "$end - $start" | bc) s"
done

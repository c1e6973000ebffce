#!/usr/bin/env bash
# Window figures of the saved-games screen with 0, 10 and 100 saved games (median frame, time to
# the first frame, peak memory, several runs each), and of a plain start on the title screen.
#   bench/kifu_window.sh [RUNS]      (uses build-release/tavelon, or TAVELON_BIN)
# The machine is shared: compare the figures of one run of this script with each other.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
bin=${TAVELON_BIN:-build-release/tavelon}
[ -x "$bin" ] || { echo "bench/kifu_window.sh: $bin is not built" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} LP_NUM_THREADS=${LP_NUM_THREADS:-2}

seed() {  # seed DIR SLOTS: a store with SLOTS saved games (extra slots granted)
  mkdir -p "$1"
  {
    echo "CREATE TABLE IF NOT EXISTS kv(name TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID;"
    echo "PRAGMA user_version=1; PRAGMA application_id=1414937678; BEGIN;"
    echo "INSERT OR REPLACE INTO kv VALUES('KifuExtentionSave', 1, 90);"
    for i in $(seq 1 "$2"); do
      echo "INSERT OR REPLACE INTO kv VALUES('UserKifuSave$i', 3, 'e4 e5 Nf3 Nc6 Bc4 Bc5');"
      echo "INSERT OR REPLACE INTO kv VALUES('UserLogSave$i', 3, '2024/05/01 13:45:07,$((1 + i % 3)),$((i % 2)),$((20 + i)),$((i % 3)),0,0,Saved game $i');"
    done
    echo "COMMIT;"
  } | sqlite3 "$1/prefs.sqlite3"
}

run() {  # run LABEL SCRIPT ARGS...: RUNS runs, one line of figures each
  local label=$1 script=$2
  shift 2
  for _ in $(seq 1 "$runs"); do
    scripts/with-display --virtual "$bin" --script "$script" --stats "$@" 2>/dev/null |
      awk -v l="$label" '/^frame ms/ {m=$6} /^first frame/ {f=$4} /^peak memory/ {p=$4}
        END {printf "%-10s median frame ms %6.2f  first frame s %6.3f  peak MB %6.1f\n", l, m, f, p}'
  done
}

for n in 0 10 100; do
  seed "$work/d$n" "$n"
  run "kifu $n" bench/kifu_window.txt --data-dir "$work/d$n" --screen Kifu
done
mkdir -p "$work/fresh"
run "start" bench/first_frame.txt --data-dir "$work/fresh"

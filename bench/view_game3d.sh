#!/usr/bin/env bash
# Window figures of the 3D game (bench/view_game3d.txt upright, bench/view_game3d_wide.txt wide):
# median and p95 frame, peak memory, in each window shape, several runs each.
#   bench/view_game3d.sh [RUNS] [WxH ...]      (uses build-release/tavelon, or TAVELON_BIN)
# Mesa's llvmpipe uses every core unless LP_NUM_THREADS says otherwise; the default is what a
# player gets. The machine may be shared: compare the figures of one run of this script.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(450x800 1080x1920 1280x720 1920x1080)
bin=${TAVELON_BIN:-build-release/tavelon}
[ -x "$bin" ] || { echo "bench/view_game3d.sh: $bin is not built" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

for size in "${sizes[@]}"; do
  w=${size%x*} h=${size#*x}
  script=bench/view_game3d.txt
  [ "$w" -gt "$h" ] && script=bench/view_game3d_wide.txt
  for i in $(seq 1 "$runs"); do
    rm -rf "$work/d" && mkdir -p "$work/d"
    # The virtual screen holds the whole window, as a fullscreen window would be.
    scripts/with-display --virtual --screen "$((w > 1920 ? w : 1920))x$((h > 1920 ? h : 1920))" \
      "$bin" --script "$script" --stats --size "$size" --data-dir "$work/d" 2>/dev/null |
      awk -v l="3D $size" '/^frame ms/ {m=$6; p=$8} /^peak memory/ {k=$4}
        END {printf "%-14s median frame ms %6.2f  p95 %6.2f  peak MB %6.1f\n", l, m, p, k}'
  done
done

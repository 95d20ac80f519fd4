#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Frame times of the candlestick chart against Qt Charts drawing the same data the same way, in a
# 1280x280 window, on the software backend (offscreen) and on OpenGL (llvmpipe under xvfb-run).
# Every frame brings new candle data; see chart_frames.h for how a frame is timed. Each program
# runs RUNS times, and the table gives the median of the runs' medians. "1-candle floor" is our
# chart with one candle: what a frame of this window costs before there is anything to draw.
#
# Usage: bench/chart_frames.sh [build-dir]     (default build/; configure with -DBREVENOR_BUILD_BENCH=ON
#                                               and build chart_frames_ours and chart_frames_qtcharts)
#   Environment: RUNS (5), SIZES ("300 10000").
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$(dirname "$here")/build}
ours=$build/bench/chart_frames_ours
theirs=$build/bench/chart_frames_qtcharts
runs=${RUNS:-5}
sizes=${SIZES:-"300 10000"}
[[ -x $ours ]] || { echo "chart_frames: no $ours (build the chart_frames_ours target)" >&2; exit 2; }
[[ -x $theirs ]] || { echo "chart_frames: no $theirs: Qt Charts missing, their column stays empty" >&2; theirs=; }
command -v xvfb-run > /dev/null || { echo "chart_frames: xvfb-run is needed for the OpenGL rows" >&2; exit 2; }

# The platform's default 5 ms delay before an asked-for frame would add the same constant to
# every frame of both charts; without it a frame costs what its work costs. No vsync either
# (chart_frames.h), so frames are not rounded up to the display's refresh.
export QT_QPA_UPDATE_IDLE_TIME=0

# One run: prints its median frame time in ms, after checking that it ran on the wanted backend.
run() {
  local backend=$1 program=$2 candles=$3 frames=$4 line
  case $backend in
    software) line=$(QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software \
                       "$program" --candles "$candles" --frames "$frames" 2> /dev/null) ;;
    opengl) line=$(xvfb-run -a env QT_QPA_PLATFORM=xcb QSG_RHI_BACKEND=opengl \
                     "$program" --candles "$candles" --frames "$frames" 2> /dev/null) ;;
  esac
  [[ $line == *"backend=$backend "* ]] || { echo "chart_frames: wanted $backend, got: $line" >&2; exit 1; }
  sed -E 's/.* median_ms=([0-9.]+) .*/\1/' <<< "$line"
}

median() {
  sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Qt Charts takes more than half a second a frame at 10,000 candles: fewer frames there.
frames_theirs() { (( $1 > 1000 )) && echo 12 || echo 40; }

echo "Chart frame times, median of $runs runs (ms); $(nproc) cores, $(uptime | sed 's/.*load/load/')"
printf '%-9s %8s %10s %10s %8s %15s\n' backend candles ours "Qt Charts" ratio "1-candle floor"
for backend in software opengl; do
  floor=$(for _ in $(seq "$runs"); do run "$backend" "$ours" 1 60; done | median)
  for candles in $sizes; do
    ours_runs=() theirs_runs=()
    # Interleaved, so that a busy moment of a shared machine does not land on one chart only.
    for _ in $(seq "$runs"); do
      ours_runs+=("$(run "$backend" "$ours" "$candles" 60)")
      [[ -n $theirs ]] && theirs_runs+=("$(run "$backend" "$theirs" "$candles" "$(frames_theirs "$candles")")")
    done
    ours_ms=$(printf '%s\n' "${ours_runs[@]}" | median)
    if [[ -n $theirs ]]; then
      theirs_ms=$(printf '%s\n' "${theirs_runs[@]}" | median)
      ratio=$(awk -v a="$ours_ms" -v b="$theirs_ms" 'BEGIN { printf "%.3f", a / b }')
    else
      theirs_ms=- ratio=-
    fi
    printf '%-9s %8s %10.2f %10s %8s %15.2f\n' "$backend" "$candles" "$ours_ms" "$theirs_ms" "$ratio" "$floor"
  done
done

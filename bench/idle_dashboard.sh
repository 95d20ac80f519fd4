#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What the signed-in client costs while nothing changes: Home shown, connected to brevenor-sim
# with its price frozen, refreshing every 5 s. Reports the frames the window drew and the CPU
# time of the client process over SECONDS_MEASURED seconds (tests/e2e/measure_idle.cpp), and the
# CPU time of a minimal Qt Quick window (bench/minimal_window) over the same span, on the software
# backend headless. Everything stays on loopback; the profile and keyring are throw-away.
#
# Usage: bench/idle_dashboard.sh [build-dir]   (default build/; a full configuration with
#        -DBREVENOR_BUILD_BENCH=ON and the targets brevenor_idle_probe and minimal_window built)
#   Environment: SECONDS_MEASURED (60), WARMUP (8) for the minimal window.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=$(cd "${1:-$root/build}" && pwd)
measured=${SECONDS_MEASURED:-60}
warmup=${WARMUP:-8}
probe=$build/tests/e2e/brevenor_idle_probe
minimal=$build/bench/minimal_window/minimal_window
for program in "$probe" "$minimal"; do
  [[ -x $program ]] || { echo "idle_dashboard: no $program (build it first)" >&2; exit 2; }
done
export QT_QPA_PLATFORM=offscreen
ticks=$(getconf CLK_TCK)

echo "Idle over ${measured} s; $(nproc) cores, $(uptime | sed 's/.*load/load/')"
client=$(sh "$root/tests/integration/run_with_keyring.sh" "$probe" "$measured" | tail -n 1)
echo "client:  $client"

"$minimal" > /dev/null 2>&1 &
pid=$!
trap 'kill $pid 2> /dev/null || true' EXIT
sleep "$warmup"
# User plus system time in clock ticks: fields 14 and 15 of the stat line, counted after the
# command name in parentheses.
before=$(sed -E 's/.*\) //' "/proc/$pid/stat" | awk '{ print $12 + $13 }')
sleep "$measured"
after=$(sed -E 's/.*\) //' "/proc/$pid/stat" | awk '{ print $12 + $13 }')
minimal_cpu=$(awk -v t="$((after - before))" -v c="$ticks" 'BEGIN { printf "%.3f", t / c }')
echo "minimal: cpu $minimal_cpu s"

client_cpu=$(sed -E 's/.*cpu ([0-9.]+) s.*/\1/' <<< "$client")
awk -v a="$client_cpu" -v b="$minimal_cpu" -v c="$ticks" 'BEGIN {
  if (b > 0) printf "ratio:   %.1fx the minimal window\n", a / b
  else printf "ratio:   the minimal window used under one tick (%.3f s); client %.3f s\n", 1 / c, a
}'

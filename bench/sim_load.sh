#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Load test of brevenor-sim over loopback: 50 pollers, each sending the client's five refresh
# GETs in parallel every second for 30 s, one connection per request. Prints p50, p99 and the
# error count; exits non-zero on any error. Goal: p99 under 20 ms, no errors.
#
# Usage: bench/sim_load.sh [path/to/brevenor-sim] [extra driver flags, e.g. --aligned]
#   Environment: POLLERS (50), DURATION in seconds (30); the simulator defaults to build/sim/brevenor-sim.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
sim=$root/build/sim/brevenor-sim
if [[ $# -gt 0 && $1 != --* ]]; then
  sim=$1
  shift
fi
[[ -x $sim ]] || { echo "sim_load: no simulator at $sim (build the brevenor-sim target first)" >&2; exit 2; }

work=$(mktemp -d)
sim_pid=
cleanup() {
  if [[ -n $sim_pid ]] && kill -0 "$sim_pid" 2>/dev/null; then
    kill -TERM "$sim_pid"
    wait "$sim_pid" || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

g++ -O2 -std=c++20 -pthread "$here/sim_load_driver.cpp" -o "$work/sim_load_driver"

# Free ports on loopback, a throw-away data folder; the request log goes to a file, as a
# simulator in a demo would write it.
"$sim" --host 127.0.0.1 --backend-port 0 --account-port 0 --data-dir "$work/data" \
  --demo-password "load-test-only" > "$work/sim.log" 2>&1 &
sim_pid=$!
backend=
for _ in $(seq 100); do
  backend=$(awk '$1 == "backend" { print $2; exit }' "$work/sim.log")
  [[ -n $backend ]] && break
  sleep 0.1
done
[[ -n $backend ]] || { echo "sim_load: the simulator did not start" >&2; cat "$work/sim.log" >&2; exit 1; }
sleep 1 # let it finish start-up (demo account) before the clock starts

status=0
"$work/sim_load_driver" --url "$backend" --pollers "${POLLERS:-50}" --seconds "${DURATION:-30}" "$@" || status=$?
echo "server log: $(grep -c '^\[backend\] GET' "$work/sim.log") GETs, $(grep '^\[backend\] GET' "$work/sim.log" | awk '$4 != "200"' | wc -l) not 200"
exit $status

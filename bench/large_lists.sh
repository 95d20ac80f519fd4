#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What long lists cost the real client: the brevenor program of BUILD, offscreen on the software
# backend, signed in (token in a throw-away keyring, account server of brevenor-sim) to a trading
# backend of this bench's own on loopback (bench/large_lists_backend.py), polling every 2 s, on
# the Positions screen (the Chart screen for indicator values). For each case the backend first answers with empty lists; then it answers
# with the case's lists, unchanged from one refresh to the next, and at last with empty lists
# again. One line per case:
#
#   case=positions-2000 first_paint_ms=… longest_frame_ms=… idle_frames_per_refresh=…
#       cpu_ms_per_refresh=… private_mb=… private_mb_after_empty=…
#
#   first_paint_ms          from the moment the backend sent the first non-empty list to the
#                           first frame after which the list's first tile was shown
#   longest_frame_ms        the longest time the window's thread stayed away from its event loop
#                           (so could draw nothing) from that answer until the list had shown
#                           and two more refreshes had passed
#   idle_frames_per_refresh frames the window drew per refresh while nothing changed
#   cpu_ms_per_refresh      CPU time of the whole process (user + system) per unchanged refresh
#   private_mb              private memory (smaps_rollup: Private_Clean + Private_Dirty) with the
#                           list shown; the case "positions-0" is the empty client
#   private_mb_after_empty  the same once the lists have been empty for a while
#
# Usage: bench/large_lists.sh BUILD [PROBE_BUILD]
#          BUILD: targets brevenor and brevenor-sim built. PROBE_BUILD (BUILD by default):
#          configured with -DBREVENOR_BUILD_BENCH=ON and brevenor_refresh_probe built; the probe
#          links Qt alone, so one build of it measures the client of any commit.
#   Environment: IDLE_REFRESHES (10) refreshes measured while nothing changes, CASES (all):
#   a space-separated subset of "positions-0 positions-2 positions-200 positions-2000 orders-500
#   indicators-1000 account-20mb" (the last: a 20 MB answer to /account on every refresh, whose
#   longest_frame_ms spans its first two refreshes; it has no first paint).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")

usage() {
  sed -n '/^# Usage:/,/^#   longest_frame_ms spans/p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

if [[ ${1:-} != --inside-keyring ]]; then
  [[ $# -ge 1 && $# -le 2 && $1 != -* ]] || usage
  build=$(cd "$1" && pwd)
  probe_build=$(cd "${2:-$1}" && pwd)
  probe=$probe_build/bench/refresh_probe/libbrevenor_refresh_probe.so
  for program in "$build/src/brevenor" "$build/sim/brevenor-sim"; do
    [[ -x $program ]] || { echo "large_lists: no $program (build it first)" >&2; exit 2; }
  done
  [[ -f $probe ]] || { echo "large_lists: no $probe (configure $probe_build with -DBREVENOR_BUILD_BENCH=ON" \
                             "and build brevenor_refresh_probe)" >&2; exit 2; }
  for tool in secret-tool curl python3; do
    command -v "$tool" > /dev/null || { echo "large_lists: $tool is needed" >&2; exit 2; }
  done
  exec sh "$root/tests/integration/run_with_keyring.sh" bash "$0" --inside-keyring "$build" "$probe"
fi

build=$2
probe=$3
idle_refreshes=${IDLE_REFRESHES:-10}
cases=${CASES:-positions-0 positions-2 positions-200 positions-2000 orders-500 indicators-1000 account-20mb}
ticks=$(getconf CLK_TCK)
work=$(mktemp -d)
# Only loopback is ever spoken to; a proxy from the environment must not take part.
unset http_proxy https_proxy all_proxy HTTP_PROXY HTTPS_PROXY ALL_PROXY no_proxy NO_PROXY

run_dir=$work
bench_name=large_lists
# shellcheck source=bench/probe_session.sh
source "$here/probe_session.sh"
client_pid=
sim_pid=
backend_pid=
cleanup() {
  stop "$client_pid"
  stop "$backend_pid"
  stop "$sim_pid"
  rm -rf "$work"
}
trap cleanup EXIT

refreshes() {
  grep -c '^GET /account$' "$run_dir/backend.log" || true
}

# Waits until `count` more refreshes than `from` have been answered.
await_refreshes() {
  local from=$1 count=$2
  for _ in $(seq $((count * 40 + 100))); do
    [[ $(refreshes) -ge $((from + count)) ]] && return 0
    kill -0 "$client_pid" 2> /dev/null || fail "the client ended"
    sleep 0.1
  done
  fail "the client stopped polling"
}

private_mb() {
  awk '/^Private_(Clean|Dirty):/ { kb += $2 } END { printf "%.1f", kb / 1024 }' "/proc/$1/smaps_rollup"
}

set_lists() {
  post "http://127.0.0.1:$backend_port/bench/lists" "{\"positions\":$1,\"orders\":$2,\"indicators\":$3,\"account_bytes\":${4:-0}}" > /dev/null \
    || fail "the backend did not take the lists"
}

# The sim's account server signs the bench user in; its backend is not used.
"$build/sim/brevenor-sim" --host 127.0.0.1 --backend-port 0 --account-port 0 --data-dir "$work/sim-data" \
  --quiet > "$work/sim.log" 2>&1 &
sim_pid=$!
account_url=''
for _ in $(seq 100); do
  account_url=$(awk '$1 == "account" { print $2; exit }' "$work/sim.log")
  [[ -n $account_url ]] && break
  sleep 0.1
done
[[ -n $account_url ]] || fail "the simulator did not start"
token=$(post "$account_url/api/v1/auth/register" '{"email":"lists@example.com","password":"a long passphrase"}' \
          | python3 -c 'import json, sys; print(json.load(sys.stdin)["access_token"])') \
  || fail "registration failed"

echo "Large lists on $(nproc) cores, $(uptime | sed 's/.*load/load/'); $idle_refreshes unchanged refreshes" \
  "measured per case; one CPU tick is $((1000 / ticks)) ms" >&2
for case_name in $cases; do
  indicators=0
  account_bytes=0
  screen=positionsScreen
  tab="navigation_positions navigation_2"
  case $case_name in
    positions-*) positions=${case_name#positions-}; orders=0; first=positionTile_100000 ;;
    orders-*) positions=0; orders=${case_name#orders-}; first=pendingOrderTile_500000 ;;
    indicators-*)
      positions=0; orders=0; indicators=${case_name#indicators-}; first=indicatorRow_0
      screen=chartScreen; tab="navigation_chart navigation_1" ;;
    account-20mb) positions=0; orders=0; account_bytes=20000000; first=- ;;
    *) fail "no case $case_name" ;;
  esac
  count=$((positions + orders + indicators))
  run_dir=$work/$case_name
  mkdir -p "$run_dir/config/brevenor"
  echo "[$(date +%T)] $case_name" >&2

  # The token as an earlier sign-in of this profile with that server leaves it.
  printf '%s' "$token" | secret-tool store --label="Brevenor large lists" \
    user central_api_token server brevenor type plaintext
  : > "$run_dir/backend.log"
  python3 "$here/large_lists_backend.py" "$run_dir/port" "$run_dir/backend.log" &
  backend_pid=$!
  for _ in $(seq 100); do [[ -s $run_dir/port ]] && break; sleep 0.1; done
  backend_port=$(cat "$run_dir/port")
  printf '[General]\ncentral_api_url=%s\nbackend_url=http://127.0.0.1:%s\npoll_interval_seconds=2\n' \
    "$account_url" "$backend_port" > "$run_dir/config/brevenor/brevenor.ini"

  start_client "$build" "$probe"
  reach "$tab" "$screen"
  expect_software
  await_refreshes "$(refreshes)" 3

  # The lists arrive.
  ask watch "$first"
  ask stallwatch
  set_lists "$positions" "$orders" "$indicators" "$account_bytes"
  first_paint_ms=-
  if [[ $count -gt 0 ]]; then
    for _ in $(seq 600); do
      ask seen
      [[ $reply == at* ]] && break
      sleep 0.1
    done
    [[ $reply == at* ]] || fail "$first never showed"
    seen=${reply#at }
    sent=$(awk -v n="$count" '$1 == "sent" && $3 == n { print $4; exit }' "$run_dir/backend.log")
    first_paint_ms=$(awk -v a="$seen" -v b="$sent" 'BEGIN { printf "%.0f", (a - b) * 1000 }')
  fi
  await_refreshes "$(refreshes)" 2
  ask stall
  longest_frame_ms=${reply#stall }

  # Nothing changes.
  ask frames
  frames0=${reply#frames }
  cpu0=$(stat_ticks "$client_pid")
  gets0=$(refreshes)
  await_refreshes "$gets0" "$idle_refreshes"
  ask frames
  frames1=${reply#frames }
  cpu1=$(stat_ticks "$client_pid")
  gets1=$(refreshes)
  shown_mb=$(private_mb "$client_pid")

  # The lists empty.
  set_lists 0 0 0
  await_refreshes "$(refreshes)" 5
  empty_mb=$(private_mb "$client_pid")
  ask shown "$screen"
  [[ $reply == shown ]] || fail "$screen was no longer shown at the end"

  stop "$client_pid"
  client_pid=
  stop "$backend_pid"
  backend_pid=
  exec {commands_fd}>&-
  if [[ -s $run_dir/client.log ]]; then
    echo "  the client wrote $(wc -l < "$run_dir/client.log") log lines, first: $(head -n 1 "$run_dir/client.log")" >&2
  fi

  awk -v c="$case_name" -v p="$first_paint_ms" -v l="$longest_frame_ms" -v f="$((frames1 - frames0))" \
      -v t="$((cpu1 - cpu0))" -v r="$((gets1 - gets0))" -v k="$ticks" -v m="$shown_mb" -v e="$empty_mb" 'BEGIN {
    printf "case=%s first_paint_ms=%s longest_frame_ms=%s idle_frames_per_refresh=%.2f cpu_ms_per_refresh=%.1f private_mb=%s private_mb_after_empty=%s\n",
      c, p, l, f / r, 1000 * t / k / r, m, e
  }'
done

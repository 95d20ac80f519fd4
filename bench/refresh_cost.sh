#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What one refresh costs the client, set against a baseline build: for the real brevenor program
# on the software backend (offscreen), signed in to brevenor-sim on loopback as a returning user
# (token in a throw-away keyring), polling every second, with two open positions and the market
# ticking every second, it reports per refresh
#   - the CPU time of the whole client process (user + system, /proc/<pid>/stat), and
#   - the frames its window put out (QQuickWindow::frameSwapped),
# on Home, Chart and Positions, and on Home again with the market held still. Refreshes are
# counted on the simulator's side: one GET /account in its request log per refresh.
#
# Every row is a fresh simulator (same seed, so the same price path) and a fresh client. The
# program has no options to pick a screen, so bench/refresh_probe, loaded into it with LD_PRELOAD,
# clicks the navigation items by objectName and counts frames; it links Qt alone, so both builds
# run unchanged and the probe from NEW_BUILD drives both. Rows of the two builds alternate.
#
# Usage: bench/refresh_cost.sh NEW_BUILD BASE_BUILD
#          NEW_BUILD: configured with -DBREVENOR_BUILD_BENCH=ON; targets brevenor, brevenor-sim and
#          brevenor_refresh_probe built. BASE_BUILD: targets brevenor and brevenor-sim built.
#        bench/refresh_cost.sh --prepare-base COMMIT DIR
#          Makes a git worktree of COMMIT in DIR (outside this checkout, e.g. under /tmp) and builds
#          brevenor and brevenor-sim there; the baseline build is then DIR/build.
#   Environment: SECONDS_MEASURED (120) per row, SETTLE (8) seconds on the screen before the
#   measurement, SEED (7) of the market, JOBS (2) for --prepare-base.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")

usage() {
  sed -n '/^# Usage:/,/^#   Environment/p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

if [[ ${1:-} == --prepare-base ]]; then
  [[ $# -eq 3 ]] || usage
  commit=$2
  dir=$(realpath -m "$3")
  case $dir/ in
    "$root"/*) echo "refresh_cost: $dir is inside this checkout; pick a folder outside it" >&2; exit 2 ;;
  esac
  want=$(git -C "$root" rev-parse --verify "$commit^{commit}")
  [[ -e $dir ]] || git -C "$root" worktree add --detach "$dir" "$want"
  [[ $(git -C "$dir" rev-parse HEAD) == "$want" ]] \
    || { echo "refresh_cost: $dir exists and is not a checkout of $commit" >&2; exit 2; }
  cmake -S "$dir" -B "$dir/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build "$dir/build" -j "${JOBS:-2}" --target brevenor brevenor-sim
  echo "baseline build: $dir/build"
  exit 0
fi

if [[ ${1:-} != --inside-keyring ]]; then
  [[ $# -eq 2 && $1 != -* ]] || usage
  new=$(cd "$1" && pwd)
  base=$(cd "$2" && pwd)
  probe=$new/bench/refresh_probe/libbrevenor_refresh_probe.so
  for program in "$new/src/brevenor" "$new/sim/brevenor-sim" "$base/src/brevenor" "$base/sim/brevenor-sim"; do
    [[ -x $program ]] || { echo "refresh_cost: no $program (build it first)" >&2; exit 2; }
  done
  [[ -f $probe ]] || { echo "refresh_cost: no $probe (configure $new with -DBREVENOR_BUILD_BENCH=ON" \
                             "and build brevenor_refresh_probe)" >&2; exit 2; }
  for tool in secret-tool curl python3; do
    command -v "$tool" > /dev/null || { echo "refresh_cost: $tool is needed" >&2; exit 2; }
  done
  exec sh "$root/tests/integration/run_with_keyring.sh" bash "$0" --inside-keyring "$new" "$base" "$probe"
fi

new=$2
base=$3
probe=$4
measured=${SECONDS_MEASURED:-120}
settle=${SETTLE:-8}
seed=${SEED:-7}
ticks=$(getconf CLK_TCK)
frozen_tick_ms=86400000
work=$(mktemp -d)
# Only loopback is ever spoken to; a proxy from the environment must not take part.
unset http_proxy https_proxy all_proxy HTTP_PROXY HTTPS_PROXY ALL_PROXY no_proxy NO_PROXY

run_dir=$work
bench_name=refresh_cost
# shellcheck source=bench/probe_session.sh
source "$here/probe_session.sh"
client_pid=
sim_pid=
cleanup() {
  stop "$client_pid"
  stop "$sim_pid"
  rm -rf "$work"
}
trap cleanup EXIT

# A simulator of `build` with its own data folder; sets backend_url and account_url.
start_sim() {
  local build=$1 tick_ms=$2
  "$build/sim/brevenor-sim" --host 127.0.0.1 --backend-port 0 --account-port 0 \
    --data-dir "$run_dir/sim-data" --seed "$seed" --tick-ms "$tick_ms" > "$run_dir/sim.log" 2>&1 &
  sim_pid=$!
  backend_url=''
  account_url=''
  for _ in $(seq 100); do
    backend_url=$(awk '$1 == "backend" { print $2; exit }' "$run_dir/sim.log")
    account_url=$(awk '$1 == "account" { print $2; exit }' "$run_dir/sim.log")
    [[ -n $backend_url && -n $account_url ]] && return 0
    sleep 0.1
  done
  fail "the simulator did not start"
}

# The returning user: an account, its token in the keyring, and two positions open.
prepare_account() {
  local token action
  token=$(post "$account_url/api/v1/auth/register" '{"email":"bench@example.com","password":"a long passphrase"}' \
            | python3 -c 'import json, sys; print(json.load(sys.stdin)["access_token"])') \
    || fail "registration failed"
  printf '%s' "$token" | secret-tool store --label="Brevenor refresh measurement" \
    user central_api_token server brevenor type plaintext
  for action in BUY SELL; do
    post "$backend_url/trade" "{\"action\":\"$action\",\"volume\":0.1}" | grep -q '"success":true' \
      || fail "the $action position did not open"
  done
}

account_gets() {
  grep -c '^\[backend\] GET /account ' "$run_dir/sim.log" || true
}

# One row: `build` on the screen behind navigation item `index`, named `screen`.
rows=()
run=0
measure() {
  local label=$1 build_name=$2 build=$3 index=$4 screen=$5 tick_ms=$6
  local frames0 cpu0 gets0 frames1 cpu1 gets1
  run=$((run + 1))
  run_dir=$work/run-$run
  mkdir -p "$run_dir/config/brevenor"
  echo "[$(date +%T)] $label, $build_name" >&2

  start_sim "$build" "$tick_ms"
  prepare_account
  printf '[General]\ncentral_api_url=%s\nbackend_url=%s\npoll_interval_seconds=1\n' \
    "$account_url" "$backend_url" > "$run_dir/config/brevenor/brevenor.ini"

  start_client "$build" "$probe"
  # Page tabs are named after their destination; builds before the destination table numbered them.
  [[ $index -eq 0 ]] || reach "navigation_$label navigation_$index" "$screen"
  expect_software
  gets0=$(account_gets)
  sleep "$settle"
  [[ $(account_gets) -gt $gets0 ]] || fail "the client is not polling the simulator"

  ask frames
  frames0=${reply#frames }
  cpu0=$(stat_ticks "$client_pid")
  gets0=$(account_gets)
  sleep "$measured"
  ask frames
  frames1=${reply#frames }
  cpu1=$(stat_ticks "$client_pid")
  gets1=$(account_gets)
  [[ $frames0 =~ ^[0-9]+$ && $frames1 =~ ^[0-9]+$ ]] || fail "the probe gave no frame count"
  ask shown "$screen"
  [[ $reply == shown ]] || fail "$screen was no longer shown at the end"

  stop "$client_pid"
  client_pid=
  stop "$sim_pid"
  sim_pid=
  exec {commands_fd}>&-
  # QML errors on every refresh would make the row measure a broken build.
  if [[ -s $run_dir/client.log ]]; then
    echo "  the client wrote $(wc -l < "$run_dir/client.log") log lines, first: $(head -n 1 "$run_dir/client.log")" >&2
  fi

  rows+=("$(awk -v s="$label" -v b="$build_name" -v r="$((gets1 - gets0))" -v c="$((cpu1 - cpu0))" \
                -v f="$((frames1 - frames0))" -v t="$ticks" 'BEGIN {
    if (r > 0) printf "%-12s | %-5s | %9d | %18.2f | %18.2f", s, b, r, 1000 * c / t / r, f / r
    else printf "%-12s | %-5s | %9d | %18s | %18s", s, b, r, "-", "-"
  }')")
}

echo "Refresh cost over ${measured} s per row after ${settle} s on the screen; one CPU tick is" \
  "$((1000 / ticks)) ms; $(nproc) cores, $(uptime | sed 's/.*load/load/')" >&2
# Screen label, navigation item, the screen's objectName, and the simulator's tick.
phases=("home 0 dashboardScreen 1000" "chart 1 chartScreen 1000" "positions 2 positionsScreen 1000"
        "home-frozen 0 dashboardScreen $frozen_tick_ms")
for phase in "${!phases[@]}"; do
  read -r label index screen tick_ms <<< "${phases[phase]}"
  # Which build goes first alternates, so a drift in the machine's load favours neither.
  if ((phase % 2 == 0)); then
    measure "$label" new "$new" "$index" "$screen" "$tick_ms"
    measure "$label" base "$base" "$index" "$screen" "$tick_ms"
  else
    measure "$label" base "$base" "$index" "$screen" "$tick_ms"
    measure "$label" new "$new" "$index" "$screen" "$tick_ms"
    # The table lists new before base.
    last=$((${#rows[@]} - 1))
    swap=${rows[last]}
    rows[last]=${rows[last - 1]}
    rows[last - 1]=$swap
  fi
done

printf '%-12s | %-5s | %9s | %18s | %18s\n' screen build refreshes "CPU ms per refresh" "frames per refresh"
printf '%s\n' "${rows[@]}"

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What the client costs while nothing happens: the CPU time of the process over a window of
# SECONDS, read from outside through /proc/<pid>/stat, on the login screen and on the splash,
# against a minimal Qt Quick window (bench/minimal_window) built from the same packages. The
# splash animates, so it is also set against the same window with one turning ring: the least
# that any animated Qt Quick view costs on that platform.
#
# The splash is held by a stored sign-in token and an account server on 127.0.0.1 that accepts
# the current-user request and never answers it. The login screen comes from an empty profile.
# Every run has a throw-away profile and keyring (tests/integration/run_with_keyring.sh), so the
# user's own settings and credentials are never touched, and both servers are on loopback.
#
# Usage: bench/idle_cpu.sh [build-dir]   (default build/; configure with -DBREVENOR_BUILD_BENCH=ON
#                                         and build the brevenor and minimal_window targets)
#   Environment: SECONDS_MEASURED (30), WARMUP (6), PLATFORMS ("offscreen xvfb": the software
#   backend headless, and OpenGL on llvmpipe under Xvfb).
#
# Xvfb has no vertical sync, so a window that animates would be redrawn as fast as llvmpipe can
# swap (hundreds of frames a second) and measure the machine rather than the program. Under Xvfb
# the frames are therefore paced as a 60 Hz display paces them: the basic render loop, with the
# platform asked for a new frame at most every 16 ms.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")

if [[ ${1:-} != --inside-keyring ]]; then
  build=$(cd "${1:-$root/build}" && pwd)
  for program in "$build/src/brevenor" "$build/bench/minimal_window/minimal_window"; do
    [[ -x $program ]] || { echo "idle_cpu: no $program (build it first)" >&2; exit 2; }
  done
  command -v secret-tool > /dev/null || { echo "idle_cpu: secret-tool (libsecret-tools) is needed" >&2; exit 2; }
  exec sh "$root/tests/integration/run_with_keyring.sh" bash "$0" --inside-keyring "$build"
fi

build=$2
measured=${SECONDS_MEASURED:-30}
warmup=${WARMUP:-6}
platforms=${PLATFORMS:-offscreen xvfb}
ticks=$(getconf CLK_TCK)
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
  wait 2> /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# An account server that reads each request, notes its first line, and never answers.
python3 -u - > "$work/silent.log" <<'EOF' &
import socket
server = socket.socket()
server.bind(("127.0.0.1", 0))
server.listen()
print(server.getsockname()[1])
held = []
while True:
    connection, _ = server.accept()
    request = connection.recv(65536).decode("latin-1")
    print(request.split("\r\n", 1)[0])
    held.append(connection)
EOF
pids+=($!)
for _ in $(seq 50); do [[ -s $work/silent.log ]] && break; sleep 0.1; done
silent_url="http://127.0.0.1:$(head -n 1 "$work/silent.log")"

# User plus system time of the whole process, ended threads included, in clock ticks: fields 14
# and 15 of its stat line, counted after the command name, which is in parentheses and may hold
# spaces.
stat_ticks() {
  sed -E 's/.*\) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'
}

# The clock ticks that `pid` spends in `measured` seconds, after `warmup`.
cpu_ticks() {
  local pid=$1 before after
  sleep "$warmup"
  kill -0 "$pid" 2> /dev/null || { echo "idle_cpu: the program ended early" >&2; exit 1; }
  before=$(stat_ticks "$pid")
  sleep "$measured"
  after=$(stat_ticks "$pid")
  echo $((after - before))
}

# A fresh profile whose account server is `silent_url` and whose trading backend is a closed
# loopback port (the client never gets that far here).
profile() {
  local name=$1
  mkdir -p "$work/$name/brevenor"
  printf '[General]\ncentral_api_url=%s\nbackend_url=http://127.0.0.1:9\n' "$silent_url" \
    > "$work/$name/brevenor/brevenor.ini"
  echo "$work/$name"
}

run() {
  local name=$1 pid used
  shift
  "$@" > /dev/null 2>&1 &
  pid=$!
  pids+=("$pid")
  used=$(cpu_ticks "$pid")
  kill "$pid"
  wait "$pid" 2> /dev/null || true
  echo "$name $used"
}

# One line of the table. An idle baseline may stay under one tick for the whole measurement, so
# a ratio to it is given as a bound: against one tick.
report() {
  local platform=$1 name=$2 used=$3 base=$4
  awk -v p="$platform" -v n="$name" -v u="$used" -v b="$base" -v t="$ticks" -v m="$measured" 'BEGIN {
    ratio = (b > 0) ? sprintf("%.1fx", u / b) : (u == 0 ? "equal (0)" : sprintf(">= %.0fx", u))
    printf "%-10s %-16s %9.2f %9.2f%% %14s\n", p, n, u / t, 100 * u / t / m, ratio
  }'
}

# Brings up the display of `platform` for the runs that follow.
use_platform() {
  case $1 in
    offscreen)
      export QT_QPA_PLATFORM=offscreen
      unset QSG_RENDER_LOOP QT_QPA_UPDATE_IDLE_TIME
      ;;
    xvfb)
      command -v Xvfb > /dev/null || { echo "idle_cpu: Xvfb (xvfb) is needed, or PLATFORMS=offscreen" >&2; exit 2; }
      rm -f "$work/display"
      Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3> "$work/display" 2> /dev/null &
      pids+=($!)
      for _ in $(seq 50); do [[ -s $work/display ]] && break; sleep 0.1; done
      export DISPLAY=":$(cat "$work/display")" QT_QPA_PLATFORM=xcb QSG_RENDER_LOOP=basic QT_QPA_UPDATE_IDLE_TIME=16
      ;;
    *) echo "idle_cpu: unknown platform $1 (offscreen, xvfb)" >&2; exit 2 ;;
  esac
}

login_profile=$(profile login)
splash_profile=$(profile splash)

echo "Idle CPU over ${measured} s, after ${warmup} s to settle; one tick is $((1000 / ticks)) ms;" \
  "$(nproc) cores, $(uptime | sed 's/.*load/load/')"
printf '%-10s %-16s %9s %10s %14s\n' platform view "CPU s" "of a core" "vs baseline"
for platform in $platforms; do
  use_platform "$platform"
  read -r _ minimal <<< "$(run minimal "$build/bench/minimal_window/minimal_window")"
  read -r _ spinning <<< "$(run minimal-spinning "$build/bench/minimal_window/minimal_window" spinning)"

  secret-tool clear user central_api_token server brevenor 2> /dev/null || true
  read -r _ login <<< "$(run login env XDG_CONFIG_HOME="$login_profile" "$build/src/brevenor")"

  printf 'idle-cpu-token' | secret-tool store --label="Brevenor idle measurement" \
    user central_api_token server brevenor type plaintext
  requests_before=$(wc -l < "$work/silent.log")
  read -r _ splash <<< "$(run splash env XDG_CONFIG_HOME="$splash_profile" "$build/src/brevenor")"
  # The splash was held only if the client asked the silent server for the current user.
  tail -n +"$((requests_before + 1))" "$work/silent.log" | grep -q 'GET /api/v1/auth/me' \
    || { echo "idle_cpu: the client never asked for the current user; the splash was not held" >&2; exit 1; }

  report "$platform" minimal "$minimal" "$minimal"
  report "$platform" login "$login" "$minimal"
  report "$platform" minimal-spinning "$spinning" "$minimal"
  report "$platform" splash "$splash" "$minimal"
  report "$platform" "splash/spinning" "$splash" "$spinning"
done

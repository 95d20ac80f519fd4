#!/usr/bin/env bash
# What the client costs while nothing happens: the CPU time of the process over a window of
# SECONDS, read from outside through /proc/<pid>/stat, on the login screen and on the splash,
# against a minimal Qt Quick window (bench/minimal_window) built from the same packages.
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

# User plus system time of the whole process, in clock ticks: fields 14 and 15 of its stat line,
# counted after the command name, which is in parentheses and may hold spaces.
stat_ticks() {
  sed -E 's/.*\) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'
}

# The same in nanoseconds, summed over the live threads. A tick is 10 ms, which an idle window
# may not reach in the whole measurement; this finer count still gives the baseline a value.
schedstat_ns() {
  cat /proc/"$1"/task/*/schedstat 2> /dev/null | awk '{ sum += $1 } END { printf "%.0f", sum }'
}

# "<stat seconds> <schedstat seconds>" that `pid` spends in `measured` seconds, after `warmup`.
cpu_seconds() {
  local pid=$1 ticks_before ticks_after ns_before ns_after
  sleep "$warmup"
  kill -0 "$pid" 2> /dev/null || { echo "idle_cpu: the program ended early" >&2; exit 1; }
  ticks_before=$(stat_ticks "$pid")
  ns_before=$(schedstat_ns "$pid")
  sleep "$measured"
  ticks_after=$(stat_ticks "$pid")
  ns_after=$(schedstat_ns "$pid")
  awk -v d=$((ticks_after - ticks_before)) -v t="$ticks" -v n=$((ns_after - ns_before)) \
    'BEGIN { printf "%.3f %.4f", d / t, n / 1e9 }'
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
  local name=$1 pid seconds
  shift
  "$@" > /dev/null 2>&1 &
  pid=$!
  pids+=("$pid")
  seconds=$(cpu_seconds "$pid")
  kill "$pid"
  wait "$pid" 2> /dev/null || true
  echo "$name $seconds"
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

echo "Idle CPU over ${measured} s, after ${warmup} s to settle; $(nproc) cores, $(uptime | sed 's/.*load/load/')"
printf '%-10s %-8s %16s %16s %11s\n' platform view "stat CPU s" "schedstat CPU s" "vs minimal"
for platform in $platforms; do
  use_platform "$platform"
  results=()
  results+=("$(run minimal "$build/bench/minimal_window/minimal_window")")

  secret-tool clear user central_api_token server brevenor 2> /dev/null || true
  results+=("$(run login env XDG_CONFIG_HOME="$login_profile" "$build/src/brevenor")")

  printf 'idle-cpu-token' | secret-tool store --label="Brevenor idle measurement" \
    user central_api_token server brevenor type plaintext
  requests_before=$(wc -l < "$work/silent.log")
  results+=("$(run splash env XDG_CONFIG_HOME="$splash_profile" "$build/src/brevenor")")
  # The splash was held only if the client asked the silent server for the current user.
  tail -n +"$((requests_before + 1))" "$work/silent.log" | grep -q 'GET /api/v1/auth/me' \
    || { echo "idle_cpu: the client never asked for the current user; the splash was not held" >&2; exit 1; }

  read -r _ _ baseline <<< "${results[0]}"
  for line in "${results[@]}"; do
    read -r name stat_s sched_s <<< "$line"
    awk -v p="$platform" -v n="$name" -v a="$stat_s" -v s="$sched_s" -v b="$baseline" \
      'BEGIN { printf "%-10s %-8s %16.3f %16.4f %11s\n", p, n, a, s, (b > 0 ? sprintf("%.1fx", s / b) : "n/a") }'
  done
done

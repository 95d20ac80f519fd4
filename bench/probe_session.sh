# SPDX-License-Identifier: MIT
# What the benches that drive the real client through bench/refresh_probe share; sourced, not run.
# The sourcing script sets `bench_name` (for messages) and, per run, `run_dir` (the client's
# profile, where client.log, sim.log and the probe's FIFO and replies live); start_client sets
# `client_pid` and `commands_fd`.

# Ends a process and waits for it; nothing when `pid` is empty.
stop() {
  local pid=$1
  [[ -n $pid ]] || return 0
  kill -TERM "$pid" 2> /dev/null || true
  wait "$pid" 2> /dev/null || true
}

# Says why the bench stops, with the end of the run's logs, and stops it.
fail() {
  echo "$bench_name: $*" >&2
  for log in "$run_dir/client.log" "$run_dir/sim.log"; do
    [[ -s $log ]] && { echo "--- end of $log" >&2; tail -n 15 "$log" >&2; }
  done
  exit 1
}

post() {
  curl --silent --show-error --fail --max-time 30 -H 'Content-Type: application/json' --data "$2" "$1"
}

# Sends one line to the probe and waits for its answer, left in `reply`.
asked=0
ask() {
  local line
  asked=$((asked + 1))
  printf '%s %s\n' "$asked" "$*" >&"$commands_fd"
  for _ in $(seq 600); do
    if line=$(grep -m 1 "^$asked " "$run_dir/replies"); then
      reply=${line#* }
      return 0
    fi
    sleep 0.05
  done
  reply=timeout
}

# Clicks the `buttons` (one or more names; a name the build does not have clicks nothing) until
# `screen` is shown.
reach() {
  local buttons=$1 screen=$2 button
  for _ in $(seq 120); do
    kill -0 "$client_pid" 2> /dev/null || fail "the client ended"
    ask shown "$screen"
    [[ $reply == shown ]] && return 0
    for button in $buttons; do
      ask click "$button"
    done
    sleep 0.5
  done
  fail "$screen did not show"
}

# Starts the brevenor program of `build` with `probe` loaded, offscreen on the software backend, in
# the profile of `run_dir` (its config/brevenor/brevenor.ini written beforehand), and waits until
# the stored token has signed in and the risk disclaimer, which comes at every start, is passed.
start_client() {
  local build=$1 probe=$2
  mkfifo "$run_dir/commands"
  : > "$run_dir/replies"
  # Read and write: opening never blocks, and lines wait in the pipe until the probe is up.
  exec {commands_fd}<> "$run_dir/commands"
  env XDG_CONFIG_HOME="$run_dir/config" QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software \
    LD_PRELOAD="$probe" BREVENOR_PROBE_COMMANDS="$run_dir/commands" BREVENOR_PROBE_REPLIES="$run_dir/replies" \
    "$build/src/brevenor" > "$run_dir/client.log" 2>&1 &
  client_pid=$!
  reach dialogConfirm dashboardScreen
}

# Fails unless the client draws with the software backend, which the measurements assume.
expect_software() {
  ask backend
  [[ $reply == software ]] || fail "the client draws with '$reply', not the software backend"
}

# User plus system time of the whole process, ended threads included, in clock ticks: fields 14
# and 15 of the stat line, counted after the command name, which is in parentheses and may hold
# spaces.
stat_ticks() {
  sed -E 's/.*\) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'
}

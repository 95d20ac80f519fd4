# SPDX-License-Identifier: MIT
# What the benches that drive the real client through bench/refresh_probe share; sourced, not run.
# The sourcing script sets `bench_name` (for messages) and, per run, `run_dir` (whose client.log,
# sim.log and replies these read), `client_pid` and `commands_fd` (the probe's command FIFO).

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

# User plus system time of the whole process, ended threads included, in clock ticks: fields 14
# and 15 of the stat line, counted after the command name, which is in parentheses and may hold
# spaces.
stat_ticks() {
  sed -E 's/.*\) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'
}

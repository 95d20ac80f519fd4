#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Starts a client binary headless in a throw-away profile, sends it one signal once it handles
# it, and expects it to close its window and exit with status 0.
# Usage: start_client.sh <brevenor> <TERM|INT> <scratch-dir>
# The profile's settings point both services at a closed loopback port, so the client never
# polls its default backend; there is no session bus, so the keyring read fails and the client
# starts signed out. Where user namespaces are allowed it also runs without any network but
# loopback.
set -euo pipefail
client=$1 signal=$2 scratch=$3

mkdir -p "$scratch/home" "$scratch/config/brevenor" "$scratch/data" "$scratch/runtime"
chmod 700 "$scratch/runtime"
# Port 1 (tcpmux) has no listener on a normal machine: every request is refused at once.
cat >"$scratch/config/brevenor/brevenor.ini" <<CONF
[General]
backend_url=http://127.0.0.1:1
central_api_url=http://127.0.0.1:1
CONF

isolate=()
if unshare --user --map-root-user --net true 2>/dev/null; then
    isolate=(unshare --user --map-root-user --net)
fi
env -i PATH="$PATH" HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" \
    XDG_DATA_HOME="$scratch/data" XDG_RUNTIME_DIR="$scratch/runtime" QT_QPA_PLATFORM=offscreen \
    "${isolate[@]}" "$client" >"$scratch/client.log" 2>&1 &
pid=$!

show_log() { sed 's/^/  client: /' "$scratch/client.log" >&2; }

# Signalling before the handlers are in would kill the client by the default action, which is
# not what is under test; the kernel tells when both are caught.
wanted=$(( (1 << ($(kill -l TERM) - 1)) | (1 << ($(kill -l INT) - 1)) ))
caught=0
for _ in $(seq 1 600); do
    if ! kill -0 "$pid" 2>/dev/null; then
        wait "$pid" && status=0 || status=$?
        echo "the client exited on its own with status $status before handling signals" >&2
        show_log
        exit 1
    fi
    mask=$(awk '$1 == "SigCgt:" { print $2 }' "/proc/$pid/status" 2>/dev/null || true)
    if [ -n "$mask" ] && (( (16#$mask & wanted) == wanted )); then
        caught=1
        break
    fi
    sleep 0.1
done
if [ "$caught" -ne 1 ]; then
    kill -KILL "$pid" 2>/dev/null || true
    echo "the client never installed its SIGTERM/SIGINT handlers" >&2
    show_log
    exit 1
fi

kill "-$signal" "$pid"
for _ in $(seq 1 600); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid" 2>/dev/null || true
    echo "the client was still running a minute after SIG$signal" >&2
    show_log
    exit 1
fi
wait "$pid" && status=0 || status=$?
if [ "$status" -ne 0 ]; then
    echo "the client exited with status $status after SIG$signal" >&2
    show_log
    exit 1
fi
echo "client left cleanly on SIG$signal"

#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs one test binary against a private Secret Service: a D-Bus session of its own, a keyring
# daemon unlocked with a throw-away password, and a temporary HOME, so that the user's own keyring
# is never read or written. The keyring's password is not empty, so its file on disk is encrypted.
#
# Needs dbus-run-session (Debian: dbus-daemon), gnome-keyring-daemon (gnome-keyring) and
# libsecret-1.so.0 (libsecret-1-0), which QtKeychain loads at run time.
set -eu

if [ "$#" -lt 1 ]; then
    echo "usage: $0 TEST_BINARY [ARGUMENTS...]" >&2
    exit 2
fi
for tool in dbus-run-session gnome-keyring-daemon; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "$0: $tool is not installed" >&2
        exit 1
    fi
done

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/runtime"
export HOME="$home"
export XDG_RUNTIME_DIR="$home/runtime"
export XDG_DATA_HOME="$home/.local/share"
export XDG_CONFIG_HOME="$home/.config"
export XDG_CACHE_HOME="$home/.cache"
# The test refuses to run unless this names its HOME: it must never touch the user's own keyring.
export BREVENOR_PRIVATE_KEYRING_HOME="$home"
# Nothing of the calling desktop may steer QtKeychain away from the Secret Service.
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_KEYRING_CONTROL

status=0
dbus-run-session -- sh -c '
    printf "%s" "brevenor-test-keyring" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
    exec "$@"
' keyring-session "$@" || status=$?
exit "$status"

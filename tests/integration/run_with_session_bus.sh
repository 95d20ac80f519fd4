#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs one test binary on a private D-Bus session bus of its own, so that a test may own
# org.freedesktop.Notifications and no notice ever reaches the user's desktop. The bus reads no
# service files: nothing the machine has installed can be started on it behind the test's back,
# no Secret Service either, so a test here also meets a desktop without a keyring.
#
# Needs dbus-run-session (Debian: dbus-daemon).
set -eu

if [ "$#" -lt 1 ]; then
    echo "usage: $0 TEST_BINARY [ARGUMENTS...]" >&2
    exit 2
fi
if ! command -v dbus-run-session >/dev/null 2>&1; then
    echo "$0: dbus-run-session is not installed" >&2
    exit 1
fi

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cat >"$dir/session.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$dir</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF

# Nothing of the calling desktop may steer QtKeychain away from the Secret Service, whose absence
# is what such a test meets.
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_KEYRING_CONTROL

status=0
# The test refuses to run unless this names the bus it is on: it must never touch the user's own.
dbus-run-session --config-file="$dir/session.conf" -- sh -c '
    BREVENOR_PRIVATE_SESSION_BUS="$DBUS_SESSION_BUS_ADDRESS" exec "$@"
' notification-session "$@" || status=$?
exit "$status"

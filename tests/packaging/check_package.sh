#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package from a built tree, unpacks it and checks what a user would get:
# the programs, the desktop entry, icons and metainfo under one application id, a Depends line
# that covers every shared library and QML module the programs load, and a client that starts
# headless and leaves cleanly on SIGTERM and SIGINT. lintian must find no error or warning in it.
# Usage: check_package.sh <build-dir> <app-id> <qml-source-dir> <qt-qml-dir>
set -euo pipefail
build_dir=$1 app_id=$2 qml_sources=$3 qt_qml=$4
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d -t brevenor-package.XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; exit 1; }
debs=("$work"/out/brevenor_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "expected one brevenor_*.deb in $work/out" >&2; exit 1; }
deb=${debs[0]}
root=$work/root
dpkg-deb -x "$deb" "$root"

# Debian's own checks: an error or a warning fails the test.
command -v lintian >/dev/null || fail "lintian is needed (scripts/packages.txt installs it)"
lintian_report=$(lintian --tag-display-limit 0 "$deb" 2>&1 | grep -v 'running with root privileges' || true)
[ -z "$lintian_report" ] || printf '%s\n' "$lintian_report"
if grep -qE '^[EW]:' <<<"$lintian_report"; then
    fail "lintian reports errors or warnings"
fi

# What gets installed.
for program in brevenor brevenor-sim; do
    [ -x "$root/usr/bin/$program" ] || fail "/usr/bin/$program missing or not executable"
done
desktop=$root/usr/share/applications/$app_id.desktop
metainfo=$root/usr/share/metainfo/$app_id.metainfo.xml
[ -f "$desktop" ] || fail "desktop entry $app_id.desktop missing"
[ -f "$metainfo" ] || fail "metainfo $app_id.metainfo.xml missing"
[ -f "$root/usr/share/icons/hicolor/scalable/apps/$app_id.svg" ] || fail "scalable icon missing"
doc=$root/usr/share/doc/brevenor
grep -q '^License: MIT$' "$doc/copyright" 2>/dev/null || fail "no machine-readable copyright with the MIT licence"
gzip -t "$doc/changelog.gz" 2>/dev/null || fail "no compressed changelog"
for program in brevenor brevenor-sim; do
    gzip -t "$root/usr/share/man/man1/$program.1.gz" 2>/dev/null || fail "no compressed manual page of $program"
done
for size in 16 24 32 48 64 128 256; do
    png=$root/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png
    if [ ! -f "$png" ]; then
        fail "${size} px icon missing"
    elif [ "$(file -b "$png" | grep -o '[0-9]* x [0-9]*')" != "$size x $size" ]; then
        fail "${size} px icon is $(file -b "$png")"
    fi
done

# The menu finds the program and its icon by these names; a mismatch shows a blank icon.
desktop_key() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(desktop_key Exec)" = brevenor ] || fail "desktop entry Exec is '$(desktop_key Exec)'"
[ "$(desktop_key Icon)" = "$app_id" ] || fail "desktop entry Icon is '$(desktop_key Icon)'"
[ "$(desktop_key Name)" = Brevenor ] || fail "desktop entry Name is '$(desktop_key Name)'"
grep -q "<id>$app_id</id>" "$metainfo" || fail "metainfo id is not $app_id"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
    fail "metainfo does not launch $app_id.desktop"

# Every shared library the programs link must come from a package named in Depends, or
# apt-get leaves it out on a fresh machine.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
depends_names=" $(tr ',' '\n' <<<"$depends" | sed 's/(.*)//; s/|.*//' | xargs) "
needs_package() {
    case "$depends_names" in
        *" $1 "*) ;;
        *) fail "$2 comes from $1, which Depends does not name" ;;
    esac
}
owner_of() { { dpkg -S "$1" 2>/dev/null || true; } | head -n1 | cut -d: -f1; }
for program in "$root/usr/bin/brevenor" "$root/usr/bin/brevenor-sim"; do
    while read -r library path; do
        [ -n "$path" ] && [ -e "$path" ] || { fail "$(basename "$program") needs $library, not found here"; continue; }
        # With a merged /usr the loader's path and the package's path may differ by the /usr prefix.
        package=$(owner_of "$path")
        [ -n "$package" ] || package=$(owner_of "$(readlink -f "$path")")
        [ -n "$package" ] || package=$(owner_of "/usr$path")
        [ -n "$package" ] || package=$(owner_of "${path#/usr}")
        if [ -z "$package" ]; then
            fail "no package owns $path ($library)"
        else
            needs_package "$package" "$library"
        fi
    done < <(objdump -p "$program" | awk '$1 == "NEEDED" { print $2 }' |
             while read -r lib; do ldd "$program" | awk -v l="$lib" '$1 == l { print l, $3 }'; done)
done

# QML modules load at run time, so no linker sees them: follow the imports of the views and
# what each module's qmldir imports in turn.
mapfile -t pending < <(grep -rhoE '^\s*import\s+Qt[A-Za-z.]*' "$qml_sources" | awk '{ print $2 }' | sort -u)
declare -A seen=()
while [ ${#pending[@]} -gt 0 ]; do
    module=${pending[0]}
    pending=("${pending[@]:1}")
    [ -z "${seen[$module]:-}" ] || continue
    seen[$module]=1
    qmldir=$qt_qml/${module//.//}/qmldir
    if [ ! -f "$qmldir" ]; then
        fail "QML module $module has no qmldir here ($qmldir)"
        continue
    fi
    needs_package "$(owner_of "$qmldir")" "QML module $module"
    while read -r next; do pending+=("$next"); done < <(awk '$1 == "import" || $1 == "depends" { print $2 }' "$qmldir")
done

# Loaded by name at run time, so neither check above sees them: the SQLite driver brevenor-sim
# opens and the fonts the views name.
for package in fonts-roboto fonts-material-design-icons-iconfont libqt6sql6-sqlite; do
    needs_package "$package" "a run-time file"
done
for package in $depends_names; do
    dpkg-query -W "$package" >/dev/null 2>&1 || fail "Depends names $package, which is not installed here"
done

for signal in TERM INT; do
    bash "$here/start_client.sh" "$root/usr/bin/brevenor" "$signal" "$work/client-$signal" ||
        fail "the packaged client did not leave cleanly on SIG$signal"
done

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "package $(basename "$deb") checked"

# SPDX-License-Identifier: MIT
# Shared by the scripts: installs the Debian packages that are missing.
# shellcheck shell=bash

repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Everything building, running and testing needs: scripts/packages.txt.
ensure_packages() {
    # shellcheck disable=SC2046 # one package a word
    install_missing $(grep -v -E '^\s*(#|$)' "$repo_root/scripts/packages.txt")
}

# The named packages, those not installed yet.
install_missing() {
    local package missing=()
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$package")
        fi
    done
    if [ ${#missing[@]} -eq 0 ]; then
        return 0
    fi
    echo "Installing: ${missing[*]}"
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo="sudo"
    fi
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
}

build_jobs() {
    nproc 2>/dev/null || echo 2
}

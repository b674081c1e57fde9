#!/usr/bin/env bash
# Installs the Debian packages of scripts/packages.txt that are missing, then the runtime of the
# clang that is installed (sanitizers and libFuzzer, package libclang-rt-<major>-dev, named after
# that clang's version): as root, or through `sudo -n`; otherwise prints the apt-get line and
# fails.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

# Installs those of the given packages that are missing.
install_missing() {
    local missing=()
    local p
    for p in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$p")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing missing packages: ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
            sudo=(sudo -n)
        else
            echo "Cannot install packages without root. Run:" >&2
            echo "  sudo apt-get install -y ${missing[*]}" >&2
            return 1
        fi
    fi
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update -q
    "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
}

mapfile -t wanted < <(grep -v '^\s*#' "$here/packages.txt" | sed '/^\s*$/d')
install_missing "${wanted[@]}"

# The runtime must be the installed clang's own: another version's is not found by it.
major="$(clang -dumpversion | cut -d. -f1)"
if ! [[ "$major" =~ ^[0-9]+$ ]]; then
    echo "Cannot tell the version of the installed clang (clang -dumpversion: '$major')" >&2
    exit 1
fi
install_missing "libclang-rt-$major-dev"

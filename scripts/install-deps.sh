#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, and only those missing.
# Safe to run again: with everything present it only asks dpkg.
# Usage: scripts/install-deps.sh [screenshot | --fuzz]
#   screenshot   also what `make screenshot` needs: an X server, a window manager and the tools
#                that drive the window and photograph the screen (the tests do not need them)
#   --fuzz       the packages of `make fuzz` instead: the compiler and runtime of the fuzz targets
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config ccache clang-format
    qt6-base-dev libgl-dev
    libzip-dev libexpat1-dev libpugixml-dev libutf8proc-dev libgsf-1-dev
    libuchardet-dev nlohmann-json3-dev libplist-dev
    libgtest-dev libgmock-dev libbenchmark-dev libxlsxwriter-dev
    python3
)
if [[ "${1:-}" == screenshot ]]; then
    packages=(xvfb openbox imagemagick xdotool x11-utils)
elif [ "${1:-}" = "--fuzz" ]; then
    packages=(clang-14 libfuzzer-14-dev libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing missing Debian packages: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi
"${sudo_cmd[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"

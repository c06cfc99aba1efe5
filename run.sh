#!/usr/bin/env bash
# Builds a release build and starts Tallowick.
set -euo pipefail
cd "$(dirname "$0")"
source tools/common.sh
install_missing_packages "${TALLOWICK_PACKAGES[@]}"
configure_and_build build/release Release -DTALLOWICK_TESTS=OFF
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: Tallowick is a desktop program; run it inside a graphical session." >&2
    exit 1
fi
exec build/release/tallowick "$@"

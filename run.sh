#!/usr/bin/env bash
# Builds a release build and starts Tallowick.
set -euo pipefail
cd "$(dirname "$0")"
source tools/common.sh
install_missing_packages "${TALLOWICK_BUILD_PACKAGES[@]}"
configure_and_build build/release Release -DTALLOWICK_TESTS=OFF
exec build/release/tallowick "$@"

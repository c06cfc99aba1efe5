#!/usr/bin/env bash
# Folder-scan benchmark: adds a made tree of about 30,000 files in 1,500 folders through the
# folder command and times `find DIR -type f` on the same tree, in one run side by side.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/common.sh
install_missing_packages "${TALLOWICK_PACKAGES[@]}"
configure_and_build build/bench Release -DTALLOWICK_TESTS=OFF -DTALLOWICK_BENCH=ON
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} build/bench/bench_scan

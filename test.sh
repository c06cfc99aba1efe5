#!/usr/bin/env bash
# Checks the format, builds a debug build with warnings as errors, AddressSanitizer and
# UndefinedBehaviorSanitizer, checks that the Windows half compiles, and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
source tools/common.sh
install_missing_packages "${TALLOWICK_BUILD_PACKAGES[@]}" "${TALLOWICK_TEST_PACKAGES[@]}"
tools/format_check.sh
configure_and_build build/debug Debug -DTALLOWICK_SANITIZE=ON -DTALLOWICK_WERROR=ON
tools/windows_syntax_check.sh build/debug
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp}
# The package is checked first, so CTest's summary closes the output.
tools/package_test.sh
cd build/debug
ctest --output-on-failure --timeout 900 -j2 "$@"

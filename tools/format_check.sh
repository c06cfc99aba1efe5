#!/usr/bin/env bash
# Fails when clang-format would change a C++ file of src, tests or bench.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' \
    | xargs clang-format --dry-run -Werror
echo "Format check: every C++ file is formatted."

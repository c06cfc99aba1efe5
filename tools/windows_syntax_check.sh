#!/usr/bin/env bash
# Compiles every source of a Windows build in syntax-only mode with MinGW and Qt's own headers,
# so the Windows half cannot rot unseen. Uses the compile commands of a Linux build tree for
# the project's definitions and include folders, and its uic-generated header.
# Usage: tools/windows_syntax_check.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?build folder}
compiler=x86_64-w64-mingw32-g++-posix
command -v "$compiler" >/dev/null || { echo "$compiler is missing" >&2; exit 1; }

# The sources: the Linux build's own, with each *_posix.cpp swapped for its *_win.cpp.
mapfile -t sources < <(python3 - "$build/compile_commands.json" <<'PY'
import json, os, sys
seen = set()
for entry in json.load(open(sys.argv[1])):
    path = os.path.relpath(entry["file"])
    if not path.startswith("src/") or "_autogen" in path:
        continue
    if path.endswith("_posix.cpp"):
        path = path[: -len("_posix.cpp")] + "_win.cpp"
    if path not in seen:
        seen.add(path)
        print(path)
PY
)

# The project's own definitions, as the Linux build passes them.
mapfile -t definitions < <(python3 - "$build/compile_commands.json" <<'PY'
import json, shlex, sys
seen = []
for entry in json.load(open(sys.argv[1])):
    for word in shlex.split(entry["command"]):
        if word.startswith("-DTALLOWICK_") and word not in seen:
            seen.append(word)
print("\n".join(seen))
PY
)

qt=$(qmake6 -query QT_INSTALL_HEADERS 2>/dev/null || echo /usr/include/x86_64-linux-gnu/qt6)
flags=(-fsyntax-only -std=c++20 -Wall -Wextra -Werror -DUNICODE -D_UNICODE -DWIN32 -D_WIN32_WINNT=0x0A00
    "${definitions[@]}"
    -Isrc -I"$build/src/tallowick_ui_autogen/include" -I"$build/src/tallowick_core_autogen/include"
    -isystem "$qt")
# Every Qt module's headers, as the Linux build finds them.
for module in "$qt"/Qt*; do
    [ -d "$module" ] && flags+=(-isystem "$module")
done
failed=0
for source in "${sources[@]}"; do
    if ! "$compiler" "${flags[@]}" -x c++ "$source" 2>"$build/windows-check.log"; then
        echo "Windows syntax check failed: $source"
        head -40 "$build/windows-check.log"
        failed=1
    fi
done
[ "$failed" -eq 0 ] && echo "Windows syntax check: ${#sources[@]} sources compile."
exit "$failed"

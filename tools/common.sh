# Shared by run.sh and test.sh: install what is missing, then configure and build.

# Debian packages that building and running the program need (run.sh).
TALLOWICK_BUILD_PACKAGES=(cmake ninja-build g++ qt6-base-dev qt6-tools-dev qt6-l10n-tools libgl-dev
    p7zip-full qt6-translations-l10n)
# What the tests and the package check need besides (test.sh): a private desktop, file systems
# to make, and the Debian packaging tools.
TALLOWICK_TEST_PACKAGES=(libgtest-dev
    xvfb xauth openbox trayer xdotool wmctrl x11-utils dbus-x11 at-spi2-core python3-pyatspi
    python3-dbus python3-gi
    e2fsprogs util-linux desktop-file-utils libglib2.0-bin xfsprogs clang-format
    g++-mingw-w64-x86-64-posix appstream dpkg-dev lintian)
TALLOWICK_PACKAGES=("${TALLOWICK_BUILD_PACKAGES[@]}" "${TALLOWICK_TEST_PACKAGES[@]}")

install_missing_packages() {
    local missing=()
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' \
            || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing packages. Install them with:" >&2
        echo "  sudo apt-get install -y ${missing[*]}" >&2
        exit 1
    fi
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# configure_and_build BUILD_DIR BUILD_TYPE [cmake options...]
configure_and_build() {
    local dir=$1 type=$2
    shift 2
    # One build at a time on this machine: two would fight over its two cores.
    exec 9>"${TMPDIR:-/tmp}/tallowick-build.lock"
    flock 9
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@"
    cmake --build "$dir"
    flock -u 9
}

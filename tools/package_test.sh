#!/usr/bin/env bash
# Builds the Debian package, checks it with lintian and its desktop files, installs it (into the
# machine under CI, into a scratch root otherwise), asks the installed program for its version
# and runs the scheduled-backup scenario against it. Called by test.sh before CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/common.sh
install_missing_packages "${TALLOWICK_BUILD_PACKAGES[@]}" "${TALLOWICK_TEST_PACKAGES[@]}"

configure_and_build build/package Release -DTALLOWICK_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr
(cd build/package && rm -f tallowick_*.deb && cpack -G DEB >/dev/null)
package=$(ls build/package/tallowick_*.deb)
echo "Package: $package"
# Every error and warning fails the check; lesser notes are not printed.
lintian --fail-on error,warning "$package"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg-deb -x "$package" "$scratch/root"
desktop-file-validate "$scratch/root/usr/share/applications/com.quennel.Tallowick.desktop"
appstreamcli validate --no-net "$scratch/root/usr/share/metainfo/com.quennel.Tallowick.metainfo.xml"
for file in usr/bin/tallowick usr/lib/tallowick/tallowick usr/lib/tallowick/Samples \
    usr/share/icons/hicolor/48x48/apps/com.quennel.Tallowick.png usr/share/man/man1/tallowick.1.gz \
    usr/share/doc/tallowick/copyright usr/share/doc/tallowick/changelog.Debian.gz \
    usr/share/doc/tallowick/README.md; do
    [ -e "$scratch/root/$file" ] || { echo "Missing from the package: /$file" >&2; exit 1; }
done

if [ "${CI:-}" = "true" ] && [ "$(id -u)" -eq 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "./$package" >/dev/null
    program=/usr/bin/tallowick
else
    program="$scratch/root/usr/bin/tallowick"
fi
# Without a display, as a packager's build machine runs it.
version=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" --version)
[ "$version" = "Tallowick $(dpkg-deb -f "$package" Version | cut -d- -f1)" ] \
    || { echo "The installed program says its version is \"$version\"" >&2; exit 1; }
echo "Running the smoke scenario against $program"
TALLOWICK_UNDER_TEST="$program" build/debug/test_e2e \
    --gtest_filter='DesktopTest.AScheduledRunMakesTheBackupCopyAndTheHistoryLine'

#!/usr/bin/env bash
# Builds the Debian package, checks its desktop files, installs it (into the machine under CI,
# into a scratch root otherwise) and runs the scheduled-backup scenario against the installed
# program. Called by test.sh after the unit and end-to-end tests.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/common.sh
install_missing_packages desktop-file-utils appstream dpkg-dev

configure_and_build build/package Release -DTALLOWICK_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr
(cd build/package && rm -f tallowick_*.deb && cpack -G DEB >/dev/null)
package=$(ls build/package/tallowick_*.deb)
echo "Package: $package"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg-deb -x "$package" "$scratch/root"
desktop-file-validate "$scratch/root/usr/share/applications/com.quennel.Tallowick.desktop"
appstreamcli validate --no-net "$scratch/root/usr/share/metainfo/com.quennel.Tallowick.metainfo.xml"
for file in usr/bin/tallowick usr/lib/tallowick/tallowick usr/lib/tallowick/Samples \
    usr/share/icons/hicolor/48x48/apps/com.quennel.Tallowick.png; do
    [ -e "$scratch/root/$file" ] || { echo "Missing from the package: /$file" >&2; exit 1; }
done

if [ "${CI:-}" = "true" ] && [ "$(id -u)" -eq 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "./$package" >/dev/null
    program=/usr/bin/tallowick
else
    program="$scratch/root/usr/bin/tallowick"
fi
echo "Running the smoke scenario against $program"
TALLOWICK_UNDER_TEST="$program" build/debug/test_e2e \
    --gtest_filter='DesktopTest.AScheduledRunMakesTheBackupCopyAndTheHistoryLine'

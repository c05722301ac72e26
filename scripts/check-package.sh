#!/usr/bin/env bash
# Checks the Debian package that `make package` built: its control data (name, version,
# dependencies), the files it holds, then unpacks it into a temporary folder and runs from there
# the resource probe and both installed programs offscreen.
# Usage: scripts/check-package.sh [package.deb] [build-dir]
#   package.deb  default: the one .deb in build/package
#   build-dir    a build with tests (default build/dev): its resource probe is copied beside the
#                unpacked program
set -euo pipefail
cd "$(dirname "$0")/.."
deb="${1:-}"
[[ -n "$deb" ]] || deb="$(ls build/package/platewise_*.deb 2>/dev/null | head -n 1)"
build="${2:-build/dev}"
[[ -f "$deb" ]] || { echo "check-package: no package (run make package)" >&2; exit 1; }
fail() { echo "check-package: $*" >&2; exit 1; }

# Control data.
version="$(sed -n 's/^project(platewise VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
[[ "$(dpkg-deb -f "$deb" Package)" == platewise ]] || fail "package name is not platewise"
[[ "$(dpkg-deb -f "$deb" Version)" == "$version" ]] ||
    fail "version $(dpkg-deb -f "$deb" Version), expected $version"
depends="$(dpkg-deb -f "$deb" Depends)"
# Computed by dpkg-shlibdeps from what the programs link: the C library, Qt's widgets and the
# readers' libraries, never a development package.
for needed in libc6 libqt6widgets6 libqt6gui6 libzip4 libuchardet0; do
    grep -Eq "(^|, )$needed( |,|$)" <<<"$depends" || fail "Depends lacks $needed: $depends"
done
# .xls workbooks are read by the program's own code: no spreadsheet library is needed.
if grep -q "libfreexl" <<<"$depends"; then
    fail "Depends names libfreexl: $depends"
fi
if grep -q -- "-dev" <<<"$depends"; then
    fail "Depends names a development package: $depends"
fi

# Files.
contents="$(dpkg-deb -c "$deb")"
expected=(./usr/bin/platewise ./usr/bin/platewise-cli ./usr/share/applications/platewise.desktop
          "./usr/share/platewise/resources/Platewise - Documentation.pdf"
          ./usr/share/platewise/resources/icon.icns ./usr/share/platewise/Info.plist
          "./usr/share/platewise/resources/davinci scripts/Platewise/Import Platewise Markers.py")
for side in 16 22 24 32 48 64 128 256 512; do
    expected+=("./usr/share/icons/hicolor/${side}x${side}/apps/platewise.png")
done
for path in "${expected[@]}"; do
    grep -Fq " $path" <<<"$contents" || fail "the package lacks $path"
done

# Unpacked as dpkg would install it, but into a temporary folder.
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
cp "$build/tests/help/pw_resource_probe" "$root/usr/bin/"
"$root/usr/bin/pw_resource_probe"
rm "$root/usr/bin/pw_resource_probe"

[[ "$("$root/usr/bin/platewise-cli" timecode mid 01:00:00:00 01:00:05:00 25)" == 01:00:02:12 ]] ||
    fail "the packaged platewise-cli does not answer"
# The program starts and keeps running until stopped (status 124 from timeout); a missing
# library or a crash at start-up ends it earlier.
status=0
HOME="$root/home" QT_QPA_PLATFORM=offscreen timeout 5 "$root/usr/bin/platewise" \
    >/dev/null 2>&1 || status=$?
[[ $status -eq 124 ]] || fail "the packaged program ended with status $status at start-up"
echo "check-package: ok ($deb)"

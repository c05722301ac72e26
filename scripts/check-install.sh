#!/usr/bin/env bash
# Installs a build into a temporary prefix and checks the installed program from there:
# it starts offscreen and stays up, and, run from the installed bin folder, the resource probe
# finds the manual, the icon, the Resolve scripts and the version record the way the program
# looks for them.
# Usage: scripts/check-install.sh [build-dir]   (default build/dev, which must be configured)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/dev}"

# Everything that is installed must be built (a no-op after `make test`).
cmake --build "$build" -j "${JOBS:-2}"

prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

for path in bin/platewise share/applications/platewise.desktop \
            share/icons/hicolor/256x256/apps/platewise.png share/platewise/Info.plist; do
    [[ -e "$prefix/$path" ]] || { echo "check-install: $path was not installed" >&2; exit 1; }
done

# The probe runs the program's own resource lookup from the installed bin folder.
cp "$build/tests/help/pw_resource_probe" "$prefix/bin/"
"$prefix/bin/pw_resource_probe"
rm "$prefix/bin/pw_resource_probe"

# The installed program itself starts and keeps running until stopped (status 124 from
# timeout); anything else (a missing library, a crash at start-up) fails.
status=0
QT_QPA_PLATFORM=offscreen timeout 5 "$prefix/bin/platewise" >/dev/null 2>&1 || status=$?
if [[ $status -ne 124 ]]; then
    echo "check-install: the installed program ended with status $status at start-up" >&2
    exit 1
fi
echo "check-install: ok ($prefix)"

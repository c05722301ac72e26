#!/usr/bin/env bash
# Runs Platewise in a real X server (Xvfb with the openbox window manager), uses it from the
# keyboard as a person would and writes three screenshots a person can open:
#   main_window.png   the main window after a made-up tracking list and EDL were chosen
#                     (window.png: the window alone, the picture in docs/images/)
#   about.png         the About window over it
#   preferences.png   the Preferences window over it
#   success.png       the message at the end of an export into a temporary folder
# then runs the check that no label's text is cut on that same X server.
# Usage: scripts/screenshot.sh [build-dir] [output-dir]   (defaults build/dev, build/dev/screenshots)
# Needs xvfb, openbox, imagemagick, xdotool and x11-utils (`scripts/install-deps.sh screenshot`).
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(realpath "${1:-build/dev}")"
out="$(realpath -m "${2:-$build/screenshots}")"
mkdir -p "$out"

work="$(mktemp -d)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display number itself and writes it to the file descriptor given.
exec {display_fd}<> <(:)
Xvfb -displayfd "$display_fd" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
read -r -t 10 number <&"$display_fd" || { echo "screenshot: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$number"
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
sleep 1

# A fresh home and settings folder: the screenshots never see, nor change, a real user's files.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" QT_QPA_PLATFORM=xcb
mkdir -p "$HOME"
python3 scripts/make-demo-files.py "$work/demo"

"$build/app/platewise" >"$work/platewise.log" 2>&1 &
pids+=($!)
main="$(xdotool search --sync --onlyvisible --name '^Platewise$' | head -n 1)"
xdotool windowactivate --sync "$main"
sleep 1

# Tab along the Import Files rows to the tracking list's "Browse..." and type the path into
# the chooser. Prefix detection finds "DMO", so no message follows.
xdotool key --window "$main" Tab Tab Tab space
sleep 1
xdotool type --delay 20 "$work/demo/Demo Tracking List.xlsx"
xdotool key Return
sleep 2
# Back along the rows to the edit's "Browse..." and choose the made-up EDL the same way.
xdotool key --window "$main" shift+Tab shift+Tab space
sleep 1
xdotool type --delay 20 "$work/demo/Reel1.edl"
xdotool key Return
sleep 1
import -window root "$out/main_window.png"
# The window alone, without the window manager's frame, as the manual shows it.
import -window "$main" "$out/window.png"

xdotool key --window "$main" alt+p
sleep 0.5
xdotool key a
sleep 1
import -window root "$out/about.png"
xdotool key Escape
sleep 0.5

xdotool key --window "$main" alt+p
sleep 0.5
xdotool key p
sleep 1
import -window root "$out/preferences.png"
# The window manager keeps the Preferences window above the main window only when told so.
preferences="$(xdotool search --onlyvisible --name '^Preferences$' | head -n 1)"
if ! xprop -id "$preferences" WM_TRANSIENT_FOR | grep -q "window id"; then
    echo "screenshot: the Preferences window has no transient-for hint" >&2
    exit 1
fi
xdotool key Escape
sleep 0.5

# An export: "Export Files" (clicked where the window's fixed layout puts it), the count question
# answered, the folder typed into the folder chooser, and the Success box with its folder and
# "Show in Folder".
mkdir -p "$work/out"
xdotool mousemove --window "$main" 283 768 click 1
sleep 1
# The made-up list's latest pull has 4 plates for the EDL's 8 events: OK to the question.
xdotool key Return
sleep 1
xdotool type --delay 20 "$work/out"
xdotool key Return
sleep 1
import -window root "$out/success.png"
xdotool key Return
sleep 0.5
[[ -f "$work/out/Reel1_SubCap.txt" ]] || { echo "screenshot: the export wrote nothing" >&2; exit 1; }

# The labels checked on this X server, with its fonts.
"$build/tests/app/pw_app_tests" --gtest_filter='WindowTextTest.*' --gtest_brief=1

echo "Screenshots: $out/main_window.png $out/about.png $out/preferences.png $out/success.png"

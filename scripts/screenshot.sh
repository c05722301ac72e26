#!/usr/bin/env bash
# Runs Platewise in a real X server (Xvfb with the openbox window manager), uses it from the
# keyboard as a person would and writes these screenshots a person can open:
#   main_window.png   the main window after a made-up tracking list and EDL were chosen
#                     (window.png: the window alone, the picture in docs/images/)
#   pairing.png       the Pairing tab with the marker check box ticked
#   changes.png       the Changes tab after comparing with the earlier demo cut
#                     (changes_window.png: the window alone, docs/images/changes_tab.png)
#   about.png         the About window over it
#   preferences.png   the Preferences window over it
#   success.png       the message at the end of an export into a temporary folder
# then runs the check that no label's text is cut on that same X server. Each step waits for the
# window it needs and stops the run with a message when that window does not come within
# SCREENSHOT_TIMEOUT seconds (default 20).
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
app=$!
pids+=("$app")

# Every step waits for the window it acts on, so a slow, busy machine only makes the run slower:
# a key press never reaches a window that is not there yet and no picture is taken of a window
# that is still opening. A window that never comes stops the run with a message.
timeout_seconds=${SCREENSHOT_TIMEOUT:-20}

# Waits until the program shows a window of the given kind whose title matches the glob pattern
# and prints its id. The kind is the end of the first _NET_WM_WINDOW_TYPE_ name (NORMAL, DIALOG),
# or "popup" for a window the window manager does not frame, such as an open menu: Qt names a
# menu's window type only the first time the menu opens.
wait_for_window() {
    local what="$1" kind="$2" title="$3" id tries
    for ((tries = timeout_seconds * 10; tries > 0; --tries)); do
        kill -0 "$app" 2>/dev/null || {
            echo "screenshot: the program ended while waiting for $what" >&2
            return 1
        }
        for id in $(xdotool search --onlyvisible --pid "$app" 2>/dev/null); do
            # shellcheck disable=SC2053 # the title is a glob pattern
            [[ "$(xdotool getwindowname "$id" 2>/dev/null)" == $title ]] || continue
            if [[ $kind == popup ]]; then
                xwininfo -id "$id" 2>/dev/null | grep -q 'Override Redirect State: yes' || continue
            else
                xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null |
                    grep -q "= _NET_WM_WINDOW_TYPE_$kind\b" || continue
            fi
            echo "$id"
            return 0
        done
        sleep 0.1
    done
    echo "screenshot: $what did not appear within $timeout_seconds seconds; the program shows:" >&2
    for id in $(xdotool search --onlyvisible --pid "$app" 2>/dev/null); do
        echo "  $id \"$(xdotool getwindowname "$id" 2>/dev/null)\" $(xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null)" >&2
    done
    return 1
}

# Waits until the window is no longer shown (closed, hidden or destroyed).
wait_until_closed() {
    local what="$1" id="$2" tries
    for ((tries = timeout_seconds * 10; tries > 0; --tries)); do
        xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' || return 0
        sleep 0.1
    done
    echo "screenshot: $what did not close within $timeout_seconds seconds" >&2
    return 1
}

# Gives a dialog the keyboard (as the window manager would on a click) and waits until it has it.
focus() {
    xdotool windowactivate --sync "$1" >/dev/null 2>&1 || true
    local tries
    for ((tries = timeout_seconds * 10; tries > 0; --tries)); do
        [[ "$(xdotool getwindowfocus 2>/dev/null)" == "$1" ]] && return 0
        sleep 0.1
    done
    echo "screenshot: window $1 did not get the keyboard within $timeout_seconds seconds" >&2
    return 1
}

# A secondary window stays above the main window only when it says whose it is.
check_transient() {
    if ! xprop -id "$2" WM_TRANSIENT_FOR | grep -q "window id"; then
        echo "screenshot: $1 has no transient-for hint" >&2
        return 1
    fi
}

# Photographs the screen once it has settled: a window just mapped may not be painted yet, so the
# screen is captured until two captures a quarter second apart are the same.
shoot() {
    local file="$1" previous="$work/previous.png" current="$work/current.png" tries
    import -window root "$previous"
    for ((tries = 20; tries > 0; --tries)); do
        sleep 0.25
        import -window root "$current"
        if cmp -s "$previous" "$current"; then
            break
        fi
        mv "$current" "$previous"
    done
    # A screen that never settles (a blinking text cursor) gives its latest capture.
    [[ -f "$current" ]] || current="$previous"
    mv "$current" "$file"
}

# Chooses a file in the chooser with the given title, typing its path as a person would.
choose_in() {
    local chooser
    chooser="$(wait_for_window "the chooser \"$1\"" DIALOG "$1")"
    focus "$chooser"
    xdotool type --delay 20 "$2"
    xdotool key Return
    wait_until_closed "the chooser \"$1\"" "$chooser"
}

# Opens the "Platewise" menu (Alt+P) and runs its entry with the given mnemonic letter.
menu_entry() {
    xdotool key --window "$main" alt+p
    wait_for_window "the Platewise menu" popup '*' >/dev/null
    xdotool key "$1"
}

main="$(wait_for_window "the main window" NORMAL Platewise)"
focus "$main"

# Tab along the Import Files rows to the tracking list's "Browse..." and type the path into
# the chooser. Prefix detection finds "DMO", so no message follows.
xdotool key --window "$main" Tab Tab Tab space
choose_in "Select Tracking List File" "$work/demo/Demo Tracking List.xlsx"
focus "$main"
# Back along the rows to the edit's "Browse..." and choose the made-up EDL the same way.
xdotool key --window "$main" shift+Tab shift+Tab space
choose_in "Select Source File" "$work/demo/Reel1.edl"
focus "$main"
shoot "$out/main_window.png"
# The window alone, without the window manager's frame, as the manual shows it.
import -window "$main" "$out/window.png"
# The Pairing tab beside the plates (clicked where the fixed layout puts the tab) with the
# marker check box ticked, so the Marker column shows its swatches; then both back as they were.
xdotool mousemove --window "$main" 116 346 click 1
xdotool mousemove --window "$main" 30 698 click 1
shoot "$out/pairing.png"
xdotool mousemove --window "$main" 30 698 click 1
xdotool mousemove --window "$main" 53 346 click 1

# The About window has a blank title.
menu_entry a
about="$(wait_for_window "the About window" DIALOG ' ')"
check_transient "the About window" "$about"
shoot "$out/about.png"
focus "$about"
xdotool key Escape
wait_until_closed "the About window" "$about"

menu_entry p
preferences="$(wait_for_window "the Preferences window" DIALOG Preferences)"
check_transient "the Preferences window" "$preferences"
shoot "$out/preferences.png"
focus "$preferences"
xdotool key Escape
wait_until_closed "the Preferences window" "$preferences"

# An export: "Export Files" (clicked where the window's fixed layout puts it), the count question
# answered, the folder typed into the folder chooser, and the Success box with its folder and
# "Show in Folder".
mkdir -p "$work/out"
focus "$main"
xdotool mousemove --window "$main" 283 768 click 1
# The made-up list's latest pull has 4 plates for the EDL's 8 events: OK to the question.
question="$(wait_for_window "the question before the export" DIALOG Warning)"
focus "$question"
xdotool key Return
wait_until_closed "the question before the export" "$question"
choose_in "Select Output Directory" "$work/out"
success="$(wait_for_window "the Success box" DIALOG Success)"
shoot "$out/success.png"
focus "$success"
xdotool key Return
wait_until_closed "the Success box" "$success"
[[ -f "$work/out/Reel1_SubCap.txt" ]] || { echo "screenshot: the export wrote nothing" >&2; exit 1; }

# The Changes tab: "Compare with Earlier Cut…" at the right of the Pairing tab's rate row, the
# earlier cut typed into its chooser; the Changes tab comes to the front by itself. The window is
# then widened so the sources fit beside each other, as an editor would for this list.
focus "$main"
xdotool mousemove --window "$main" 116 346 click 1
xdotool mousemove --window "$main" 534 375 click 1
choose_in "Select Earlier Cut" "$work/demo/Reel1_v1.edl"
focus "$main"
xdotool windowsize --sync "$main" 1180 820 >/dev/null 2>&1 || xdotool windowsize "$main" 1180 820
shoot "$out/changes.png"
import -window "$main" "$out/changes_window.png"

# The labels checked on this X server, with its fonts.
"$build/tests/app/pw_app_tests" --gtest_filter='WindowTextTest.*' --gtest_brief=1

echo "Screenshots: $out/main_window.png $out/pairing.png $out/changes.png $out/about.png" \
    "$out/preferences.png $out/success.png"

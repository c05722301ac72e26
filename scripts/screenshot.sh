#!/usr/bin/env bash
# Runs Platewise in a real X server (Xvfb with the openbox window manager), uses it from the
# keyboard as a person would and writes these screenshots a person can open, in four runs:
#   1280x720 (a laptop), the small demo files in ~/Turnovers:
#     main_window.png   the main window after a made-up tracking list and EDL were chosen
#                       (window.png: the window alone, the manual's docs/images/main_window.png)
#     pairing.png       its Pairing tab; pairing_options.png with the export options opened
#                       and the marker check box ticked
#     changes.png       the Changes tab after comparing with the earlier demo cut
#                       (changes_window.png: the window alone, docs/images/changes_tab.png)
#     about.png         the About window over it
#     preferences.png   the Preferences window over it
#     success.png       the message at the end of an export into a temporary folder
#     window_tree.txt   the fingerprint of the window these pictures show (docs/images/ keeps
#                       the one of its pictures; a test fails when the window has changed since)
#   1920x1080, 1366x768 and 1280x720, the long demo files (shot codes such as
#   KTR_K1228_OPN_0010, 240 events with one overlap, and an earlier cut): main_window_WxH.png,
#   pairing_WxH.png, pairing_options_WxH.png, changes_WxH.png, warnings_WxH.png (the question before writing) and success_WxH.png
# then runs the check that no label's text is cut on the last of these X servers.
# The home folder is /home/editor where the system lets the script mount a folder of its own
# there (a private mount namespace), so the paths in the pictures read ~/Turnovers; elsewhere it
# is a temporary folder. Each step waits
# for the window it needs and stops the run with a message when that window does not come within
# SCREENSHOT_TIMEOUT seconds (default 20).
# Usage: scripts/screenshot.sh [build-dir] [output-dir]   (defaults build/dev, build/dev/screenshots)
# Needs xvfb, openbox, imagemagick, xdotool and x11-utils (`scripts/install-deps.sh screenshot`).
set -euo pipefail
cd "$(dirname "$0")/.."
# Once, inside a private user and mount namespace when the system allows one: /home there is a
# temporary folder of this run's, never the real one.
if [[ -z "${PW_SCREENSHOT_NAMESPACE:-}" ]] &&
    unshare --user --map-root-user --mount true 2>/dev/null; then
    PW_SCREENSHOT_NAMESPACE=1 exec unshare --user --map-root-user --mount "$0" "$@"
fi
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

python3 scripts/make-demo-files.py "$work/demo"
python3 scripts/make-demo-files.py --long "$work/demo"

homes="$work/homes"
mkdir -p "$homes"
if [[ -n "${PW_SCREENSHOT_NAMESPACE:-}" ]] && mount --bind "$homes" /home 2>/dev/null; then
    homes=/home
else
    echo "screenshot: no private /home here; the paths in the pictures show a temporary folder" >&2
fi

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

# Starts an X server of the given size (WxH) with openbox and the program in a fresh home and
# settings folder (the screenshots never see, nor change, a real user's files), and waits for
# the main window.
start_session() {
    local size="$1" display_fd number
    exec {display_fd}<> <(:)
    # Xvfb picks a free display number itself and writes it to the file descriptor given.
    Xvfb -displayfd "$display_fd" -screen 0 "${size}x24" -nolisten tcp >"$work/xvfb-$size.log" 2>&1 &
    xvfb=$!
    pids+=("$xvfb")
    read -r -t 10 number <&"$display_fd" || { echo "screenshot: Xvfb did not start" >&2; exit 1; }
    export DISPLAY=":$number"
    openbox >"$work/openbox-$size.log" 2>&1 &
    wm=$!
    pids+=("$wm")
    sleep 1
    export HOME="$homes/editor" XDG_CONFIG_HOME="$homes/editor/.config" QT_QPA_PLATFORM=xcb
    rm -rf "$HOME"
    mkdir -p "$HOME/Turnovers"
    cp "$work/demo/"* "$HOME/Turnovers/"
    "$build/app/platewise" >"$work/platewise-$size.log" 2>&1 &
    app=$!
    pids+=("$app")
    main="$(wait_for_window "the main window" NORMAL Platewise)"
    focus "$main"
}

stop_session() {
    kill "$app" "$wm" "$xvfb" 2>/dev/null || true
    wait "$app" "$wm" "$xvfb" 2>/dev/null || true
}

# Chooses the tracking list (Ctrl+2) and the edit (Ctrl+1) by typing their paths into the
# choosers. Prefix detection finds the prefix, so no message follows.
choose_demo_files() {
    focus "$main"
    xdotool key ctrl+2
    choose_in "Select Tracking List File" "$1"
    focus "$main"
    xdotool key ctrl+1
    choose_in "Select Source File" "$2"
    focus "$main"
}

# The Pairing tab (Alt+G) as it opens, then with the export options opened (Alt+O) and the
# marker check box ticked (Alt+M), so the Marker column shows its swatches; then all back as
# they were. A button's mnemonic clicks it a moment later: the check box shows only then.
shoot_pairing() {
    focus "$main"
    xdotool key alt+g
    shoot "$1"
    xdotool key alt+o
    sleep 0.5
    xdotool key alt+m
    shoot "$2"
    xdotool key alt+m
    sleep 0.5
    xdotool key alt+o alt+l
    sleep 0.5
}

# The Changes tab: File > Compare with Earlier Cut (Alt+F, C), the earlier cut typed into its
# chooser; the Changes tab comes to the front by itself.
compare_with() {
    focus "$main"
    xdotool key --window "$main" alt+f
    wait_for_window "the File menu" popup '*' >/dev/null
    xdotool key c
    choose_in "Select Earlier Cut" "$1"
    focus "$main"
}

# An export from the keyboard (Ctrl+E): OK to the count question, a picture of the question
# about the pairing's warnings (when a name is given) before "Export Anyway" (Alt+E), the folder
# typed into the folder chooser, and a picture of the Success box.
export_demo() {
    local warnings_shot="$1" success_shot="$2" question
    mkdir -p "$work/out"
    rm -f "$work/out/"*
    focus "$main"
    xdotool key ctrl+e
    question="$(wait_for_window "the count question before the export" DIALOG Warning)"
    focus "$question"
    xdotool key Return
    wait_until_closed "the count question before the export" "$question"
    question="$(wait_for_window "the warnings question" DIALOG "Check Before Export")"
    focus "$question"
    [[ -n "$warnings_shot" ]] && shoot "$warnings_shot"
    xdotool key alt+e
    wait_until_closed "the warnings question" "$question"
    choose_in "Select Output Directory" "$work/out"
    success="$(wait_for_window "the Success box" DIALOG Success)"
    shoot "$success_shot"
    focus "$success"
    xdotool key Return
    wait_until_closed "the Success box" "$success"
}

start_session 1280x720
choose_demo_files "$HOME/Turnovers/Demo Tracking List.xlsx" "$HOME/Turnovers/Reel1.edl"
shoot "$out/main_window.png"
# The window alone, without the window manager's frame, as the manual shows it.
import -window "$main" "$out/window.png"
shoot_pairing "$out/pairing.png" "$out/pairing_options.png"
compare_with "$HOME/Turnovers/Reel1_v1.edl"
shoot "$out/changes.png"
import -window "$main" "$out/changes_window.png"
focus "$main"
xdotool key alt+l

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

# The made-up list's latest pull has 4 plates for the EDL's 8 events: the count question, then
# the question about the 4 events without a shot.
export_demo "" "$out/success.png"
[[ -f "$work/out/Reel1_SubCap.txt" ]] || { echo "screenshot: the export wrote nothing" >&2; exit 1; }
stop_session
# The fingerprint of the window the manual's pictures show.
PW_RECORD_WINDOW_TREE="$out/window_tree.txt" QT_QPA_PLATFORM=offscreen \
    "$build/tests/app/pw_app_tests" --gtest_filter='ManualPictures.*' --gtest_brief=1 >/dev/null

# A large monitor and a laptop, with a real turnover's long shot codes and length.
for size in 1920x1080 1366x768 1280x720; do
    start_session "$size"
    choose_demo_files "$HOME/Turnovers/KTR Tracking List.xlsx" "$HOME/Turnovers/KTR_R1.edl"
    shoot "$out/main_window_$size.png"
    shoot_pairing "$out/pairing_$size.png" "$out/pairing_options_$size.png"
    compare_with "$HOME/Turnovers/KTR_R1_v1.edl"
    shoot "$out/changes_$size.png"
    focus "$main"
    xdotool key alt+l
    export_demo "$out/warnings_$size.png" "$out/success_$size.png"
    [[ -f "$work/out/KTR_R1_SubCap.txt" ]] || { echo "screenshot: the export wrote nothing" >&2; exit 1; }
    # The window with its frame lies on the screen.
    read -r x y w h < <(xwininfo -id "$main" |
        awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} /Width:/{w=$NF} /Height:/{h=$NF} END{print x, y, w, h}')
    read -r left right top bottom < <(xprop -id "$main" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    screen_w=${size%x*}
    screen_h=${size#*x}
    if ((x - left < 0 || y - top < 0 || x + w + right > screen_w || y + h + bottom > screen_h)); then
        echo "screenshot: at $size the window with its frame reaches past the screen" \
            "($((x - left)),$((y - top)) $((w + left + right))x$((h + top + bottom)))" >&2
        exit 1
    fi
    [[ $size == 1280x720 ]] || stop_session
done

# The labels checked on this X server, with its fonts.
"$build/tests/app/pw_app_tests" --gtest_filter='WindowTextTest.*' --gtest_brief=1

# The manual's pictures as palette images, a fraction of the screenshots' size: copy these two
# and window_tree.txt to docs/images/ when the window has changed.
convert "$out/window.png" -colors 256 "PNG8:$out/manual_main_window.png"
convert "$out/changes_window.png" -colors 256 "PNG8:$out/manual_changes_tab.png"

echo "Screenshots in $out: main_window.png window.png pairing.png changes.png about.png preferences.png" \
    "success.png, and main_window, pairing, changes, warnings and success at 1920x1080, 1366x768" \
    "and 1280x720; for docs/images/: manual_main_window.png, manual_changes_tab.png, window_tree.txt"

#!/usr/bin/env python3
"""Import Platewise Markers: put the markers of a Platewise marker EDL on the current timeline.

Run it from DaVinci Resolve (Workspace > Scripts > Utility > Platewise) with the timeline open
that the EDL was made for. Resolve runs it with the Python 3 installed on the computer for all
users (python.org's installer on macOS and Windows, the distribution's python3 on Linux); with
no such Python, Resolve lists the script but nothing happens when it is chosen. It asks for a "..._ResolveMarkers....edl" file written by Platewise
and adds one marker per event: at the event's record-in timecode, in the colour, with the shot
name and the handle-group note written in the file. Markers already on the timeline at the same
frame are left alone and counted as skipped.

A marker EDL written by Platewise looks like this (one event line, one comment line, one blank
line per marker):

    TITLE: Reel1
    FCM: NON-DROP FRAME

    001  001      V     C        01:00:02:12 01:00:02:12 01:00:02:12 01:00:02:12
    Handle Group: 8+8 |C:ResolveColorGreen |M:ABC_010_0010 |D:1

Drop-frame timecodes may be written with ";" (01:00:02;12) as well as with ":".

Works with Python 3.6 and newer; needs nothing beyond the standard library. Resolve's embedded
interpreter may run it without sys.argv and without __file__: neither is required.
"""

import os
import sys

# The marker colours Resolve accepts; Platewise uses the same names.
RESOLVE_COLORS = (
    "Blue", "Cyan", "Green", "Yellow", "Red", "Pink", "Purple", "Fuchsia",
    "Rose", "Lavender", "Sky", "Mint", "Lemon", "Sand", "Cocoa", "Cream",
)

COLOR_TAG = "|C:ResolveColor"
NAME_TAG = " |M:"
DURATION_TAG = " |D:"


class MarkerFileError(ValueError):
    """A marker EDL that cannot be read; the text names the file line."""


class Marker(object):
    def __init__(self, number, timecode, color, name, note, duration, line):
        self.number = number
        self.timecode = timecode
        self.color = color
        self.name = name
        self.note = note
        self.duration = duration
        self.line = line

    def __repr__(self):
        return "Marker(%s %s %s %r)" % (self.number, self.timecode, self.color, self.name)


def parse_timecode(text, line_number):
    # Drop-frame timecodes are often written with ";" before the frames (or throughout).
    parts = text.replace(";", ":").split(":")
    if len(parts) != 4 or not all(part.isdigit() for part in parts):
        raise MarkerFileError("line %d: %r is not a timecode HH:MM:SS:FF" % (line_number, text))
    return tuple(int(part) for part in parts)


def parse_comment(text, line_number):
    """Splits "{note}|C:ResolveColor{colour} |M:{name} |D:{duration}" into its pieces.

    The shot name may itself hold spaces or vertical bars, so it runs from the first " |M:"
    after the colour to the last " |D:".
    """
    color_at = text.find(COLOR_TAG)
    name_at = text.find(NAME_TAG, color_at + len(COLOR_TAG)) if color_at >= 0 else -1
    duration_at = text.rfind(DURATION_TAG)
    if color_at < 0 or name_at < 0 or duration_at < name_at:
        raise MarkerFileError("line %d: not a marker comment: %r" % (line_number, text))
    note = text[:color_at].strip()
    color = text[color_at + len(COLOR_TAG):name_at]
    name = text[name_at + len(NAME_TAG):duration_at]
    duration_text = text[duration_at + len(DURATION_TAG):].strip()
    if not duration_text.isdigit() or int(duration_text) < 1:
        raise MarkerFileError("line %d: marker duration %r is not a whole number of frames"
                              % (line_number, duration_text))
    return note, color, name, int(duration_text)


def parse_marker_edl(text):
    """Returns (drop_frame, markers) from the text of a Platewise marker EDL."""
    drop_frame = False
    markers = []
    pending = None  # (number, timecode, line) of an event line waiting for its comment
    for line_number, raw in enumerate(text.splitlines(), start=1):
        line = raw.rstrip("\r")
        stripped = line.strip()
        if not stripped:
            continue
        if stripped.startswith("TITLE:"):
            continue
        if stripped.startswith("FCM:"):
            drop_frame = stripped[4:].strip().upper() == "DROP FRAME"
            continue
        fields = stripped.split()
        if fields[0].isdigit() and len(fields) == 8 and COLOR_TAG not in line:
            if pending is not None:
                raise MarkerFileError("line %d: event %s has no marker comment"
                                      % (pending[2], pending[0]))
            record_in = fields[6]
            parse_timecode(record_in, line_number)
            pending = (fields[0], record_in, line_number)
            continue
        if COLOR_TAG in line:
            if pending is None:
                raise MarkerFileError("line %d: marker comment without an event line"
                                      % line_number)
            note, color, name, duration = parse_comment(line, line_number)
            markers.append(Marker(pending[0], pending[1], color, name, note, duration,
                                  pending[2]))
            pending = None
            continue
        raise MarkerFileError("line %d: unexpected text %r" % (line_number, stripped))
    if pending is not None:
        raise MarkerFileError("line %d: event %s has no marker comment" % (pending[2], pending[0]))
    return drop_frame, markers


def nominal_rate(frame_rate):
    return int(round(float(frame_rate)))


def timecode_to_frame(timecode, frame_rate, drop_frame):
    """The frame number of a timecode, counted the way Resolve counts its timeline."""
    hours, minutes, seconds, frames = parse_timecode(timecode, 0)
    rate = nominal_rate(frame_rate)
    total = ((hours * 60 + minutes) * 60 + seconds) * rate + frames
    if drop_frame and rate in (30, 60):
        # Drop-frame timecode skips 2 (or 4) frame numbers each minute but every tenth.
        dropped = 2 if rate == 30 else 4
        total_minutes = hours * 60 + minutes
        total -= dropped * (total_minutes - total_minutes // 10)
    return total


def timeline_frame_rate(project, timeline):
    for source in (timeline, project):
        try:
            value = source.GetSetting("timelineFrameRate")
        except Exception:  # older Resolve versions lack the per-timeline setting
            value = None
        # A number (24, 23.976) or a text such as "25" or "29.97 DF".
        if value:
            try:
                return float(str(value).split()[0])
            except (ValueError, IndexError):
                pass
    return 25.0


def import_markers(resolve, edl_text, log=print):
    """Adds the markers of edl_text to the current timeline; returns (added, skipped)."""
    project = resolve.GetProjectManager().GetCurrentProject()
    if not project:
        raise RuntimeError("No project is open in DaVinci Resolve.")
    timeline = project.GetCurrentTimeline()
    if not timeline:
        raise RuntimeError("The current project has no timeline open.")
    drop_frame, markers = parse_marker_edl(edl_text)
    frame_rate = timeline_frame_rate(project, timeline)
    start = timeline.GetStartFrame()
    end = timeline.GetEndFrame()
    added = 0
    skipped = 0
    for marker in markers:
        frame = timecode_to_frame(marker.timecode, frame_rate, drop_frame)
        offset = frame - start
        if offset < 0 or (end is not None and frame > end):
            log("Marker %s (%s at %s) lies outside the timeline; skipped."
                % (marker.number, marker.name, marker.timecode))
            skipped += 1
            continue
        color = marker.color if marker.color in RESOLVE_COLORS else "Blue"
        if color != marker.color:
            log("Marker %s: Resolve has no colour %r; using Blue." % (marker.number, marker.color))
        if timeline.AddMarker(offset, color, marker.name, marker.note, marker.duration):
            added += 1
        else:
            log("Marker %s (%s at %s) was not added: there is already a marker on that frame."
                % (marker.number, marker.name, marker.timecode))
            skipped += 1
    return added, skipped


def ask_for_file(fusion_app):
    """A marker EDL chosen by the user, or None. Uses Resolve's own file requester when the
    script runs inside Resolve, the command line otherwise."""
    # Resolve's embedded interpreter may have no sys.argv at all.
    arguments = getattr(sys, "argv", None) or []
    if len(arguments) > 1 and os.path.isfile(arguments[1]):
        return arguments[1]
    if fusion_app is not None:
        try:
            chosen = fusion_app.RequestFile(os.path.expanduser("~"), "", {
                "FReqS_Title": "Choose a Platewise marker EDL",
                "FReqS_Filter": "Marker EDL (*.edl)|*.edl",
            })
            return chosen or None
        except Exception:
            pass
    try:
        import tkinter
        from tkinter import filedialog
        root = tkinter.Tk()
        root.withdraw()
        chosen = filedialog.askopenfilename(title="Choose a Platewise marker EDL",
                                            filetypes=[("Marker EDL", "*.edl")])
        root.destroy()
        return chosen or None
    except Exception:
        return None


def find_resolve():
    """The Resolve object: a global when run from Resolve's Scripts menu, otherwise through
    Resolve's scripting module (external scripting must be enabled in Resolve's preferences)."""
    found = globals().get("resolve") or getattr(sys.modules.get("__main__"), "resolve", None)
    if found:
        return found
    try:
        import DaVinciResolveScript
        return DaVinciResolveScript.scriptapp("Resolve")
    except ImportError:
        return None


def main():
    resolve = find_resolve()
    if not resolve:
        print("DaVinci Resolve is not reachable: run this script from Workspace > Scripts.")
        return 1
    fusion_app = globals().get("fusion") or globals().get("fu")
    if fusion_app is None:
        try:
            fusion_app = resolve.Fusion()
        except Exception:
            fusion_app = None
    path = ask_for_file(fusion_app)
    if not path:
        print("No marker EDL chosen; nothing imported.")
        return 1
    try:
        with open(path, "r", encoding="utf-8") as handle:
            text = handle.read()
        added, skipped = import_markers(resolve, text)
    except (OSError, UnicodeDecodeError, MarkerFileError, RuntimeError) as error:
        print("Could not import %s: %s" % (path, error))
        return 1
    print("Imported %d marker(s) from %s; %d skipped." % (added, os.path.basename(path), skipped))
    return 0


if __name__ == "__main__":
    main()

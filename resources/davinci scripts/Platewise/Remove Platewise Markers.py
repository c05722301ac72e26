#!/usr/bin/env python3
"""Remove Platewise Markers: take the markers of a Platewise marker EDL off the current timeline.

Useful before importing a newer marker EDL of the same reel: it asks for the marker EDL that
was imported and deletes each timeline marker that sits on one of its frames and carries the
same shot name. Markers placed by hand, or renamed since, stay.

Shares its EDL reading with "Import Platewise Markers.py" in this folder. Like that script it
runs in DaVinci Resolve (Workspace > Scripts > Utility > Platewise) with the Python 3 installed
on the computer for all users.
"""

import importlib.util
import os
import sys


IMPORTER_NAME = "Import Platewise Markers.py"

# Where Resolve keeps its per-user and all-users "Utility" scripts on each system, for when the
# interpreter gives this script no __file__ to find its neighbour by.
UTILITY_FOLDERS = (
    "~/Library/Application Support/Blackmagic Design/DaVinci Resolve/Fusion/Scripts/Utility",
    "/Library/Application Support/Blackmagic Design/DaVinci Resolve/Fusion/Scripts/Utility",
    "~/.local/share/DaVinciResolve/Fusion/Scripts/Utility",
    "/opt/resolve/Fusion/Scripts/Utility",
    os.path.join(os.environ.get("APPDATA", ""),
                 "Blackmagic Design/DaVinci Resolve/Support/Fusion/Scripts/Utility"),
    os.path.join(os.environ.get("PROGRAMDATA", ""),
                 "Blackmagic Design/DaVinci Resolve/Fusion/Scripts/Utility"),
)


def script_folder():
    """The folder this script lies in: from __file__, from the code object's file name (which
    Resolve's interpreter sets even where it leaves out __file__), or Resolve's script folders."""
    candidates = []
    here = globals().get("__file__")
    if here:
        candidates.append(os.path.dirname(os.path.abspath(here)))
    code_file = script_folder.__code__.co_filename
    if code_file and not code_file.startswith("<"):
        candidates.append(os.path.dirname(os.path.abspath(code_file)))
    for folder in UTILITY_FOLDERS:
        candidates.append(os.path.join(os.path.expanduser(folder), "Platewise"))
    for folder in candidates:
        if os.path.isfile(os.path.join(folder, IMPORTER_NAME)):
            return folder
    raise RuntimeError("%r was not found beside this script." % IMPORTER_NAME)


def load_importer():
    path = os.path.join(script_folder(), IMPORTER_NAME)
    # No __pycache__ folder inside Resolve's script menu.
    sys.dont_write_bytecode = True
    module_spec = importlib.util.spec_from_file_location("platewise_import_markers", path)
    module = importlib.util.module_from_spec(module_spec)
    module_spec.loader.exec_module(module)
    return module


def remove_markers(resolve, edl_text, importer, log=print):
    """Deletes the timeline markers that match the EDL's markers; returns how many."""
    project = resolve.GetProjectManager().GetCurrentProject()
    if not project:
        raise RuntimeError("No project is open in DaVinci Resolve.")
    timeline = project.GetCurrentTimeline()
    if not timeline:
        raise RuntimeError("The current project has no timeline open.")
    drop_frame, markers = importer.parse_marker_edl(edl_text)
    frame_rate = importer.timeline_frame_rate(project, timeline)
    start = timeline.GetStartFrame()
    existing = timeline.GetMarkers() or {}
    removed = 0
    for marker in markers:
        offset = importer.timecode_to_frame(marker.timecode, frame_rate, drop_frame) - start
        found = existing.get(offset) or existing.get(float(offset))
        if not found or found.get("name") != marker.name:
            continue
        if timeline.DeleteMarkerAtFrame(offset):
            removed += 1
        else:
            log("Marker %s (%s) could not be deleted." % (marker.number, marker.name))
    return removed


def main():
    try:
        importer = load_importer()
    except RuntimeError as error:
        print(error)
        return 1
    resolve = globals().get("resolve") or importer.find_resolve()
    if not resolve:
        print("DaVinci Resolve is not reachable: run this script from Workspace > Scripts.")
        return 1
    fusion_app = globals().get("fusion") or globals().get("fu")
    path = importer.ask_for_file(fusion_app)
    if not path:
        print("No marker EDL chosen; nothing removed.")
        return 1
    try:
        with open(path, "r", encoding="utf-8") as handle:
            text = handle.read()
        removed = remove_markers(resolve, text, importer)
    except (OSError, UnicodeDecodeError, importer.MarkerFileError, RuntimeError) as error:
        print("Could not remove the markers of %s: %s" % (path, error))
        return 1
    print("Removed %d marker(s) of %s." % (removed, os.path.basename(path)))
    return 0


if __name__ == "__main__":
    main()

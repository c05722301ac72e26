#!/usr/bin/env python3
"""Runs the shipped DaVinci Resolve scripts against a small fake of Resolve's scripting API."""

import importlib.util
import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPTS = os.path.join(HERE, "..", "..", "..", "resources", "davinci scripts", "Platewise")


def load(file_name, module_name):
    module_spec = importlib.util.spec_from_file_location(module_name, os.path.join(SCRIPTS, file_name))
    module = importlib.util.module_from_spec(module_spec)
    module_spec.loader.exec_module(module)
    return module


importer = load("Import Platewise Markers.py", "import_markers_under_test")
remover = load("Remove Platewise Markers.py", "remove_markers_under_test")


class FakeTimeline(object):
    """Keeps markers by frame offset, refusing a second marker on a frame as Resolve does."""

    def __init__(self, start_frame, end_frame, frame_rate="25", drop_frame="0"):
        self.start_frame = start_frame
        self.end_frame = end_frame
        self.settings = {"timelineFrameRate": frame_rate, "timelineDropFrameTimecode": drop_frame}
        self.markers = {}

    def GetStartFrame(self):
        return self.start_frame

    def GetEndFrame(self):
        return self.end_frame

    def GetSetting(self, name):
        return self.settings.get(name)

    def AddMarker(self, frame_id, color, name, note, duration, custom_data=None):
        if frame_id in self.markers:
            return False
        self.markers[frame_id] = {"color": color, "name": name, "note": note,
                                  "duration": duration, "customData": custom_data or ""}
        return True

    def GetMarkers(self):
        return dict(self.markers)

    def DeleteMarkerAtFrame(self, frame_id):
        return self.markers.pop(frame_id, None) is not None


class FakeProject(object):
    def __init__(self, timeline):
        self.timeline = timeline

    def GetCurrentTimeline(self):
        return self.timeline

    def GetSetting(self, name):
        return "24" if name == "timelineFrameRate" else None


class FakeResolve(object):
    def __init__(self, timeline):
        self.project = FakeProject(timeline) if timeline is not False else None

    def GetProjectManager(self):
        resolve = self

        class Manager(object):
            def GetCurrentProject(self):
                return resolve.project

        return Manager()


# Written the way Platewise writes it: 26 fixed characters between number and timecodes.
GROUPED_EDL = (
    "TITLE: Reel1\n"
    "FCM: NON-DROP FRAME\n"
    "\n"
    "001  001      V     C        01:00:02:12 01:00:02:12 01:00:02:12 01:00:02:12\n"
    "Handle Group: 8+8 |C:ResolveColorGreen |M:ABC_010_0010 |D:1\n"
    "\n"
    "002  001      V     C        01:00:10:00 01:00:10:00 01:00:10:00 01:00:10:00\n"
    "|C:ResolveColorBlue |M:ABC 020 | alt |D:1\n"
    "\n"
)


class ParseMarkerEdl(unittest.TestCase):
    def test_reads_colour_name_note_and_duration(self):
        drop_frame, markers = importer.parse_marker_edl(GROUPED_EDL)
        self.assertFalse(drop_frame)
        self.assertEqual(len(markers), 2)
        first, second = markers
        self.assertEqual((first.number, first.timecode, first.color, first.name, first.note,
                          first.duration),
                         ("001", "01:00:02:12", "Green", "ABC_010_0010", "Handle Group: 8+8", 1))
        # Names may hold spaces and vertical bars; no note in the single-colour form.
        self.assertEqual((second.color, second.name, second.note), ("Blue", "ABC 020 | alt", ""))

    def test_header_only_file_has_no_markers(self):
        self.assertEqual(importer.parse_marker_edl("TITLE: x\nFCM: DROP FRAME\n\n"), (True, []))

    def test_damaged_files_name_the_line(self):
        cases = {
            "comment without event": "TITLE: x\n\n|C:ResolveColorBlue |M:A |D:1\n",
            "event without comment": "001  001      V     C        01:00:00:00 01:00:00:00 "
                                     "01:00:00:00 01:00:00:00\n",
            "bad timecode": "001  001      V     C        01:00:00 01:00:00 01:00:00 01:00:00\n"
                            "|C:ResolveColorBlue |M:A |D:1\n",
            "no duration": "001  001      V     C        01:00:00:00 01:00:00:00 01:00:00:00 "
                           "01:00:00:00\n|C:ResolveColorBlue |M:A\n",
            "stray text": "TITLE: x\nhello\n",
        }
        for name, text in cases.items():
            with self.subTest(name):
                with self.assertRaises(importer.MarkerFileError) as raised:
                    importer.parse_marker_edl(text)
                self.assertIn("line ", str(raised.exception))


class TimecodeToFrame(unittest.TestCase):
    def test_counts_like_the_timeline(self):
        cases = [
            ("01:00:00:00", 25, False, 90000),
            ("01:00:02:12", 25, False, 90062),
            ("00:00:01:00", 23.976, False, 24),  # counted at the nominal 24
            ("00:01:00:02", 29.97, True, 1800),  # first frame after the skipped ;00 and ;01
            ("00:10:00:00", 29.97, True, 17982),  # every tenth minute keeps its frames
            ("00:01:00:02", 29.97, False, 1802),
        ]
        for timecode, rate, drop, expected in cases:
            with self.subTest(timecode=timecode, rate=rate, drop=drop):
                self.assertEqual(importer.timecode_to_frame(timecode, rate, drop), expected)


class ImportMarkers(unittest.TestCase):
    def test_adds_markers_relative_to_the_timeline_start(self):
        timeline = FakeTimeline(start_frame=90000, end_frame=95000)
        log = []
        added, skipped = importer.import_markers(FakeResolve(timeline), GROUPED_EDL, log.append)
        self.assertEqual((added, skipped), (2, 0))
        self.assertEqual(timeline.markers[62], {"color": "Green", "name": "ABC_010_0010",
                                                "note": "Handle Group: 8+8", "duration": 1,
                                                "customData": ""})
        self.assertEqual(timeline.markers[250]["name"], "ABC 020 | alt")
        self.assertEqual(log, [])

    def test_skips_taken_frames_outside_frames_and_unknown_colours_become_blue(self):
        timeline = FakeTimeline(start_frame=90100, end_frame=90300)
        timeline.markers[150] = {"name": "by hand"}
        text = GROUPED_EDL + (
            "003  001      V     C        01:00:04:00 01:00:04:00 01:00:04:00 01:00:04:00\n"
            "|C:ResolveColorTeal |M:ABC_030 |D:1\n\n"
            "004  001      V     C        01:00:14:00 01:00:14:00 01:00:14:00 01:00:14:00\n"
            "|C:ResolveColorRed |M:ABC_040 |D:1\n")
        log = []
        added, skipped = importer.import_markers(FakeResolve(timeline), text, log.append)
        # 001 lies before the start, 004 after the end, 002 on the hand-made marker's frame.
        self.assertEqual((added, skipped), (1, 3))
        self.assertEqual(timeline.markers[0]["color"], "Blue")
        self.assertEqual(timeline.markers[150], {"name": "by hand"})
        self.assertEqual(len(log), 4)

    def test_frame_rate_comes_from_the_timeline_or_else_the_project(self):
        timeline = FakeTimeline(start_frame=86400, end_frame=90000, frame_rate=None)
        importer.import_markers(FakeResolve(timeline), GROUPED_EDL, lambda _: None)
        self.assertIn(24 * 2 + 12, timeline.markers)  # the project says 24

    def test_no_project_or_timeline_is_reported(self):
        for resolve in (FakeResolve(False), FakeResolve(None)):
            with self.assertRaises(RuntimeError):
                importer.import_markers(resolve, GROUPED_EDL, lambda _: None)

    def test_main_reads_the_file_given_on_the_command_line(self):
        timeline = FakeTimeline(start_frame=90000, end_frame=95000)
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "Reel1_ResolveMarkers+.edl")
            with open(path, "w", encoding="utf-8") as handle:
                handle.write(GROUPED_EDL)
            saved_argv = sys.argv
            importer.resolve = FakeResolve(timeline)
            try:
                sys.argv = ["Import Platewise Markers.py", path]
                self.assertEqual(importer.main(), 0)
            finally:
                sys.argv = saved_argv
                del importer.resolve
        self.assertEqual(sorted(timeline.markers), [62, 250])


# The same markers as a drop-frame file writes them, with ";" before the frames.
DROP_FRAME_EDL = (
    "TITLE: Reel1\n"
    "FCM: DROP FRAME\n"
    "\n"
    "001  001      V     C        00:01:00;02 00:01:00;02 00:01:00;02 00:01:00;02\n"
    "|C:ResolveColorRed |M:ABC_010_0010 |D:1\n"
)


class ResolveQuirks(unittest.TestCase):
    """What Resolve's own interpreter and settings hand the scripts."""

    def test_semicolon_timecodes_are_read_as_drop_frame(self):
        drop_frame, markers = importer.parse_marker_edl(DROP_FRAME_EDL)
        self.assertTrue(drop_frame)
        self.assertEqual(importer.timecode_to_frame(markers[0].timecode, 29.97, drop_frame), 1800)
        self.assertEqual(importer.timecode_to_frame("00:01:00;02", 29.97, True),
                         importer.timecode_to_frame("00:01:00:02", 29.97, True))

    def test_timeline_rate_may_be_a_number_or_a_text_with_df(self):
        cases = [
            (30, DROP_FRAME_EDL, 1800),  # numeric setting
            (29.97, DROP_FRAME_EDL, 1800),
            ("29.97 DF", DROP_FRAME_EDL, 1800),  # text with the drop-frame mark
            ("25", GROUPED_EDL, 90062),
        ]
        for rate, text, expected_frame in cases:
            with self.subTest(rate=rate):
                timeline = FakeTimeline(start_frame=0, end_frame=10 ** 7, frame_rate=rate)
                added, _ = importer.import_markers(FakeResolve(timeline), text, lambda _: None)
                self.assertGreaterEqual(added, 1)
                self.assertIn(expected_frame, timeline.markers)

    def test_interpreter_without_argv_asks_resolve_for_the_file(self):
        class Fusion(object):
            def RequestFile(self, folder, name, options):
                return "/chosen/Reel1_ResolveMarkers+.edl"

        saved_argv = sys.argv
        del sys.argv
        try:
            self.assertEqual(importer.ask_for_file(Fusion()), "/chosen/Reel1_ResolveMarkers+.edl")
        finally:
            sys.argv = saved_argv

    def test_remover_finds_the_importer_without_file(self):
        # Run the way an embedded interpreter may run it: compiled from its text under its
        # path, executed without __file__ in its globals.
        path = os.path.join(SCRIPTS, "Remove Platewise Markers.py")
        with open(path, encoding="utf-8") as handle:
            code = compile(handle.read(), path, "exec")
        namespace = {"__name__": "resolve_script"}
        exec(code, namespace)
        self.assertNotIn("__file__", namespace)
        loaded = namespace["load_importer"]()
        self.assertEqual(loaded.parse_marker_edl(GROUPED_EDL)[1][0].name, "ABC_010_0010")


class RemoveMarkers(unittest.TestCase):
    def test_removes_only_matching_markers(self):
        timeline = FakeTimeline(start_frame=90000, end_frame=95000)
        resolve = FakeResolve(timeline)
        importer.import_markers(resolve, GROUPED_EDL, lambda _: None)
        timeline.markers[250]["name"] = "renamed by the editor"
        timeline.markers[500] = {"name": "by hand"}
        removed = remover.remove_markers(resolve, GROUPED_EDL, importer, lambda _: None)
        self.assertEqual(removed, 1)
        self.assertEqual(sorted(timeline.markers), [250, 500])


if __name__ == "__main__":
    unittest.main()

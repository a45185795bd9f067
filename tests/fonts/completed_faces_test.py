#!/usr/bin/env python3
"""Checks the Aileron faces that the configure step completed with the
infinity sign: its strokes are as heavy as the face's own, the name table
credits the glyph's authors, the licence text names the faces, and the tool
gives the same bytes on every run.

    completed_faces_test.py BUILT_FONT_DIR SOURCE_FONT_DIR DONOR [DONOR ...]
"""

import filecmp
import os
import subprocess
import sys
import tempfile
import unittest

from fontTools.pens.boundsPen import BoundsPen
from fontTools.pens.pointInsidePen import PointInsidePen
from fontTools.ttLib import TTFont

INFINITY = 0x221E
HYPHEN = 0x2D

# Sampling step along a line, in font units; the samples sit between whole
# units, so none falls on an outline point.
STEP = 0.25

# How far the infinity sign's stroke may be from the hyphen's thickness.
STROKE_TOLERANCE = 0.25

BUILT, SOURCES, DONORS = None, None, None


def built_faces():
    return sorted(f for f in os.listdir(BUILT) if f.endswith(".otf"))


def ink_runs(font, character, x):
    """Lengths of the stretches of ink that the vertical line at x crosses."""
    glyphs = font.getGlyphSet()
    glyph = glyphs[font.getBestCmap()[character]]
    bounds = BoundsPen(glyphs)
    glyph.draw(bounds)
    _, bottom, _, top = bounds.bounds

    runs, inside = [], False
    y = int(bottom) - 1 + STEP / 2
    while y < top + 1:
        pen = PointInsidePen(glyphs, (x, y))
        glyph.draw(pen)
        if pen.getResult():
            if not inside:
                runs.append(0.0)
            runs[-1] += STEP
        inside = pen.getResult()
        y += STEP
    return runs


def horizontal_extent(font, character):
    glyphs = font.getGlyphSet()
    bounds = BoundsPen(glyphs)
    glyphs[font.getBestCmap()[character]].draw(bounds)
    return bounds.bounds[0], bounds.bounds[2]


class CompletedFaces(unittest.TestCase):
    def test_there_are_faces_to_check(self):
        self.assertTrue(built_faces(), "no completed faces in " + BUILT)
        for face in built_faces():
            self.assertTrue(os.path.exists(os.path.join(SOURCES, face)), face)

    def test_infinity_strokes_are_as_heavy_as_the_hyphen(self):
        # Vertical lines through the middle of each loop cross its upper and
        # lower stroke, as one through the hyphen crosses its bar.
        for face in built_faces():
            font = TTFont(os.path.join(BUILT, face))
            self.assertIn(INFINITY, font.getBestCmap(), face)

            x0, x1 = horizontal_extent(font, HYPHEN)
            hyphen = ink_runs(font, HYPHEN, (x0 + x1) / 2)
            self.assertEqual(len(hyphen), 1, face)

            x0, x1 = horizontal_extent(font, INFINITY)
            for x in (x0 + (x1 - x0) / 4, x0 + 3 * (x1 - x0) / 4):
                strokes = ink_runs(font, INFINITY, x)
                self.assertEqual(len(strokes), 2, "%s: loop at x=%g is not open: %s" % (face, x, strokes))
                for stroke in strokes:
                    with self.subTest(face=face, x=x):
                        self.assertLessEqual(
                            abs(stroke / hyphen[0] - 1), STROKE_TOLERANCE,
                            "%s: the infinity sign's stroke at x=%g is %g units, the hyphen %g (%+.0f %%)"
                            % (face, x, stroke, hyphen[0], 100 * (stroke / hyphen[0] - 1)))

    def test_copyright_notice_names_both_authors(self):
        quicksand = TTFont(DONORS[0])["name"].getDebugName(0)
        self.assertIn("Quicksand", quicksand)
        for face in built_faces():
            source = TTFont(os.path.join(SOURCES, face))["name"]
            names = TTFont(os.path.join(BUILT, face))["name"]
            own = {(r.platformID, r.platEncID, r.langID): r.toUnicode()
                   for r in source.names if r.nameID == 0}
            notices = {(r.platformID, r.platEncID, r.langID): r.toUnicode()
                       for r in names.names if r.nameID == 0}
            self.assertTrue(own, face)
            self.assertEqual(notices.keys(), own.keys(), "%s: every platform keeps its notice" % face)
            for platform, notice in notices.items():
                with self.subTest(face=face, platform=platform):
                    self.assertTrue(notice.startswith(own[platform]), notice)
                    self.assertIn(quicksand, notice)

            licence = names.getDebugName(13)
            self.assertIsNotNone(licence, face)
            self.assertIn("SIL Open Font License", licence)
            self.assertIn(quicksand, licence)
            self.assertIsNotNone(names.getDebugName(14), face)

    def test_licence_text_names_every_completed_face(self):
        with open(os.path.join(SOURCES, "OFL-Quicksand.txt"), encoding="utf-8") as text:
            header = text.read().split("PREAMBLE")[0]
        for face in built_faces():
            self.assertIn(face, header)

    def test_the_tool_gives_the_same_bytes_every_time(self):
        tool = os.path.join(SOURCES, "add-missing-glyphs.py")
        with tempfile.TemporaryDirectory() as out:
            for face in built_faces():
                for run in (1, 2):
                    target = os.path.join(out, "%d-%s" % (run, face))
                    subprocess.run([sys.executable, tool, os.path.join(SOURCES, face), target] + DONORS,
                                   check=True)
                    self.assertTrue(filecmp.cmp(target, os.path.join(BUILT, face), shallow=False),
                                    "%s: run %d differs from the built face" % (face, run))


if __name__ == "__main__":
    if len(sys.argv) < 4:
        raise SystemExit(__doc__)
    BUILT, SOURCES, DONORS = sys.argv[1], sys.argv[2], sys.argv[3:]
    unittest.main(argv=sys.argv[:1], verbosity=2)

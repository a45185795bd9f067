#!/usr/bin/env python3
"""Completes an Aileron face with the characters the editor draws in it.

Aileron has no U+221E INFINITY, which the editor shows for minus infinity
decibels ("-\u221e" on the meter scale and in the gain fields). JUCE does no
glyph fallback for typefaces loaded from memory, so the character would show
as the face's empty box. This script takes the glyph from a Quicksand face,
scales it to Aileron's units per em, makes its strokes as heavy as the
Aileron face's own (measured on the hyphen) and centres it on Aileron's
hyphen, so "-\u221e" sits on one line in the weight of the text around it.

    add-missing-glyphs.py IN.otf OUT.otf DONOR.ttf [DONOR.ttf ...]

Of the donors, the heaviest whose glyph is not heavier than the face is
emboldened to the face's weight (the lightest one is thinned when all are
heavier): growing a light outline keeps its counters open.

The output depends only on the inputs (no time stamps): the build runs it
and gets the same bytes every time. Aileron is CC0; the added glyph is
Quicksand's under the SIL Open Font License 1.1 (OFL-Quicksand.txt), so the
completed face is distributed under that licence, as its name table says,
and its copyright notice names Quicksand's authors too.
"""

import math
import sys

from fontTools.pens.boundsPen import BoundsPen
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables import ttProgram
from fontTools.ttLib.tables._g_l_y_f import Glyph, GlyphCoordinates

# Characters the editor draws that Aileron lacks.
MISSING = [0x221E]

HYPHEN = 0x2D

# A corner point moves at most this many times the emboldening amount, so a
# near-reversal of the outline cannot throw it far away.
MAX_MITER = 4.0

LICENCE_URL = "https://openfontlicense.org"


def glyph_bounds(font, name):
    pen = BoundsPen(font.getGlyphSet())
    font.getGlyphSet()[name].draw(pen)
    return pen.bounds


def hyphen_thickness(font):
    """The face's stroke weight: the height of its hyphen, in font units."""
    _, y0, _, y1 = glyph_bounds(font, font.getBestCmap()[HYPHEN])
    return y1 - y0


def scaled_contours(donor, name, scale):
    """The glyph's outline as lists of [x, y, on_curve], scaled."""
    coordinates, ends, flags = donor["glyf"][name].getCoordinates(donor["glyf"])
    contours, start = [], 0
    for end in ends:
        contours.append([[x * scale, y * scale, bool(flags[i] & 1)]
                         for i, (x, y) in enumerate(coordinates[start:end + 1], start)])
        start = end + 1
    return contours


def contour_bounds(contour):
    xs = [p[0] for p in contour]
    ys = [p[1] for p in contour]
    return min(xs), min(ys), max(xs), max(ys)


def counter_stroke(contours):
    """Height of the strokes above and below the counters of a looped glyph
    such as the infinity sign (the outline's extremes are its on-curve
    points there), averaged; None for a glyph without counters."""
    outlines = sorted(contours, key=lambda c: contour_bounds(c)[3] - contour_bounds(c)[1])
    _, outer_bottom, _, outer_top = contour_bounds(outlines[-1])
    strokes = []
    for counter in outlines[:-1]:
        _, bottom, _, top = contour_bounds(counter)
        strokes += [outer_top - top, bottom - outer_bottom]
    return sum(strokes) / len(strokes) if strokes else None


def signed_area(contour):
    return sum(contour[i - 1][0] * p[1] - p[0] * contour[i - 1][1]
               for i, p in enumerate(contour)) / 2


def embolden(contours, amount):
    """Grows the ink by amount on every side (shrinks it for a negative one):
    every point of the control polygon moves to where the two edges beside
    it meet once each is shifted outwards by amount, as FreeType emboldens."""
    # TrueType's outer contours run clockwise, ink on the right of travel;
    # the total area says which way this outline runs.
    outward = 1.0 if sum(signed_area(c) for c in contours) < 0 else -1.0

    def unit(dx, dy):
        length = math.hypot(dx, dy)
        return dx / length, dy / length

    result = []
    for contour in contours:
        count = len(contour)
        moved = []
        for i, (x, y, on) in enumerate(contour):
            before = next((contour[(i - k) % count] for k in range(1, count)
                           if contour[(i - k) % count][:2] != [x, y]), None)
            after = next((contour[(i + k) % count] for k in range(1, count)
                          if contour[(i + k) % count][:2] != [x, y]), None)
            if before is None or after is None:
                moved.append([x, y, on])
                continue
            in_x, in_y = unit(x - before[0], y - before[1])
            out_x, out_y = unit(after[0] - x, after[1] - y)
            normal_x = outward * (-in_y - out_y)
            normal_y = outward * (in_x + out_x)
            meet = 1.0 + in_x * out_x + in_y * out_y
            length = math.hypot(normal_x, normal_y)
            if meet < 2.0 / MAX_MITER ** 2:
                # Nearly a reversal: go straight out, at most MAX_MITER far.
                if length < 1e-9:
                    normal_x, normal_y, length = outward * -in_y, outward * in_x, 1.0
                shift = MAX_MITER * amount / length
            else:
                shift = amount / meet
            moved.append([x + normal_x * shift, y + normal_y * shift, on])
        result.append(moved)
    return result


def make_glyph(contours):
    glyph = Glyph()
    glyph.numberOfContours = len(contours)
    glyph.coordinates = GlyphCoordinates([(p[0], p[1]) for c in contours for p in c])
    glyph.flags = bytearray(1 if p[2] else 0 for c in contours for p in c)
    ends, total = [], 0
    for contour in contours:
        total += len(contour)
        ends.append(total - 1)
    glyph.endPtsOfContours = ends
    glyph.program = ttProgram.Program()
    glyph.program.fromBytecode(b"")
    return glyph


def choose_donor(donors, character, units, weight):
    """(donor, glyph name, scale, contours, stroke) of the heaviest donor
    glyph not heavier than weight, else of the lightest."""
    candidates = []
    for donor in donors:
        name = donor.getBestCmap().get(character)
        if name is None:
            continue
        scale = units / donor["head"].unitsPerEm
        contours = scaled_contours(donor, name, scale)
        stroke = counter_stroke(contours)
        if stroke is None:
            raise SystemExit("U+%04X of %s has no counter to measure its stroke on"
                             % (character, donor.reader.file.name))
        candidates.append((donor, name, scale, contours, stroke))
    if not candidates:
        raise SystemExit("no donor face has U+%04X" % character)
    lighter = [c for c in candidates if c[4] <= weight]
    if lighter:
        return max(lighter, key=lambda c: c[4])
    return min(candidates, key=lambda c: c[4])


def add_glyph(font, donors, character):
    """Adds the character, returns the donor it came from."""
    units = font["head"].unitsPerEm
    weight = hyphen_thickness(font)
    donor, source_name, scale, contours, stroke = choose_donor(donors, character, units, weight)

    # Every stroke grows by twice the amount, the counters' strokes included.
    amount = (weight - stroke) / 2
    glyf = font["glyf"]
    glyph = make_glyph(embolden(contours, amount))

    # Keep the donor's left side bearing, centre the ink on the hyphen.
    bounds = BoundsPen(None)
    glyph.draw(bounds, glyf)
    _, gy0, _, gy1 = bounds.bounds
    _, hy0, _, hy1 = glyph_bounds(font, font.getBestCmap()[HYPHEN])
    glyph.coordinates.translate((amount, (hy0 + hy1) / 2 - (gy0 + gy1) / 2))
    glyph.coordinates.toInt()

    name = "uni%04X" % character
    order = font.getGlyphOrder()
    if name in order:
        raise SystemExit("%s already has a glyph named %s" % (font.reader.file.name, name))

    font.setGlyphOrder(order + [name])
    glyf.glyphOrder = font.getGlyphOrder()
    glyf[name] = glyph
    glyph.recalcBounds(glyf)

    advance = round(donor["hmtx"][source_name][0] * scale + 2 * amount)
    font["hmtx"][name] = (advance, glyph.xMin if glyph.numberOfContours else 0)

    for table in font["cmap"].tables:
        if table.isUnicode() and table.format in (4, 12):
            table.cmap[character] = name

    os2 = font["OS/2"]
    os2.usLastCharIndex = max(os2.usLastCharIndex, min(character, 0xFFFF))
    return donor


def set_licence(font, sources):
    """sources: (character, donor) of each added glyph. The face's own
    copyright notice stays and is followed by each donor's."""
    names = font["name"]
    credits = []
    for donor in dict.fromkeys(d for _, d in sources):
        characters = ", ".join("U+%04X" % c for c, d in sources if d is donor)
        credits.append("%s from %s: %s" % (characters, donor["name"].getDebugName(1),
                                           donor["name"].getDebugName(0)))

    for record in names.names:
        if record.nameID == 0:
            record.string = " ".join([record.toUnicode()] + credits)

    for record in list(names.names):
        if record.nameID in (13, 14):
            names.removeNames(nameID=record.nameID)
    names.setName("Aileron by Sora Sagano, CC0 1.0. " + " ".join(credits)
                  + " This Font Software is licensed under the SIL Open Font License, Version 1.1.",
                  13, 3, 1, 0x409)
    names.setName(LICENCE_URL, 14, 3, 1, 0x409)


def main(argv):
    if len(argv) < 4:
        raise SystemExit(__doc__)

    source, target, donors = argv[1], argv[2], argv[3:]
    font = TTFont(source, recalcTimestamp=False)
    donor_fonts = [TTFont(path) for path in donors]

    cmap = font.getBestCmap()
    sources = [(c, add_glyph(font, donor_fonts, c)) for c in MISSING if c not in cmap]

    if sources:
        set_licence(font, sources)

    font.save(target)


if __name__ == "__main__":
    main(sys.argv)

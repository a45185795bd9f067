#!/usr/bin/env python3
"""Completes an Aileron face with the characters the editor draws in it.

Aileron has no U+221E INFINITY, which the editor shows for minus infinity
decibels ("-\u221e" on the meter scale and in the gain fields). JUCE does no
glyph fallback for typefaces loaded from memory, so the character would show
as the face's empty box. This script copies the glyph from the Quicksand face
whose stroke (measured on the hyphen) is nearest the Aileron face's, scales
it to Aileron's units per em and centres it on Aileron's hyphen, so "-\u221e"
sits on one line.

    add-missing-glyphs.py IN.otf OUT.otf DONOR.ttf [DONOR.ttf ...]

The output depends only on the inputs (no time stamps): the build runs it
and gets the same bytes every time. Aileron is CC0; the copied glyph is
Quicksand's under the SIL Open Font License 1.1 (OFL-Quicksand.txt), so the
completed face is distributed under that licence, as its name table says.
"""

import sys

from fontTools.pens.boundsPen import BoundsPen
from fontTools.pens.transformPen import TransformPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont

# Characters the editor draws that Aileron lacks.
MISSING = [0x221E]

HYPHEN = 0x2D

LICENCE_NOTE = ("Aileron by Sora Sagano, CC0 1.0. U+221E taken from Quicksand, "
                "Copyright 2011 The Quicksand Project Authors. This Font Software "
                "is licensed under the SIL Open Font License, Version 1.1.")
LICENCE_URL = "https://openfontlicense.org"


def glyph_bounds(font, name):
    pen = BoundsPen(font.getGlyphSet())
    font.getGlyphSet()[name].draw(pen)
    return pen.bounds


def hyphen_bounds(font):
    return glyph_bounds(font, font.getBestCmap()[HYPHEN])


def stroke_in_units(font, units_per_em):
    _, y0, _, y1 = hyphen_bounds(font)
    return (y1 - y0) * units_per_em / font["head"].unitsPerEm


def add_glyph(font, donor, character):
    units = font["head"].unitsPerEm
    scale = units / donor["head"].unitsPerEm
    source_name = donor.getBestCmap()[character]

    _, hy0, _, hy1 = hyphen_bounds(font)
    _, gy0, _, gy1 = glyph_bounds(donor, source_name)
    shift_y = (hy0 + hy1) / 2 - scale * (gy0 + gy1) / 2

    pen = TTGlyphPen(None)
    donor.getGlyphSet()[source_name].draw(TransformPen(pen, (scale, 0, 0, scale, 0, shift_y)))
    glyph = pen.glyph()

    name = "uni%04X" % character
    order = font.getGlyphOrder()
    if name in order:
        raise SystemExit("%s already has a glyph named %s" % (font.reader.file.name, name))

    font.setGlyphOrder(order + [name])
    glyf = font["glyf"]
    glyf.glyphOrder = font.getGlyphOrder()
    glyf[name] = glyph
    glyph.recalcBounds(glyf)

    advance = round(donor["hmtx"][source_name][0] * scale)
    font["hmtx"][name] = (advance, glyph.xMin if glyph.numberOfContours else 0)

    for table in font["cmap"].tables:
        if table.isUnicode() and table.format in (4, 12):
            table.cmap[character] = name

    os2 = font["OS/2"]
    os2.usLastCharIndex = max(os2.usLastCharIndex, min(character, 0xFFFF))


def set_licence(font):
    names = font["name"]
    for record in list(names.names):
        if record.nameID in (13, 14):
            names.removeNames(nameID=record.nameID)
    names.setName(LICENCE_NOTE, 13, 3, 1, 0x409)
    names.setName(LICENCE_URL, 14, 3, 1, 0x409)


def main(argv):
    if len(argv) < 4:
        raise SystemExit(__doc__)

    source, target, donors = argv[1], argv[2], argv[3:]
    font = TTFont(source, recalcTimestamp=False)
    donor_fonts = [TTFont(path) for path in donors]

    units = font["head"].unitsPerEm
    stroke = stroke_in_units(font, units)
    cmap = font.getBestCmap()
    added = False

    for character in MISSING:
        if character in cmap:
            continue

        donor = min((d for d in donor_fonts if character in d.getBestCmap()),
                    key=lambda d: abs(stroke_in_units(d, units) - stroke), default=None)
        if donor is None:
            raise SystemExit("no donor face has U+%04X" % character)

        add_glyph(font, donor, character)
        added = True

    if added:
        set_licence(font)

    font.save(target)


if __name__ == "__main__":
    main(sys.argv)

#!/usr/bin/env python3
"""The result page's own copy of a Japanese face, made at build time.

    page_font.py SOURCE FACE FAMILY OUTPUT

SOURCE is a font file or collection holding the face named FACE (Debian's Noto Sans CJK JP);
OUTPUT is that face under the family name FAMILY, with the characters of Japanese text only and
one character per glyph.

Why: Qt's PDF writer maps each glyph it embeds back to text by asking the font which characters
draw it, and takes the lowest. The face draws 力 and the Kangxi radical ⼒ (U+2F12) with one
glyph, the ideographic space with the em space's, ・ with U+2027's; so the page's 電力 read
back as 電⼒. Here each glyph keeps only the character text writes: the one of Japanese or
Western Windows text (cp932, cp1252) where there is one, else the lowest. The glyphs, their
metrics and the layout tables are the face's own, so the page looks exactly as it did.

The subsetting is hb-subset's (a second); fontTools only reads and writes the cmap and the
names, never compiling the large CFF table again (a minute).
"""

import os
import subprocess
import sys
import tempfile

from fontTools.ttLib import TTCollection, TTFont

# Kept beside cp932's and cp1252's characters: what else the program's texts may hold.
EXTRA_BLOCKS = [
    (0x00A0, 0x00FF),  # Latin-1
    (0x0370, 0x03FF),  # Greek: μ, Ω
    (0x2000, 0x206F),  # general punctuation
    (0x2100, 0x214F),  # letterlike symbols
    (0x2190, 0x21FF),  # arrows
    (0x2200, 0x22FF),  # mathematical operators
]
TAB = 0x09
EN_SPACE = 0x2002
NAMES_REPLACED = {1, 2, 3, 4, 6, 16, 17, 21, 22}


def windows_characters():
    """The characters of Japanese and of Western Windows text: cp932's and cp1252's."""
    chars = set(range(0x20, 0x7F))
    for byte in range(0x80, 0x100):
        chars.update(map(ord, bytes([byte]).decode("cp1252", errors="ignore")))
        chars.update(map(ord, bytes([byte]).decode("cp932", errors="ignore")))
    for lead in (*range(0x81, 0xA0), *range(0xE0, 0xFD)):
        for trail in range(0x40, 0xFD):
            try:
                chars.update(map(ord, bytes([lead, trail]).decode("cp932")))
            except UnicodeDecodeError:
                pass
    # cp932's user-defined area decodes to private use characters, which no face has.
    return {c for c in chars if not 0xE000 <= c <= 0xF8FF}


def faces(path):
    with open(path, "rb") as f:
        if f.read(4) == b"ttcf":
            return TTCollection(path, lazy=True).fonts
    return [TTFont(path, lazy=True)]


def index_glyphs(font):
    """Names the glyphs by their index, so that the cmap is read without the outlines."""
    font.setGlyphOrder([str(i) for i in range(font["maxp"].numGlyphs)])


def kept_characters(face):
    index_glyphs(face)
    cmap = face["cmap"].getBestCmap()
    windows = windows_characters()
    wanted = set(windows)
    for first, last in EXTRA_BLOCKS:
        wanted.update(range(first, last + 1))
    by_glyph = {}
    for c in sorted(wanted & cmap.keys()):
        by_glyph.setdefault(cmap[c], []).append(c)
    return sorted(min(chars, key=lambda c: (c not in windows, c)) for chars in by_glyph.values())


def finish(path, family, output):
    """Renames the subset and gives the tab a glyph of its own."""
    font = TTFont(path, lazy=True, recalcBBoxes=False, recalcTimestamp=False)
    index_glyphs(font)
    # Qt draws a tab the face lacks with the space's glyph, which the PDF then reads back as
    # a tab: the tab takes the en space's blank glyph instead, and the en space is left to
    # the faces after this one.
    for table in font["cmap"].tables:
        if table.isUnicode() and EN_SPACE in table.cmap:
            table.cmap[TAB] = table.cmap.pop(EN_SPACE)

    name = font["name"]
    style = name.getName(2, 3, 1, 0x409).toUnicode()
    version = name.getName(5, 3, 1, 0x409).toUnicode()
    postscript = family.replace(" ", "") + "-" + style.replace(" ", "")
    name.names = [n for n in name.names if n.nameID not in NAMES_REPLACED]
    for name_id, text in (
        (1, family),
        (2, style),
        (3, postscript + ";" + version),
        (4, family if style == "Regular" else family + " " + style),
        (6, postscript),
    ):
        name.setName(text, name_id, 3, 1, 0x409)
    font.save(output)
    assert not font.isLoaded("CFF "), "the outlines were compiled again"


def check_one_character_per_glyph(path):
    font = TTFont(path, lazy=True)
    index_glyphs(font)
    seen = {}
    for c, glyph in sorted(font["cmap"].getBestCmap().items()):
        if c <= 0xFFFF and glyph in seen:
            sys.exit(f"U+{seen[glyph]:04X} and U+{c:04X} share a glyph in {path}")
        seen[glyph] = c


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__.split("\n\n")[1])
    source, face_name, family, output = sys.argv[1:]
    found = [(i, f) for i, f in enumerate(faces(source)) if f["name"].getDebugName(1) == face_name]
    if not found:
        sys.exit(f"no face '{face_name}' in {source}")
    index, face = found[0]
    chars = kept_characters(face)

    with tempfile.TemporaryDirectory() as work:
        unicodes = os.path.join(work, "unicodes.txt")
        subset = os.path.join(work, "subset.otf")
        with open(unicodes, "w") as f:
            f.write(",".join(f"{c:X}" for c in chars))
        # Every layout feature and name stays, and the OS/2 ranges, which tell the font
        # database which writing systems the face has; all but 'locl', whose Latin, Greek and
        # Cyrillic forms put digits without a character of their own into text of those
        # scripts ("5Ω", "12.4 V"), so that the PDF read them back as nothing. The forms left
        # are the ones Japanese text draws, of the same widths.
        subprocess.run(
            [os.environ.get("HB_SUBSET", "hb-subset"), f"--font-file={source}",
             f"--face-index={index}", f"--unicodes-file={unicodes}", "--layout-features=*",
             "--layout-features-=locl", "--name-IDs=*", "--name-languages=*", "--notdef-outline",
             "--no-prune-unicode-ranges", f"--output-file={subset}"],
            check=True)
        finish(subset, family, output + ".tmp")
    check_one_character_per_glyph(output + ".tmp")
    os.replace(output + ".tmp", output)


if __name__ == "__main__":
    main()

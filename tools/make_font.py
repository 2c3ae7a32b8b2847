#!/usr/bin/python3
"""Writes the game's shipped bitmap font: one page image of white glyphs on
alpha (PNG, power-of-two sides) and the font in the "info" text form the
engine reads (Font::read_info_form), from DejaVu Sans of Debian's
fonts-dejavu-core, with Pillow of Debian's python3-pil.

Glyphs are rendered hinted, so each advance is a whole pixel; the kerning
comes from the typeface's own kerning, shaped without hinting and rounded to
whole pixels (pairs that round to 0 are left out).

Run from the repository when the font changes (Debian's python3, which has
python3-pil):
    /usr/bin/python3 tools/make_font.py
"""
import argparse
import pathlib

from PIL import Image, ImageDraw, ImageFont, features

ROOT = pathlib.Path(__file__).resolve().parent.parent
TYPEFACE = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
# The typeface's licence asks for its notices to travel with copies.
NOTICE = "/usr/share/doc/fonts-dejavu-core/copyright"
FACE = "DejaVu Sans"
SIZE = 20
OUT_DIR = ROOT / "resources" / "files_mac" / "data" / "fonts"
NAME = "sans20"
PAGE_WIDTH = 256
# Blank pixels around each glyph on the page, so that filtering never
# reaches a neighbour.
GAP = 1


def codes():
    """Printable ASCII, then the letters of Latin-1 (without the multiplication
    and division signs)."""
    ascii_codes = list(range(0x20, 0x7F))
    latin1 = [c for c in range(0xC0, 0x100) if c not in (0xD7, 0xF7)]
    return ascii_codes + latin1


def power_of_two(n):
    p = 1
    while p < n:
        p *= 2
    return p


def render(font, code, line_height):
    """The glyph's coverage cropped to its ink, with its offsets from the pen
    at the top of the line; None for a glyph without ink."""
    ch = chr(code)
    advance = int(round(font.getlength(ch)))
    margin = SIZE
    scratch = Image.new("L", (advance + 2 * margin, line_height + 2 * margin), 0)
    ImageDraw.Draw(scratch).text((margin, margin), ch, font=font, fill=255)
    ink = scratch.getbbox()
    glyph = {"id": code, "xadvance": advance, "left": 0, "top": 0, "width": 0, "height": 0, "image": None}
    if ink:
        left, top, right, bottom = ink
        glyph.update(left=left - margin, top=top - margin, width=right - left, height=bottom - top,
                     image=scratch.crop(ink))
    return glyph


def place(glyphs):
    """Shelf packing in code order; returns the page height."""
    x, y, shelf = GAP, GAP, 0
    for g in glyphs:
        if g["width"] == 0:
            g["x"], g["y"] = 0, 0
            continue
        if x + g["width"] + GAP > PAGE_WIDTH:
            x, y, shelf = GAP, y + shelf + GAP, 0
        g["x"], g["y"] = x, y
        x += g["width"] + GAP
        shelf = max(shelf, g["height"])
    return power_of_two(y + shelf + GAP)


def kerning(shaper, code_list):
    def length(text):
        return shaper.getlength(text, features=["kern", "-liga"])

    single = {c: length(chr(c)) for c in code_list}
    pairs = []
    for first in code_list:
        for second in code_list:
            amount = round(length(chr(first) + chr(second)) - single[first] - single[second])
            if amount:
                pairs.append((first, second, amount))
    return pairs


def info_text(glyphs, pairs, line_height, base, page_height, page_name):
    # The token positions are what the reader counts on: keep every key.
    lines = [
        'info face="%s" size=%d bold=0 italic=0 charset="" unicode=1 stretchH=100 smooth=1 aa=1 '
        "padding=0,0,0,0 spacing=0,0 outline=0" % (FACE, SIZE),
        "common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=1 packed=0 alphaChnl=1 redChnl=0 "
        "greenChnl=0 blueChnl=0" % (line_height, base, PAGE_WIDTH, page_height),
        'page id=0 file="%s"' % page_name,
        "chars count=%d" % len(glyphs),
    ]
    for g in glyphs:
        lines.append(
            "char id=%d x=%d y=%d width=%d height=%d xoffset=%d yoffset=%d xadvance=%d page=0 chnl=15"
            % (g["id"], g["x"], g["y"], g["width"], g["height"], g["left"], g["top"], g["xadvance"])
        )
    lines.append("kernings count=%d" % len(pairs))
    for first, second, amount in pairs:
        lines.append("kerning first=%d second=%d amount=%d" % (first, second, amount))
    return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", type=pathlib.Path, default=OUT_DIR, help="folder of the two files")
    args = parser.parse_args()

    if not features.check("raqm"):
        raise SystemExit("Pillow without raqm: the kerning needs libraqm0")
    font = ImageFont.truetype(TYPEFACE, SIZE, layout_engine=ImageFont.Layout.BASIC)
    shaper = ImageFont.truetype(TYPEFACE, SIZE, layout_engine=ImageFont.Layout.RAQM)
    ascent, descent = font.getmetrics()

    code_list = codes()
    glyphs = [render(font, c, ascent + descent) for c in code_list]
    page_height = place(glyphs)
    if page_height > PAGE_WIDTH:
        raise SystemExit("the glyphs need a page of %d rows: make the size smaller" % page_height)

    # White everywhere, the coverage as alpha.
    coverage = Image.new("L", (PAGE_WIDTH, page_height), 0)
    for g in glyphs:
        if g["image"]:
            coverage.paste(g["image"], (g["x"], g["y"]))
    page = Image.new("RGBA", coverage.size, (255, 255, 255, 0))
    page.putalpha(coverage)

    args.out.mkdir(parents=True, exist_ok=True)
    page_name = NAME + "_0.png"
    page.save(args.out / page_name, optimize=True)
    text = info_text(glyphs, kerning(shaper, code_list), ascent + descent, ascent, page_height, page_name)
    (args.out / (NAME + ".fnt")).write_text(text, encoding="ascii")
    (args.out / "dejavu-copyright.txt").write_bytes(pathlib.Path(NOTICE).read_bytes())


if __name__ == "__main__":
    main()

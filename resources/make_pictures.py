"""Turns the text pixel maps in pictures/ into 16-colour .bmp and .ico files for the resource script.

    make_pictures.py bitmap MAP OUT.bmp      a colour map as a 4-bit bitmap
    make_pictures.py icon   MAP OUT.ico      a 32 x 32 colour map as a 16-colour icon
    make_pictures.py led    MAP OUT0.bmp ... OUT9.bmp OUTCOLON.bmp OUTDASH.bmp
                                             the twelve LED pictures drawn from the segment map

A map file: the first line says what it holds; then one "legend" line per letter; then a line "pixels"
followed by one line per pixel row, top row first (blanks inside a row are ignored, so a row may be spaced
out for reading). A colour legend gives the letter's red, green and blue and a name ("legend B 0 0 255
blue"); in an icon map a letter may instead be "transparent". The segment map's legend names the segments.
"""
import os
import struct
import sys

# The 16 colours every 4-bit picture is stored with, in the order Windows uses for its 16-colour palette.
STANDARD_PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK = 0
DARK_RED = 1
RED = 9
TRANSPARENT = None

ICON_SIZE = 32

# The LED pictures: 13 x 23 pixels; the segments lit for the digits 0 to 9; the dotted pattern of an unlit
# segment (dark red where column + row has this parity, 0 even, 1 odd); the colon's two dots (column, row); the
# dash, which lights the middle segment only.
LED_WIDTH, LED_HEIGHT = 13, 23
LIT_SEGMENTS = ["123456", "23", "12457", "12347", "2367", "13467", "134567", "123", "1234567", "123467"]
UNLIT_DOT_PARITY = {"1": 0, "4": 0, "7": 0, "2": 1, "3": 1, "5": 1, "6": 1}
DASH_SEGMENTS = "7"
COLON_DOT_ROWS = [(5, [6]), (6, [5, 6, 7]), (7, [5, 6, 7]), (8, [6]),
                  (14, [6]), (15, [5, 6, 7]), (16, [5, 6, 7]), (17, [6])]


class MapError(Exception):
    pass


def read_map(path):
    """Returns (legend, rows): legend maps each letter to the rest of its legend line, rows are strings."""
    with open(path, encoding="ascii") as handle:
        lines = handle.read().splitlines()
    legend, rows, in_pixels = {}, [], False
    for number, line in enumerate(lines[1:], start=2):
        if in_pixels:
            row = "".join(line.split())
            if row:
                rows.append(row)
        elif line.startswith("legend "):
            parts = line.split(None, 2)
            if len(parts) < 3 or len(parts[1]) != 1:
                raise MapError(f"{path}:{number}: a legend line is 'legend <letter> <meaning>'")
            if parts[1] in legend:
                raise MapError(f"{path}:{number}: letter {parts[1]!r} has two legend lines")
            legend[parts[1]] = parts[2]
        elif line.strip() == "pixels":
            in_pixels = True
        elif line.strip():
            raise MapError(f"{path}:{number}: expected a legend line or 'pixels'")
    if not rows:
        raise MapError(f"{path}: no pixel rows")
    width = len(rows[0])
    for number, row in enumerate(rows):
        if len(row) != width:
            raise MapError(f"{path}: row {number} has {len(row)} pixels, row 0 has {width}")
        unknown = set(row) - set(legend)
        if unknown:
            raise MapError(f"{path}: row {number} uses letters without a legend: {''.join(sorted(unknown))}")
    return legend, rows


def palette_index(path, letter, meaning, allow_transparent):
    """The palette index a colour legend names, or TRANSPARENT."""
    words = meaning.split()
    if words and words[0] == "transparent":
        if not allow_transparent:
            raise MapError(f"{path}: letter {letter!r}: only an icon has transparent pixels")
        return TRANSPARENT
    try:
        colour = tuple(int(word) for word in words[:3])
    except ValueError:
        colour = ()
    if len(colour) != 3:
        raise MapError(f"{path}: letter {letter!r}: a colour legend is 'legend <letter> <red> <green> <blue> <name>'")
    if colour not in STANDARD_PALETTE:
        raise MapError(f"{path}: letter {letter!r}: {colour} is not one of the 16 standard colours")
    return STANDARD_PALETTE.index(colour)


def colour_map(path, allow_transparent=False):
    """The map's pixels as rows of palette indices (TRANSPARENT where the icon shows through)."""
    legend, rows = read_map(path)
    indices = {letter: palette_index(path, letter, meaning, allow_transparent) for letter, meaning in legend.items()}
    return [[indices[letter] for letter in row] for row in rows]


def led_pictures(path):
    """The twelve LED pictures (0 to 9, the colon, then the dash) as rows of palette indices."""
    legend, rows = read_map(path)
    if len(rows) != LED_HEIGHT or len(rows[0]) != LED_WIDTH:
        raise MapError(f"{path}: the segment map must be {LED_WIDTH} x {LED_HEIGHT}")
    if set(legend) - set(".1234567"):
        raise MapError(f"{path}: the segment map holds only '.' and the segments 1 to 7")

    def draw(lit):
        picture = []
        for y, row in enumerate(rows):
            line = []
            for x, segment in enumerate(row):
                if segment == ".":
                    line.append(BLACK)
                elif segment in lit:
                    line.append(RED)
                else:
                    line.append(DARK_RED if (x + y) % 2 == UNLIT_DOT_PARITY[segment] else BLACK)
            picture.append(line)
        return picture

    pictures = [draw(lit) for lit in LIT_SEGMENTS]
    colon = draw("")
    for y, columns in COLON_DOT_ROWS:
        for x in columns:
            colon[y][x] = RED
    pictures.append(colon)
    pictures.append(draw(DASH_SEGMENTS))
    return pictures


def packed_rows_bottom_up(pixels):
    """4-bit pixel rows, bottom row first, each padded to a multiple of 4 bytes."""
    data = bytearray()
    for row in reversed(pixels):
        values = [BLACK if value is TRANSPARENT else value for value in row]
        if len(values) % 2:
            values.append(0)
        packed = bytes((values[i] << 4) | values[i + 1] for i in range(0, len(values), 2))
        data += packed + bytes(-len(packed) % 4)
    return bytes(data)


def mask_rows_bottom_up(pixels):
    """The icon's AND mask: 1 bit per pixel, set where transparent, rows padded to 4 bytes."""
    data = bytearray()
    for row in reversed(pixels):
        bits = 0
        for value in row:
            bits = (bits << 1) | (value is TRANSPARENT)
        width_bytes = (len(row) + 31) // 32 * 4
        data += (bits << (width_bytes * 8 - len(row))).to_bytes(width_bytes, "big")
    return bytes(data)


def info_header(width, height, image_size):
    palette_entries = 16
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0, image_size, 0, 0, palette_entries, 0)


def palette_bytes():
    return b"".join(struct.pack("<BBBB", blue, green, red, 0) for red, green, blue in STANDARD_PALETTE)


def bitmap_file(pixels):
    width, height = len(pixels[0]), len(pixels)
    bits = packed_rows_bottom_up(pixels)
    header_size = 14 + 40 + 16 * 4
    file_header = struct.pack("<2sIHHI", b"BM", header_size + len(bits), 0, 0, header_size)
    return file_header + info_header(width, height, len(bits)) + palette_bytes() + bits


def icon_file(pixels):
    """A one-image .ico: directory, directory entry, then the image (header with doubled height, palette,
    XOR bits, AND mask)."""
    width, height = len(pixels[0]), len(pixels)
    bits = packed_rows_bottom_up(pixels)
    mask = mask_rows_bottom_up(pixels)
    image = info_header(width, height * 2, len(bits) + len(mask)) + palette_bytes() + bits + mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", width, height, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


def write(path, data):
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path, "wb") as handle:
        handle.write(data)


def main(argv):
    usage = "usage: make_pictures.py bitmap MAP OUT.bmp | icon MAP OUT.ico | led MAP OUT0..OUT9 OUTCOLON OUTDASH"
    if len(argv) < 4:
        raise MapError(usage)
    kind, map_path, outputs = argv[1], argv[2], argv[3:]
    if kind == "bitmap" and len(outputs) == 1:
        write(outputs[0], bitmap_file(colour_map(map_path)))
    elif kind == "icon" and len(outputs) == 1:
        pixels = colour_map(map_path, allow_transparent=True)
        if len(pixels) != ICON_SIZE or len(pixels[0]) != ICON_SIZE:
            raise MapError(f"{map_path}: an icon map must be {ICON_SIZE} x {ICON_SIZE}")
        write(outputs[0], icon_file(pixels))
    elif kind == "led" and len(outputs) == 12:
        for output, pixels in zip(outputs, led_pictures(map_path)):
            write(output, bitmap_file(pixels))
    else:
        raise MapError(usage)


if __name__ == "__main__":
    try:
        main(sys.argv)
    except (MapError, OSError) as error:
        sys.exit(f"make_pictures: {error}")

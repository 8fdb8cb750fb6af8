#!/usr/bin/env python3
"""Turns a 24- or 32-bit TrueColor XWD picture (an X screen, as Xvfb -fbdir keeps it) into a PNG; standard library
only."""
import os
import struct
import sys

# The import leaves no __pycache__ in the clone, whatever PYTHONDONTWRITEBYTECODE says.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bmp_to_png import write_png  # noqa: E402

HEADER_FIELDS = 25  # the CARD32 fields of XWDFileHeader
XWD_VERSION = 7
TRUE_COLOR = 4


def shift_of(mask):
    return (mask & -mask).bit_length() - 1


def read_xwd(path):
    data = open(path, "rb").read()
    # The header is written most significant byte first; some writers use the machine's order instead.
    order = ">" if struct.unpack_from(">I", data, 4)[0] == XWD_VERSION else "<"
    header = struct.unpack_from(order + "%dI" % HEADER_FIELDS, data, 0)
    (header_size, version, _, _, width, height, _, byte_order, _, _, _, bits_per_pixel, bytes_per_line,
     visual_class, red_mask, green_mask, blue_mask, _, _, ncolors) = header[:20]
    if version != XWD_VERSION or visual_class != TRUE_COLOR or bits_per_pixel not in (24, 32):
        raise ValueError(f"{path}: only TrueColor XWD pictures of 24 or 32 bits a pixel are read")
    pixel_size = bits_per_pixel // 8
    endian = "little" if byte_order == 0 else "big"
    offset = header_size + ncolors * 12  # each colour map entry is 12 bytes
    masks = [(m, shift_of(m)) for m in (red_mask, green_mask, blue_mask)]
    rows = []
    for y in range(height):
        start = offset + y * bytes_per_line
        line = data[start:start + width * pixel_size]
        row = bytearray()
        for x in range(0, len(line), pixel_size):
            pixel = int.from_bytes(line[x:x + pixel_size], endian)
            row.extend((pixel & mask) >> shift for mask, shift in masks)
        rows.append(bytes(row))
    return width, height, rows


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: xwd_to_png.py in.xwd out.png")
    width, height, rows = read_xwd(sys.argv[1])
    write_png(sys.argv[2], width, height, rows)


if __name__ == "__main__":
    main()

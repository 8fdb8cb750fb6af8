#!/usr/bin/env python3
"""Turns an uncompressed 24-bit BMP into a PNG, optionally enlarged by a whole factor; standard library only."""
import struct
import sys
import zlib


def read_bmp(path):
    data = open(path, "rb").read()
    if data[:2] != b"BM":
        raise ValueError(f"{path}: not a BMP file")
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height, _, bits, compression = struct.unpack_from("<iiHHI", data, 18)
    if bits != 24 or compression != 0:
        raise ValueError(f"{path}: only uncompressed 24-bit BMP files are read")
    stride = (width * 3 + 3) & ~3
    rows = []
    for row in range(abs(height)):
        source = row if height < 0 else abs(height) - 1 - row  # a positive height stores rows bottom-up
        line = data[offset + source * stride: offset + source * stride + width * 3]
        rows.append(bytes(b for i in range(0, len(line), 3) for b in (line[i + 2], line[i + 1], line[i])))
    return width, abs(height), rows


def enlarge(width, height, rows, factor):
    wide = [bytes(b for i in range(0, len(r), 3) for _ in range(factor) for b in r[i:i + 3]) for r in rows]
    return width * factor, height * factor, [r for r in wide for _ in range(factor)]


def write_png(path, width, height, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + r for r in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
                  chunk(b"IEND", b""))


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit("usage: bmp_to_png.py in.bmp out.png [factor]")
    width, height, rows = read_bmp(sys.argv[1])
    if len(sys.argv) == 4:
        width, height, rows = enlarge(width, height, rows, int(sys.argv[3]))
    write_png(sys.argv[2], width, height, rows)


if __name__ == "__main__":
    main()

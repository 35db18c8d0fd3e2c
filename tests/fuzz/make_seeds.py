#!/usr/bin/env python3
"""Writes the fuzz seed corpora: a few tiny, valid files per target.

Files named ok-* must be accepted by the code they feed (the replay test checks
that); the rest are odd but interesting starting points. Run it again after a
change here and commit the output:  tests/fuzz/make_seeds.py tests/fuzz/seeds
"""
import os
import struct
import sys
import zlib


# ---- lists ---------------------------------------------------------------------------------

LISTS = {
    "two-lines": b"a\r\nb",
    "trailing-break": b"a\r\nb\r\n",
    "empty-lines": b"\r\n\r\na\r\n\r\n",
    "lone-cr-lf": b"a\rb\nc\r\r\n",
    # 0x81 swallows the CR, so this is one entry
    "cr-inside-character": bytes([0x41, 0x81, 0x0D, 0x0A, 0x42]),
    "chinese": "一等奖\r\n二等奖\r\n三等奖".encode("gb18030"),
    "four-byte-forms": "\U0001F600\r\n\u00e9".encode("gb18030"),
    "lead-byte-at-end": b"ab\r\n\x81",
}


# ---- WAV -----------------------------------------------------------------------------------

def chunk(cid, body, claimed=None):
    size = len(body) if claimed is None else claimed
    pad = b"\0" if len(body) % 2 else b""
    return cid + struct.pack("<I", size) + body + pad


def riff(*chunks):
    body = b"WAVE" + b"".join(chunks)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def fmt(tag, channels, rate, bits):
    block = channels * bits // 8
    return struct.pack("<HHIIHH", tag, channels, rate, rate * block, block, bits)


def fmt_extensible(real_tag, channels, rate, bits):
    guid_tail = b"\x00\x00\x00\x00\x10\x00\x80\x00\x00\xaa\x00\x38\x9b\x71"
    return (fmt(0xFFFE, channels, rate, bits) + struct.pack("<HHI", 22, bits, 3) +
            struct.pack("<H", real_tag) + guid_tail)


def samples(n, width):
    return bytes((i * 37) & 0xFF for i in range(n * width))


WAVS = {
    "ok-s16-stereo.wav": riff(chunk(b"fmt ", fmt(1, 2, 24000, 16)), chunk(b"data", samples(8, 4))),
    "ok-u8-mono.wav": riff(chunk(b"fmt ", fmt(1, 1, 8000, 8)), chunk(b"data", samples(7, 1))),
    "ok-f32.wav": riff(chunk(b"fmt ", fmt(3, 1, 48000, 32)), chunk(b"data", samples(4, 4))),
    "ok-extensible-s24.wav": riff(chunk(b"fmt ", fmt_extensible(1, 2, 44100, 24)),
                                  chunk(b"data", samples(3, 6))),
    "ok-list-first.wav": riff(chunk(b"LIST", b"INFOISFT\x04\0\0\0egg\0"),
                              chunk(b"fmt ", fmt(1, 2, 24000, 16)), chunk(b"data", samples(2, 4))),
    "ok-data-first.wav": riff(chunk(b"data", samples(2, 4)), chunk(b"fmt ", fmt(1, 2, 22050, 16))),
    "ok-partial-frame.wav": riff(chunk(b"fmt ", fmt(1, 2, 24000, 16)),
                                 chunk(b"data", samples(2, 4) + b"\1\2")),
    "bad-data-past-end.wav": riff(chunk(b"fmt ", fmt(1, 2, 24000, 16)),
                                  chunk(b"data", samples(2, 4), claimed=0xFFFFFFF8)),
}


# ---- PNG -----------------------------------------------------------------------------------

def png_chunk(ctype, body):
    return (struct.pack(">I", len(body)) + ctype + body +
            struct.pack(">I", zlib.crc32(ctype + body) & 0xFFFFFFFF))


def png(width, height, depth, colour, rows, interlace=0, extra=()):
    ihdr = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, interlace)
    raw = b"".join(b"\0" + r for r in rows)
    out = b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr)
    for ctype, body in extra:
        out += png_chunk(ctype, body)
    return out + png_chunk(b"IDAT", zlib.compress(raw, 9)) + png_chunk(b"IEND", b"")


def rows(width, height, bytes_per_pixel):
    return [bytes((x * 50 + y * 90 + c * 30) & 0xFF for x in range(width)
                  for c in range(bytes_per_pixel)) for y in range(height)]


def adam7_rows(width, height, bytes_per_pixel):
    # Adam7's seven reduced images, each row with its own filter byte.
    passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2),
              (0, 1, 1, 2)]
    out = []
    for x0, y0, dx, dy in passes:
        w = len(range(x0, width, dx))
        for _ in range(y0, height, dy):
            if w:
                out.append(bytes((i * 77) & 0xFF for i in range(w * bytes_per_pixel)))
    return out


PNGS = {
    "ok-rgb.png": png(3, 2, 8, 2, rows(3, 2, 3)),
    "ok-rgba.png": png(2, 2, 8, 6, rows(2, 2, 4)),
    "ok-grey.png": png(4, 1, 8, 0, rows(4, 1, 1)),
    "ok-grey-alpha-16.png": png(2, 2, 16, 4, rows(2, 2, 4)),
    "ok-palette-trns.png": png(4, 2, 2, 3, [b"\x1b", b"\xe4"],
                               extra=[(b"PLTE", bytes(range(12))), (b"tRNS", b"\x00\x80")]),
    "ok-grey-1bit.png": png(9, 2, 1, 0, [b"\xaa\x80", b"\x55\x00"]),
    "ok-interlaced.png": b"\x89PNG\r\n\x1a\n" + png_chunk(
        b"IHDR", struct.pack(">IIBBBBB", 9, 9, 8, 2, 0, 0, 1)) + png_chunk(
        b"IDAT", zlib.compress(b"".join(b"\0" + r for r in adam7_rows(9, 9, 3)))) + png_chunk(
        b"IEND", b""),
    "ok-gamma-chunks.png": png(1, 1, 8, 2, [b"\x10\x20\x30"],
                               extra=[(b"gAMA", struct.pack(">I", 45455)), (b"sRGB", b"\0")]),
}


# ---- GIF -----------------------------------------------------------------------------------

def lzw(indices, min_size):
    """The GIF variant of LZW, packed into sub-blocks."""
    clear, end = 1 << min_size, (1 << min_size) + 1
    table = {bytes([i]): i for i in range(clear)}
    next_code, width = end + 1, min_size + 1
    codes = [(clear, width)]
    current = b""
    for i in indices:
        candidate = current + bytes([i])
        if candidate in table:
            current = candidate
            continue
        codes.append((table[current], width))
        if next_code < 4096:
            table[candidate] = next_code
            next_code += 1
            if next_code > (1 << width) and width < 12:
                width += 1
        else:
            codes.append((clear, width))
            table = {bytes([k]): k for k in range(clear)}
            next_code, width = end + 1, min_size + 1
        current = bytes([i])
    if current:
        codes.append((table[current], width))
    codes.append((end, width))
    bits = nbits = 0
    data = bytearray()
    for code, w in codes:
        bits |= code << nbits
        nbits += w
        while nbits >= 8:
            data.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8
    if nbits:
        data.append(bits & 0xFF)
    blocks = b"".join(bytes([len(data[i:i + 255])]) + data[i:i + 255]
                      for i in range(0, len(data), 255))
    return bytes([min_size]) + blocks + b"\0"


def gif(width, height, frames, table_bits=2, version=b"GIF89a", loop=True):
    entries = 1 << table_bits
    colours = bytes((i * 60 + c * 85) & 0xFF for i in range(entries) for c in range(3))
    out = version + struct.pack("<HHBBB", width, height, 0x80 | (table_bits - 1), 0, 0) + colours
    if loop:
        out += b"\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00"
    for f in frames:
        left, top, w, h, delay, transparent, interlace, local_bits = f
        if delay is not None:
            flags = 0x04 | (1 if transparent is not None else 0)
            out += b"\x21\xf9\x04" + struct.pack("<BHB", flags, delay, transparent or 0) + b"\0"
        packed = (0x40 if interlace else 0)
        if local_bits:
            packed |= 0x80 | (local_bits - 1)
        out += b"\x2c" + struct.pack("<HHHHB", left, top, w, h, packed)
        if local_bits:
            out += bytes((255 - i * 40) & 0xFF for i in range(3 << local_bits))
        bits = max(local_bits or table_bits, 2)
        out += lzw([(x + y) % (1 << (local_bits or table_bits)) for y in range(h)
                    for x in range(w)], bits)
    return out + b"\x3b"


GIFS = {
    "ok-one-frame.gif": gif(4, 3, [(0, 0, 4, 3, 10, None, False, 0)]),
    "ok-three-frames.gif": gif(6, 4, [(0, 0, 6, 4, 5, None, False, 0),
                                      (1, 1, 3, 2, 0, 0, False, 0),
                                      (4, 2, 4, 4, 12, 3, False, 0)]),
    "ok-interlaced-local-map.gif": gif(5, 9, [(0, 0, 5, 9, 7, None, True, 3)]),
    "ok-gif87a.gif": gif(3, 3, [(0, 0, 3, 3, None, None, False, 0)], version=b"GIF87a",
                         loop=False),
    "ok-long-run.gif": gif(80, 60, [(0, 0, 80, 60, 2, None, False, 0)], table_bits=8),
    "ok-no-frames.gif": gif(2, 2, []),
}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "seeds")
    for target, files in (("split_lines", LISTS), ("wav", WAVS), ("png", PNGS), ("gif", GIFS)):
        os.makedirs(os.path.join(out, target), exist_ok=True)
        for name, data in files.items():
            with open(os.path.join(out, target, name), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_live_analysis: the documented examples of
the live picture's element list, as bare lists and as whole header blocks."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus")


def text(cx, cy, s):
    return bytes([1, len(s) + 4, 0x10, cx, cy]) + s


CROSS = bytes([1, 7, 0x91, 2, 0, 50, 0, 40])
LISTS = {
    "text_sabotage_and_plain": text(20, 54, b"12%") + text(10, 10, b"Tor 1") + b"\0",
    "marker0_ends_list": bytes([0]) + CROSS,
    "x90_L10_two_points": bytes([1, 10, 0x90, 9, 0, 100, 0, 120, 1, 44, 1, 0]),
    "colour_index_20": bytes([1, 7, 0x91, 20, 0, 50, 0, 40, 0]),
    "status": bytes([1, 6, 0x0A, 0x21, 2, 4, 0x88, 0]),
    "cell_polylines": bytes([1, 6, 0x80, 2, 4, 3, 5, 1, 7, 0x81, 12, 2, 2, 5, 3, 0]),
    "hostile_L_past_end": CROSS + bytes([1, 255, 0x80, 2, 4, 3, 5]),
    "text_79": text(0, 0, b"x" * 100),
}


def picture(marker, elements, cells=()):
    head = bytearray(936)
    head[0:4] = b"\xff\xd8\xff\xe0"
    head[6:10] = marker
    for row, col in cells:
        head[68 + row * 12 + col // 8] |= 0x80 >> (col % 8)
    block = bytes(head) + elements
    block += bytes(max(0, 4096 - len(block)))
    body = block + b"\xff\xd9"
    return body[:10] + struct.pack(">I", len(body)) + body[14:]


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, data in LISTS.items():
        with open(os.path.join(OUT, "list_" + name), "wb") as f:
            f.write(data)
    everything = b"".join(v.rstrip(b"\0") for k, v in LISTS.items() if not k.startswith(("marker0", "hostile"))) + b"\0"
    with open(os.path.join(OUT, "picture_jpeg"), "wb") as f:
        f.write(picture(b"JPEG", everything, cells=[(0, 3), (5, 92), (71, 95)]))
    with open(os.path.join(OUT, "picture_jfif"), "wb") as f:
        f.write(picture(b"JFIF", everything))


if __name__ == "__main__":
    main()

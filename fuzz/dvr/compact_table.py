#!/usr/bin/env python3
"""Writes an SD table (240004 bytes as the device sends it, or shorter) in the
compact form fuzz_dvr_index expands again: the three ring position bytes, the
cut (bit 23 set, for a table shorter than 240004 bytes) or none, then one run
of 8 bytes per stretch of slots with the same six date and time bytes. Bytes
6..31 of each slot and byte 240000 are not kept: the index never reads them.

  compact_table.py TABLE OUT
"""
import sys

SLOTS = 7500
SIZE = 240004


def compact(table):
    cut = len(table) < SIZE
    full = table + bytes(SIZE - len(table)) if cut else table[:SIZE]
    out = bytearray(full[SIZE - 3:])
    out += (0x800000 | len(table)).to_bytes(3, "big") if cut else bytes(3)
    runs = []
    for slot in range(SLOTS):
        date = full[slot * 32: slot * 32 + 6]
        if runs and runs[-1][1] == date and runs[-1][0] < 65536:
            runs[-1][0] += 1
        else:
            runs.append([1, date])
    for count, date in runs:
        out += (count - 1).to_bytes(2, "big") + date
    return bytes(out)


if __name__ == "__main__":
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    with open(sys.argv[2], "wb") as f:
        f.write(compact(data))

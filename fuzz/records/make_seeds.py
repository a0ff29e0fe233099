#!/usr/bin/env python3
"""Writes the seed corpora of fuzz_log_records (corpus_log) and
fuzz_counter_data (corpus_counters) from the documented examples: the worked
log line, a 32-byte log, L = 40, the buffer-full marker, and counter data
with markers 252 and 251 in a December download (in the compact form
the counter target expands into a whole table)."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def record(*first, t=7):
    r = bytearray(16)
    r[: len(first)] = bytes(first)
    r[15] = t
    return bytes(r)


def stream(records, length=None):
    body = b"".join(records)
    n = len(body) if length is None else length
    body = (body + b"\xaa" * n)[:n]
    return n.to_bytes(3, "big") + body


WORKED = record(16, 12, 10, 15, 34, 56, 0, 33, 1)
FULL = bytearray(record(24, 1, 2, 3, 4, 5, 9, 0, 0))
FULL[14] = 6
LOGS = {
    # the first byte is the piece size - 1 of the data events
    "worked_line": b"\x09" + stream([WORKED]),
    "thirty_two_in_pieces": b"\x09" + stream([WORKED, record(24, 1, 2, 3, 4, 5, 0, 48, 5)]),
    "l40_two_records": b"\xff" + stream([WORKED, WORKED, WORKED], 40),
    "buffer_full_and_empty": b"\x0f" + stream([bytes(FULL), b"\xff" * 16, WORKED]),
    "announced_zero": b"\x00" + stream([]),
}

COUNTER_SIZE = 380944


def counters(cut=None):
    """The compact form fuzz_counter_data expands into a whole table: the two
    month bytes, the cut (bit 23 set) or none, then 11-byte entries."""
    head = bytes([12, 11])
    head += (0x800000 | cut).to_bytes(3, "big") if cut is not None else bytes(3)
    puts = []

    def put(c, s, day, hour, q, half, inn, out, marker):
        o = c * 95232 + ((day * 24 + hour) * 4 + q) * 32 + half * 16 + s * 8
        entry = bytearray(8)
        entry[0:2] = inn.to_bytes(2, "little")
        entry[3] = marker
        entry[4:6] = out.to_bytes(2, "little")
        puts.append((o // 8).to_bytes(3, "big") + bytes(entry))

    put(2, 1, 6, 13, 0, 0, 5, 2, 252)
    put(2, 1, 6, 13, 1, 0, 5, 2, 251)
    put(0, 0, 0, 0, 0, 1, 65535, 1, 251)
    # the last entry of the last block, next to the month bytes
    put(3, 1, 30, 23, 3, 1, 7, 9, 251)
    return head + b"".join(puts)


def main():
    for name, data in LOGS.items():
        os.makedirs(os.path.join(HERE, "corpus_log"), exist_ok=True)
        with open(os.path.join(HERE, "corpus_log", name), "wb") as f:
            f.write(data)
    os.makedirs(os.path.join(HERE, "corpus_counters"), exist_ok=True)
    with open(os.path.join(HERE, "corpus_counters", "december_markers"), "wb") as f:
        f.write(counters())
    with open(os.path.join(HERE, "corpus_counters", "short"), "wb") as f:
        f.write(counters(cut=5000))


if __name__ == "__main__":
    main()

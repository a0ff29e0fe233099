#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_sim_requests: correct requests of every kind
the stand-in device serves, each as one connection's bytes behind the byte
that says how they arrive (0: at once, N: in reads of N bytes).

    python3 fuzz/sim/make_seeds.py
"""
import os

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "corpus_requests")


def frame(cmd, header=None, data=b"", header_only=False):
    f = bytearray(16 if header_only else 1040)
    f[0:2] = b"BF"
    f[3] = cmd
    for at, value in (header or {}).items():
        f[at] = value
    if not header_only:
        f[16:16 + len(data)] = data
    return bytes(f)


def block(cmd, n):
    # A block request: the header, then the zero data bytes the client sends.
    return frame(cmd, {12: n >> 8, 13: n & 0xFF}, header_only=True) + bytes(1024)


def upload(cmd, payload):
    total = len(payload)
    blocks = total // 1024 + 1
    out = b""
    for n in range(blocks):
        part = payload[n * 1024:(n + 1) * 1024]
        out += frame(cmd, {4: total >> 16, 5: (total >> 8) & 0xFF, 6: total & 0xFF,
                           12: n >> 8, 13: n & 0xFF}, part)
    return out


login = frame(119, {6: 4}, b"1234")
firmware = b"KVT" + bytes(61) + bytes(range(256)) * 2
seeds = {
    "login": login,
    "login-bytewise": login,
    "keepalive": frame(128, {4: ord("K"), 5: ord("A")}, header_only=True),
    "reads": b"".join(frame(c) for c in (113, 115, 117, 118, 121, 161, 165)),
    "ntp-write": frame(112, {6: 103}, bytes(103)),
    "network-write": frame(114, {6: 29}, bytes([127, 0, 0, 9]) + bytes(24)),
    "monitoring-write": frame(116, {6: 9}, bytes([5] * 9)),
    "streaming-write": frame(160, {}, bytes(1024)),
    "password-change": frame(120, {6: 4, 8: 4}, b"4321" + bytes(6) + b"1234"),
    "clock": frame(122, {8: 24, 9: 5, 11: 17, 12: 12, 13: 30, 14: 0, 18: 60}),
    "reset": frame(191),
    "counter-clear": frame(172),
    "manual-event": frame(175, {4: 5}),
    "preset-test": frame(174, {4: 1, 7: 3}),
    "setup-download": login + block(107, 0) + block(107, 1) + block(107, 2),
    "counter-download": block(171, 0) + block(171, 1),
    "setup-upload": upload(83, bytes(1500)),
    "firmware-upload": upload(96, firmware),
    "live": b"Pic1",
    "log": b"GETLO05" + b"GETLO\x01\x32",
    "sd-table": b"SDDAT",
    "sd-picture": b"GETSD000001",
    "camera-scan": b"BF\x06\x81START" + b"BF\x06\x81STOP",
}
steps = {"login-bytewise": 1, "setup-download": 100, "firmware-upload": 7}
os.makedirs(out, exist_ok=True)
for name, body in seeds.items():
    with open(os.path.join(out, "seed-" + name), "wb") as f:
        f.write(bytes([steps.get(name, 0)]) + body)

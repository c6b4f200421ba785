#!/usr/bin/env python3
"""Draws firefly.png, the example's firefly: two 16 x 16 frames side by side
(wings up, wings down), facing right, with a glowing tail.  Shapes are
sampled 4 x 4 times a pixel for smooth edges; the PNG is written by hand."""
import math
import struct
import zlib

W, H, FRAMES, SS = 16, 16, 2, 4


def ellipse(px, py, cx, cy, rx, ry, angle=0.0):
    c, s = math.cos(angle), math.sin(angle)
    dx, dy = px - cx, py - cy
    u, v = dx * c + dy * s, -dx * s + dy * c
    return (u / rx) ** 2 + (v / ry) ** 2 <= 1


def colour_at(frame, x, y):
    """The colour (r, g, b, a) of the point (x, y) of a frame, or None."""
    # The body, head and tail lie along y = 8, the head to the right.
    if ellipse(x, y, 12.2, 8, 1.8, 1.8):
        return (60, 40, 30, 255)        # head
    if ellipse(x, y, 8.8, 8, 2.6, 2.0):
        return (90, 60, 40, 255)        # thorax
    if ellipse(x, y, 4.6, 8, 3.2, 2.4):
        return (230, 255, 110, 255)     # glowing tail
    # Wings: two pale ovals that tilt back, spread in frame 0, folded in 1.
    spread = 0.9 if frame == 0 else 0.35
    for side in (-1, 1):
        if ellipse(x, y, 7.4, 8 + side * 3.6 * spread + side * 0.8, 3.6, 1.6, -side * spread):
            return (210, 230, 255, 150)
    return None


pixels = bytearray()
for y in range(H):
    pixels.append(0)                    # filter: none
    for x in range(W * FRAMES):
        frame, fx = divmod(x, W)
        acc = [0, 0, 0, 0]
        for sy in range(SS):
            for sx in range(SS):
                c = colour_at(frame, fx + (sx + 0.5) / SS, y + (sy + 0.5) / SS)
                if c:
                    a = c[3]
                    for i in range(3):
                        acc[i] += c[i] * a
                    acc[3] += a
        n = SS * SS
        if acc[3]:
            pixels += bytes([acc[0] // acc[3], acc[1] // acc[3], acc[2] // acc[3], acc[3] // n])
        else:
            pixels += bytes(4)


def chunk(kind, body):
    return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))


with open('firefly.png', 'wb') as out:
    out.write(b'\x89PNG\r\n\x1a\n')
    out.write(chunk(b'IHDR', struct.pack('>IIBBBBB', W * FRAMES, H, 8, 6, 0, 0, 0)))
    out.write(chunk(b'IDAT', zlib.compress(bytes(pixels), 9)))
    out.write(chunk(b'IEND', b''))

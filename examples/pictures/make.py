#!/usr/bin/env python3
"""Draws the small toolbar pictures of the example forms (16 x 16, cyan = the mask colour)."""
import struct
import zlib

ICONS = {
    "new": [
        "................",
        "...#######......",
        "...#.....##.....",
        "...#.....#.#....",
        "...#.....####...",
        "...#........#...",
        "...#........#...",
        "...#........#...",
        "...#........#...",
        "...#........#...",
        "...#........#...",
        "...#........#...",
        "...#........#...",
        "...##########...",
        "................",
        "................",
    ],
    "open": [
        "................",
        "................",
        "................",
        ".####...........",
        "#yyyy#..........",
        "#yyyyy######....",
        "#yyyyyyyyyy#....",
        "#yyy##########..",
        "#yy#oooooooooo#.",
        "#yy#ooooooooo#..",
        "#y#ooooooooo#...",
        "#y#oooooooo#....",
        "##ooooooooo#....",
        "###########.....",
        "................",
        "................",
    ],
    "save": [
        "................",
        ".##############.",
        ".#bb#wwwwww#bb#.",
        ".#bb#wwwwww#bb#.",
        ".#bb#wwwwww#bb#.",
        ".#bb#wwwwww#bb#.",
        ".#bbb######bbb#.",
        ".#bbbbbbbbbbbb#.",
        ".#bb########bb#.",
        ".#bb#gg#ggg#bb#.",
        ".#bb#gg#ggg#bb#.",
        ".#bb#gg#ggg#bb#.",
        "..#b#gggggg#bb#.",
        "...############.",
        "................",
        "................",
    ],
    "cut": [
        "................",
        "....#.....#.....",
        "....#.....#.....",
        "....#.....#.....",
        "....##...##.....",
        ".....#...#......",
        ".....##.##......",
        "......###.......",
        "......r#r.......",
        "....rrr.rrr.....",
        "...r..r.r..r....",
        "...r..r.r..r....",
        "...r..r.r..r....",
        "....rr...rr.....",
        "................",
        "................",
    ],
    "copy": [
        "................",
        "#######.........",
        "#.....##........",
        "#.....#.#.......",
        "#....#######....",
        "#....#.....##...",
        "#....#.....#.#..",
        "#....#.....####.",
        "#....#........#.",
        "#....#........#.",
        "######........#.",
        ".....#........#.",
        ".....#........#.",
        ".....##########.",
        "................",
        "................",
    ],
    "paste": [
        "................",
        ".....####.......",
        "..###....###....",
        "..#oo####oo#....",
        "..#oooooooo#....",
        "..#ooo########..",
        "..#ooo#......##.",
        "..#ooo#......#.#",
        "..#ooo#......###",
        "..#ooo#........#",
        "..#ooo#........#",
        "..#ooo#........#",
        "..#####........#",
        "......##########",
        "................",
        "................",
    ],
}

COLOURS = {
    ".": None,  # inside a figure: white; outside: the mask colour
    "#": (64, 64, 64),
    "y": (250, 220, 110),
    "o": (225, 180, 60),
    "b": (40, 80, 170),
    "w": (245, 245, 245),
    "g": (150, 150, 150),
    "r": (200, 30, 30),
}
MASK = (0, 255, 255)


def inside(rows, x, y):
    """A '.' counts as inside when figure pixels lie on both sides of it in its row."""
    row = rows[y]
    return "#" in row[:x] and "#" in row[x + 1:]


def png(width, height, pixels):
    raw = b"".join(b"\0" + bytes(c for p in pixels[y * width:(y + 1) * width] for c in p)
                   for y in range(height))
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


for name, rows in ICONS.items():
    pixels = []
    for y, row in enumerate(rows):
        for x, c in enumerate(row):
            colour = COLOURS[c]
            if colour is None:
                colour = (255, 255, 255) if inside(rows, x, y) else MASK
            pixels.append(colour)
    with open(f"{name}.png", "wb") as f:
        f.write(png(16, 16, pixels))

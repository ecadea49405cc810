#!/usr/bin/python3
"""The yardstick of the tool-shape benchmark: the per-cell kernel of a
height-map milling script (such as LinuxCNC's image-to-gcode) written with
numpy: for each cell, the highest of the window's heights less the tool's
shape. Timed over a fixed sample of rows; prints cells per second.

Arguments: raster file (rows, columns as two little-endian int32, then
float32 heights in mm, row by row), cell size in mm, tool kind (ball, flat
or v45), tool radius in mm, first row, row count.
"""
import sys
import time

import numpy as np


def tool_shape(kind, radius, cell):
    n = int(radius / cell)
    offsets = np.arange(-n, n + 1) * cell
    d = np.sqrt(offsets[:, None] ** 2 + offsets[None, :] ** 2)
    if kind == "ball":
        shape = radius - np.sqrt(np.maximum(radius * radius - d * d, 0.0))
    elif kind == "flat":
        shape = np.zeros_like(d)
    else:  # a 45 degree V: the flank rises as far as it lies from the axis
        shape = d.copy()
    shape[d > radius] = np.inf
    return n, shape


def main():
    path, cell, kind, radius, first, count = sys.argv[1:7]
    cell, radius, first, count = float(cell), float(radius), int(first), int(count)
    with open(path, "rb") as f:
        rows, columns = np.frombuffer(f.read(8), dtype="<i4")
        heights = np.frombuffer(f.read(), dtype="<f4").reshape(rows, columns).astype(np.float64)
    n, shape = tool_shape(kind, radius, cell)
    out = np.empty((count, columns))
    start = time.perf_counter()
    for i in range(count):
        y = first + i
        y0, y1 = max(y - n, 0), min(y + n + 1, rows)
        for x in range(columns):
            x0, x1 = max(x - n, 0), min(x + n + 1, columns)
            window = heights[y0:y1, x0:x1]
            s = shape[y0 - y + n:y1 - y + n, x0 - x + n:x1 - x + n]
            out[i, x] = np.max(window - s)
    elapsed = time.perf_counter() - start
    print(count * columns / elapsed)


if __name__ == "__main__":
    main()

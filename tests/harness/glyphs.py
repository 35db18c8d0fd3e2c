"""Text in screenshots: where ink lies, the runs of rows or columns it fills, and
the shapes of single glyphs, for tests that check what a label or a button draws."""


def bands(shot, is_ink, along="rows"):
    """Runs of rows (or columns) holding ink, as (first, last) pairs."""
    n, m = (shot.height, shot.width) if along == "rows" else (shot.width, shot.height)
    runs, start = [], None
    for i in range(n):
        inked = any(is_ink(shot.pixel(j, i) if along == "rows" else shot.pixel(i, j))
                    for j in range(m))
        if inked and start is None:
            start = i
        elif not inked and start is not None:
            runs.append((start, i - 1))
            start = None
    if start is not None:
        runs.append((start, n - 1))
    return runs


def ink_box(shot, is_ink):
    """The bounding box (x0, y0, x1, y1) of the ink in a shot, or None."""
    xs, ys = [], []
    for y in range(shot.height):
        for x in range(shot.width):
            if is_ink(shot.pixel(x, y)):
                xs.append(x)
                ys.append(y)
    return (min(xs), min(ys), max(xs), max(ys)) if xs else None


def bitmap(shot, is_ink):
    return tuple(tuple(is_ink(shot.pixel(x, y)) for x in range(shot.width))
                 for y in range(shot.height))


def is_missing_glyph_box(shot, is_ink):
    """A missing glyph is drawn as a hollow box: an inked frame around an empty inside."""
    box = ink_box(shot, is_ink)
    if box is None:
        return False
    x0, y0, x1, y1 = box
    if x1 - x0 < 4 or y1 - y0 < 4:
        return False
    ring = [(x, y0) for x in range(x0, x1 + 1)] + [(x, y1) for x in range(x0, x1 + 1)] + \
           [(x0, y) for y in range(y0, y1 + 1)] + [(x1, y) for y in range(y0, y1 + 1)]
    inside = [(x, y) for x in range(x0 + 2, x1 - 1) for y in range(y0 + 2, y1 - 1)]
    ring_ink = sum(is_ink(shot.pixel(x, y)) for x, y in ring) / len(ring)
    inside_ink = sum(is_ink(shot.pixel(x, y)) for x, y in inside) / max(1, len(inside))
    return ring_ink > 0.9 and inside_ink < 0.1


def is_red_text(rgb):
    # Red on yellow: anti-aliased edges run from red to orange.
    r, g, b = rgb
    return r > 200 and g < 200 and b < 80


def is_dark_text(rgb):
    return sum(rgb) < 300

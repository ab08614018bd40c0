"""Colour tables for the indexed pictures: median cut, and the 16 colours of
the standard VGA palette that 16-colour icons use."""

VGA16 = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]


def distance2(a, b):
    # Weighted as the eye weighs red, green and blue.
    return 3 * (a[0] - b[0]) ** 2 + 4 * (a[1] - b[1]) ** 2 + 2 * (a[2] - b[2]) ** 2


def nearest(palette, colour, cache):
    index = cache.get(colour)
    if index is None:
        index = min(range(len(palette)), key=lambda i: distance2(palette[i], colour))
        cache[colour] = index
    return index


def median_cut(counts, size):
    """At most size colours that stand for counts, a {colour: pixels} map."""
    boxes = [list(counts.items())]
    while len(boxes) < size:
        def spread(entries):
            return max(max(c[i] for c, _ in entries) - min(c[i] for c, _ in entries) for i in range(3))
        splittable = [b for b in boxes if len(b) > 1]
        if not splittable:
            break
        # Split the box with the widest range, weighted by how many pixels it holds.
        widest = max(splittable, key=lambda b: spread(b) * sum(n for _, n in b))
        boxes.remove(widest)
        axis = max(range(3), key=lambda i: max(c[i] for c, _ in widest) - min(c[i] for c, _ in widest))
        widest.sort(key=lambda entry: entry[0][axis])
        half, running, cut = sum(n for _, n in widest) / 2.0, 0, 1
        for cut, (_, n) in enumerate(widest, 1):
            running += n
            if running >= half:
                break
        cut = min(max(cut, 1), len(widest) - 1)
        boxes += [widest[:cut], widest[cut:]]
    palette = []
    for entries in boxes:
        total = sum(n for _, n in entries)
        palette.append(tuple(int(round(sum(c[i] * n for c, n in entries) / total)) for i in range(3)))
    return palette


def exact(colours):
    """The colours themselves as a table; more than 256 is a drawing fault."""
    table = sorted(set(colours))
    if len(table) > 256:
        raise ValueError('%d colours do not fit an 8-bit picture' % len(table))
    return table

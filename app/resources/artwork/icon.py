"""The program icon: an SD card, its contacts and label, with a green badge
that carries a check mark. Drawn on a 256-unit grid scaled to each size; the
small sizes snap their edges to whole pixels so that they stay sharp, and the
16-pixel images are set pixel by pixel."""

import math

from canvas import Canvas, box, circle, linear, polygon, rgb, stroke, subtract

# Colours of the true-colour images: gradients as stops from top to bottom.
TRUE_COLOUR = {
    'outline': rgb('#0d2454'),
    'body': [(0.0, rgb('#4a8ae6')), (1.0, rgb('#1d4aa6'))],
    'gold': [(0.0, rgb('#fbe08a')), (0.55, rgb('#e5b23a')), (1.0, rgb('#b98516'))],
    'label': [(0.0, rgb('#f7faff')), (1.0, rgb('#d3e0f2'))],
    'print': rgb('#8aa6cc'),
    'ring': rgb('#ffffff'),
    'badge': [(0.0, rgb('#5fd46f')), (1.0, rgb('#1c8a3a'))],
    'check': rgb('#ffffff'),
}

# The 16-colour image keeps to the VGA colours, flat.
SIXTEEN_COLOURS = {
    'outline': (0.0, 0.0, 0.5),
    'body': [(0.0, (0.0, 0.0, 1.0)), (1.0, (0.0, 0.0, 1.0))],
    'gold': [(0.0, (1.0, 1.0, 0.0)), (1.0, (1.0, 1.0, 0.0))],
    'label': [(0.0, (1.0, 1.0, 1.0)), (1.0, (1.0, 1.0, 1.0))],
    'print': (0.75, 0.75, 0.75),
    'ring': (1.0, 1.0, 1.0),
    'badge': [(0.0, (0.0, 0.5, 0.0)), (1.0, (0.0, 0.5, 0.0))],
    'check': (1.0, 1.0, 1.0),
}

SHADOW = rgb('#000000')

# The card on the grid: edges, the cut corner at the top right, corner radius.
LEFT, TOP, RIGHT, BOTTOM = 38, 14, 198, 228
CHAMFER, RADIUS = 42, 14
BADGE_X, BADGE_Y, BADGE_R = 192, 190, 54


# The 16-pixel card, and the badge laid over its lower right corner.
SMALL_CARD = [
    '.oooooooooo..',
    '.obbbbbbbbbo.',
    '.obgbgbgbgbbo',
    '.obgbgbgbgbbo',
    '.obgbgbgbgbbo',
    '.obbbbbbbbbbo',
    '.obwwwwwwwwbo',
    '.obwwwwwwwwbo',
    '.obwwwwwwwwbo',
    '.obllllllllbo',
    '.obllllllllbo',
    '.obllllllllbo',
    '.oBBBBBBBBBBo',
    '.oBBBBBBBBBBo',
    '.oooooooooooo',
]
SMALL_BADGE = [
    '..rrrrr..',
    '.rGGGGGr.',
    'rGGGGGcGr',
    'rGGGGccGr',
    'rGcGccGGr',
    'rDcccDDDr',
    'rDDcDDDDr',
    '.rDDDDDr.',
    '..rrrrr..',
]
SMALL_BADGE_AT = 7
# Each mark: the colour it takes, and which end of a gradient.
SMALL_MARKS = {'o': ('outline', None), 'b': ('body', 0), 'B': ('body', -1), 'g': ('gold', 1),
               'w': ('label', 0), 'l': ('label', -1), 'r': ('ring', None), 'G': ('badge', 0),
               'D': ('badge', -1),
               'c': ('check', None)}


def _draw_small(colours):
    canvas = Canvas(16, 16)
    layers = ((SMALL_CARD, 0), (SMALL_BADGE, SMALL_BADGE_AT))
    for picture, at in layers:
        for y, line in enumerate(picture):
            for x, mark in enumerate(line):
                if mark != '.':
                    name, stop = SMALL_MARKS[mark]
                    colour = colours[name] if stop is None else colours[name][stop][1]
                    canvas.set(at + x, at + y, colour)
    return canvas


class Grid:
    """Grid units to pixels; below 48 pixels edges land on whole pixels."""

    def __init__(self, size):
        self.scale = size / 256.0
        self.snap = size < 48

    def __call__(self, value):
        pixels = value * self.scale
        return float(round(pixels)) if self.snap else pixels


def card_shape(grid, inset=0.0):
    """The card's outline, inset by that many pixels, with rounded corners."""
    left, top, right, bottom = grid(LEFT) + inset, grid(TOP) + inset, grid(RIGHT) - inset, grid(BOTTOM) - inset
    r = max(RADIUS * grid.scale - inset, 0.5)
    # The cut corner keeps its 45 degrees: its edge moves in by inset as well.
    chamfer = grid(CHAMFER) - inset * (2 - math.sqrt(2))
    k = (math.sqrt(2) - 1) * r
    return polygon([(left + r, top + r), (right - chamfer - k, top + r), (right - r, top + chamfer + k),
                    (right - r, bottom - r), (left + r, bottom - r)], r)


def draw(size, colours=TRUE_COLOUR):
    """The icon at size x size pixels, transparent around the picture."""
    if size == 16:
        return _draw_small(colours)
    canvas = Canvas(size, size)
    g = Grid(size)
    s = g.scale
    shadows = size >= 32 and colours is TRUE_COLOUR
    outline = max(5.0 * s, 1.0)

    if shadows:
        canvas.fill(lambda x, y: card_shape(g)(x, y - 4 * s), SHADOW, opacity=0.35, blur=10 * s)
    card, body = card_shape(g), card_shape(g, outline)
    if size >= 48:
        # The slot of the write-protect switch on the left edge.
        slot = box(g(LEFT - 8), g(78), g(LEFT + 6), g(112), 3 * s)
        card = subtract(card, slot)
        body = subtract(body, box(g(LEFT - 8), g(78) - outline, g(LEFT + 6) + outline, g(112) + outline, 3 * s))
    canvas.fill(card, colours['outline'])
    canvas.fill(body, linear(0, g(TOP), 0, g(BOTTOM), colours['body']))

    # Contacts along the top edge; the last one stops short of the cut corner.
    pads = 8 if size >= 48 else 4
    span_left, span_right = LEFT + 16, RIGHT - 14
    gap = (span_right - span_left) * (0.04 if pads == 8 else 0.1)
    width = (span_right - span_left - gap * (pads - 1)) / pads
    gold = linear(0, g(28), 0, g(70), colours['gold'])
    for i in range(pads):
        x0 = span_left + i * (width + gap)
        x1 = x0 + width
        top = max(30, TOP + CHAMFER - (RIGHT - x1) + 10)
        canvas.fill(box(g(x0), g(top), g(x1), g(70), 3 * s), gold)

    # The label, with two lines of print on the larger sizes.
    canvas.fill(box(g(LEFT + 16), g(88), g(RIGHT - 16), g(BOTTOM - 16), 8 * s),
                linear(0, g(88), 0, g(BOTTOM), colours['label']))
    if size >= 32:
        for y, length in ((108, 92), (128, 62)):
            canvas.fill(box(g(LEFT + 30), g(y), g(LEFT + 30 + length), g(y + 8), 4 * s), colours['print'])

    # The badge: a ring, a green disc and the check mark.
    cx, cy, r = g(BADGE_X), g(BADGE_Y), BADGE_R * s
    if shadows:
        canvas.fill(circle(cx, cy + 4 * s, r + 6 * s), SHADOW, opacity=0.35, blur=10 * s)
    canvas.fill(circle(cx, cy, r + max(7 * s, 1.0)), colours['ring'])
    canvas.fill(circle(cx, cy, r), linear(0, cy - r, 0, cy + r, colours['badge']))
    check = [(166, 190), (184, 208), (216, 172)]
    canvas.fill(stroke([(cx + (x - BADGE_X) * s, cy + (y - BADGE_Y) * s) for x, y in check], max(18 * s, 1.6)),
                colours['check'])
    return canvas

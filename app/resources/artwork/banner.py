"""The banner along the top of the main dialog, in pieces the dialog joins:
before Windows 6 a notebook computer on a blue gradient that darkens into the
fill and the red wordmark; from Windows 6 on the light wordmark on black."""

import icon
import wordmark
from canvas import Canvas, box, circle, linear, mix, polygon, rgb, smoothstep

HEIGHT, HEIGHT6 = 28, 19
LEFT_WIDTH, RIGHT_WIDTH, RIGHT6_WIDTH = 250, 80, 62

BLUE_LEFT, BLUE_RIGHT = rgb('#0a4db5'), rgb('#2a78e0')
GREY = rgb('#34383e')
RED = rgb('#e8251b')
LIGHT_GREY = rgb('#d2d4d8')
BLACK_TOP, BLACK = rgb('#262626'), rgb('#000000')
# Where the blue of the left piece gives way to the grey of the fill.
FADE_FROM = 120


def shade(y):
    """The strip's vertical light: a bright top edge, darker towards a dark bottom line."""
    if y == 0:
        return 1.28
    if y == HEIGHT - 1:
        return 0.72
    return 1.12 - 0.22 * y / (HEIGHT - 1)


def lit(colour, y):
    return tuple(min(1.0, c * shade(y)) for c in colour)


def background(x, y):
    """The left piece's gradient; its last column is the fill's colour exactly."""
    blue = mix(BLUE_LEFT, BLUE_RIGHT, smoothstep(0, FADE_FROM, x))
    return lit(mix(blue, GREY, smoothstep(FADE_FROM, LEFT_WIDTH - 1, x)), y)


def fill_column(y):
    return lit(GREY, y)


def black_column(y):
    return mix(BLACK_TOP, BLACK, smoothstep(0, HEIGHT6 - 1, y))


def _column_canvas(width, height, colour_of_row):
    canvas = Canvas(width, height)
    for y in range(height):
        for x in range(width):
            canvas.set(x, y, colour_of_row(y))
    return canvas


def _notebook(canvas):
    canvas.fill(box(8, 24, 66, 27, 1.5), rgb('#000000'), opacity=0.45, blur=3)
    # The lid: a dark bezel round a screen that shows a progress bar.
    canvas.fill(box(19, 2, 55, 22, 2), rgb('#1a1e25'))
    canvas.fill(box(21, 4, 53, 20, 0.5), linear(21, 4, 53, 20, [(0.0, rgb('#c7e6ff')),
                                                                  (1.0, rgb('#3c86e4'))]))
    canvas.fill(polygon([(30, 4), (41, 4), (30, 20), (21, 20)]), rgb('#ffffff'), opacity=0.18)
    canvas.fill(box(25, 13, 49, 16, 1), rgb('#f4f8ff'))
    canvas.fill(box(25.5, 13.5, 41, 15.5, 0.8), rgb('#2fb24a'))
    # The base, lit from above, with the notch that opens the lid.
    canvas.fill(polygon([(14, 22.5), (60, 22.5), (63.5, 24.5), (10.5, 24.5)], 0.7),
                linear(0, 21.8, 0, 25.2, [(0.0, rgb('#f4f6f9')), (1.0, rgb('#8e97a3'))]))
    canvas.fill(box(32, 21.8, 42, 22.8, 0.5), rgb('#6d7682'))


def _arcs(canvas):
    # Two faint bands of light sweep across the blue.
    for radius, opacity in ((150, 0.10), (168, 0.06)):
        ring = circle(40, 150, radius)
        canvas.fill(lambda x, y, ring=ring: abs(ring(x, y)) - 3.0, rgb('#ffffff'),
                    opacity=opacity, blur=4, bounds=(0, 0, FADE_FROM + 40, HEIGHT))


def left():
    canvas = Canvas(LEFT_WIDTH, HEIGHT)
    for y in range(HEIGHT):
        for x in range(LEFT_WIDTH):
            canvas.set(x, y, background(x, y))
    _arcs(canvas)
    _notebook(canvas)
    # Our own icon beside it: the card the notebook formats.
    card = icon.draw(22)
    for y in range(card.height):
        for x in range(card.width):
            r, g, b, a = card.rgba(x, y)
            canvas.blend(66 + x, 3 + y, (r / 255.0, g / 255.0, b / 255.0), a / 255.0)
    return canvas


def fill():
    return _column_canvas(1, HEIGHT, fill_column)


def right():
    canvas = _column_canvas(RIGHT_WIDTH, HEIGHT, fill_column)
    wordmark.draw(canvas, wordmark.BOLD, 2, RED, right_margin=9)
    return canvas


def fill6():
    return _column_canvas(1, HEIGHT6, black_column)


def right6():
    canvas = _column_canvas(RIGHT6_WIDTH, HEIGHT6, black_column)
    wordmark.draw(canvas, wordmark.LIGHT, 2, LIGHT_GREY, right_margin=7)
    return canvas


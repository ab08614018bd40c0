"""The maker's wordmark in two pixel fonts of our own: a bold face ten pixels
high and a light one seven pixels high. Only the wordmark's letters exist."""

from canvas import Canvas, rgb

WORD = 'ZEVORAN'

BOLD = {
    'Z': ['#######', '#######', '.....##', '....##.', '...##..',
          '..##...', '.##....', '##.....', '#######', '#######'],
    'E': ['#######', '#######', '##.....', '##.....', '######.',
          '######.', '##.....', '##.....', '#######', '#######'],
    'V': ['##...##', '##...##', '##...##', '##...##', '##...##',
          '.##.##.', '.##.##.', '.##.##.', '..###..', '...#...'],
    'O': ['.#####.', '#######', '##...##', '##...##', '##...##',
          '##...##', '##...##', '##...##', '#######', '.#####.'],
    'R': ['######.', '#######', '##...##', '##...##', '#######',
          '######.', '##.##..', '##..##.', '##...##', '##...##'],
    'A': ['..###..', '.#####.', '##...##', '##...##', '##...##',
          '#######', '#######', '##...##', '##...##', '##...##'],
    'N': ['##...##', '###..##', '###..##', '####.##', '##.####',
          '##.####', '##..###', '##..###', '##...##', '##...##'],
}

LIGHT = {
    'Z': ['#####', '....#', '...#.', '..#..', '.#...', '#....', '#####'],
    'E': ['#####', '#....', '#....', '####.', '#....', '#....', '#####'],
    'V': ['#...#', '#...#', '#...#', '#...#', '.#.#.', '.#.#.', '..#..'],
    'O': ['.###.', '#...#', '#...#', '#...#', '#...#', '#...#', '.###.'],
    'R': ['####.', '#...#', '#...#', '####.', '#.#..', '#..#.', '#...#'],
    'A': ['.###.', '#...#', '#...#', '#####', '#...#', '#...#', '#...#'],
    'N': ['#...#', '##..#', '##..#', '#.#.#', '#..##', '#..##', '#...#'],
}


def size(font, spacing):
    """Width and height of the wordmark set in font with spacing pixels between letters."""
    width = sum(len(font[c][0]) for c in WORD) + spacing * (len(WORD) - 1)
    return width, len(font[WORD[0]])


def pixels(font, spacing, left, top):
    """The (x, y) of every set pixel of the wordmark placed at left, top."""
    x = left
    for letter in WORD:
        glyph = font[letter]
        for row, line in enumerate(glyph):
            for column, mark in enumerate(line):
                if mark == '#':
                    yield x + column, top + row
        x += len(glyph[0]) + spacing


def draw(canvas, font, spacing, colour, right_margin=None):
    """Sets the wordmark in colour, centred, or right_margin pixels from the right edge."""
    width, height = size(font, spacing)
    left = (canvas.width - width) // 2 if right_margin is None else canvas.width - right_margin - width
    top = (canvas.height - height) // 2
    for x, y in pixels(font, spacing, left, top):
        canvas.set(x, y, colour)


def on_key_colour():
    """The wordmark in dark grey on the magenta that marks transparent pixels."""
    canvas = Canvas(69, 11, rgb('#ff00ff'))
    draw(canvas, BOLD, 2, rgb('#404040'))
    return canvas

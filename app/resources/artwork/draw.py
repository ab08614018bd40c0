#!/usr/bin/env python3
"""Draws the formatter's icon and bitmaps into a folder for the resource
compiler; with --previews also writes PNG views of them, enlarged."""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import banner  # noqa: E402
import icon  # noqa: E402
import image_files  # noqa: E402
import previews  # noqa: E402
import wordmark  # noqa: E402

# The icon's images: size and bit depth, in the order the icon file lists them.
ICON_IMAGES = [(24, 8), (32, 8), (48, 8), (256, 8), (16, 32), (24, 32), (32, 32), (48, 32),
               (256, 32), (16, 4)]

# Bitmap files, the painter of each and its bit depth.
BITMAPS = [
    ('banner_left.bmp', banner.left, 24),
    ('banner_fill.bmp', banner.fill, 24),
    ('banner_right.bmp', banner.right, 8),
    ('banner_fill6.bmp', banner.fill6, 24),
    ('banner_right6.bmp', banner.right6, 24),
    ('wordmark.bmp', wordmark.on_key_colour, 8),
]


def icon_images():
    drawn = {}
    images = []
    for size, bits in ICON_IMAGES:
        colours = icon.SIXTEEN_COLOURS if bits == 4 else icon.TRUE_COLOUR
        key = (size, bits == 4)
        if key not in drawn:
            drawn[key] = icon.draw(size, colours).rows()
        rows = drawn[key]
        if bits != 32:
            images.append(image_files.icon_indexed(rows, bits))
        elif size == 256:
            images.append(image_files.icon_png(rows))
        else:
            images.append(image_files.icon_rgba(rows))
    return images


def write(path, data):
    with open(path, 'wb') as out:
        out.write(data)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument('folder', help='where the icon and the bitmaps go')
    parser.add_argument('--previews', metavar='FOLDER', help='also write PNG views here')
    args = parser.parse_args()

    os.makedirs(args.folder, exist_ok=True)
    images = icon_images()
    write(os.path.join(args.folder, 'cardwell.ico'), image_files.ico(images))
    bitmaps = []
    for name, paint, bits in BITMAPS:
        rows = paint().rows()
        write(os.path.join(args.folder, name), image_files.bmp24(rows) if bits == 24 else image_files.bmp8(rows))
        bitmaps.append((name, rows))

    if args.previews:
        os.makedirs(args.previews, exist_ok=True)
        previews.write_all(args.previews, images, dict(bitmaps))


if __name__ == '__main__':
    main()

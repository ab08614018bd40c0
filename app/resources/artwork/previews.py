"""Enlarged PNG views of the pictures, to judge them by eye: the icon's images
on light and dark ground, each bitmap, and both banners joined as the dialog
joins them."""

import os

import image_files

SCALE = 4
LIGHT, DARK = (240, 240, 240, 255), (45, 45, 48, 255)
DIALOG_WIDTH = 330  # about the main dialog's client width in pixels


def over(ground, pixel):
    alpha = pixel[3] / 255.0
    return tuple(int(round(p * alpha + g * (1 - alpha))) for p, g in zip(pixel[:3], ground[:3])) + (255,)


def enlarged(rows, scale):
    return [[p for p in row for _ in range(scale)] for row in rows for _ in range(scale)]


def paste(sheet, rows, left, top):
    for y, row in enumerate(rows):
        for x, pixel in enumerate(row):
            sheet[top + y][left + x] = over(sheet[top + y][left + x], pixel)


def icon_sheet(images, ground):
    """The images side by side, each enlarged to at least 128 pixels."""
    views = [enlarged(i.shown, max(1, 128 // i.size)) for i in images]
    width = sum(len(v[0]) for v in views) + 16 * (len(views) + 1)
    height = max(len(v) for v in views) + 32
    sheet = [[ground] * width for _ in range(height)]
    left = 16
    for view in views:
        paste(sheet, view, left, 16)
        left += len(view[0]) + 16
    return sheet


def joined(left_piece, fill, right_piece, width):
    """A banner as the dialog paints it: left piece, stretched fill, right piece."""
    rows = []
    for y in range(len(fill)):
        gap = width - len(left_piece[0]) - len(right_piece[0]) if left_piece else width - len(right_piece[0])
        rows.append((left_piece[y] if left_piece else []) + fill[y] * gap + right_piece[y])
    # The dialog's own face below, as it meets the strip.
    return rows + [[LIGHT] * width for _ in range(12)]


def write_all(folder, icon_images, bitmaps):
    def save(name, rows):
        with open(os.path.join(folder, name), 'wb') as out:
            out.write(image_files.png(rows))

    small = [i for i in icon_images if i.size < 256]
    large = [i for i in icon_images if i.size == 256]
    for ground, name in ((LIGHT, 'light'), (DARK, 'dark')):
        save('icon_small_on_%s.png' % name, icon_sheet(small, ground))
        save('icon_256_on_%s.png' % name, icon_sheet(large, ground))
    for name, rows in bitmaps.items():
        save(name.replace('.bmp', '.png'), enlarged(rows, SCALE))
    save('banner_joined.png', enlarged(joined(bitmaps['banner_left.bmp'], bitmaps['banner_fill.bmp'],
                                              bitmaps['banner_right.bmp'], DIALOG_WIDTH), 3))
    save('banner6_joined.png', enlarged(joined(None, bitmaps['banner_fill6.bmp'],
                                               bitmaps['banner_right6.bmp'], DIALOG_WIDTH), 3))

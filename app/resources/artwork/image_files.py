"""Writers of the picture files the resource compiler takes: BMP, ICO, PNG.

Pictures arrive as rows, top to bottom, of 8-bit (red, green, blue, alpha).
"""

import struct
import zlib

import palette as colour_tables

OPAQUE = 128  # indexed icons show a pixel from this alpha on


def _info_header(width, height, bits, colours=0):
    return struct.pack('<IiiHHIIiiII', 40, width, height, 1, bits, 0, 0, 0, 0, colours, 0)


def _padded(row):
    return row + b'\0' * (-len(row) % 4)


def _pack_indices(indices, bits):
    per_byte = 8 // bits
    out = bytearray()
    for start in range(0, len(indices), per_byte):
        byte = 0
        for i, index in enumerate(indices[start:start + per_byte]):
            byte |= index << (8 - bits * (i + 1))
        out.append(byte)
    return bytes(out)


def _colour_table(table):
    return b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in table)


def _bgr_rows(rows):
    return [_padded(b''.join(struct.pack('<BBB', b, g, r) for r, g, b, _ in row)) for row in rows]


def _indices(rows, table, transparent=None):
    """Each pixel's entry in table; transparent pixels take entry 0."""
    cache = {}
    return [[0 if transparent and transparent(p) else colour_tables.nearest(table, p[:3], cache)
             for p in row] for row in rows]


def _indexed_rows(indices, bits):
    return [_padded(_pack_indices(row, bits)) for row in indices]


def _bmp_file(width, height, bits, table, rows):
    header = _info_header(width, height, bits, len(table)) + _colour_table(table)
    pixels = b''.join(reversed(rows))
    offset = 14 + len(header)
    return struct.pack('<2sIHHI', b'BM', offset + len(pixels), 0, 0, offset) + header + pixels


def bmp24(rows):
    return _bmp_file(len(rows[0]), len(rows), 24, [], _bgr_rows(rows))


def bmp8(rows):
    """An 8-bit picture of the colours it uses; it must use at most 256."""
    table = colour_tables.exact(p[:3] for row in rows for p in row)
    return _bmp_file(len(rows[0]), len(rows), 8, table, _indexed_rows(_indices(rows, table), 8))


def png(rows):
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    raw = b''.join(b'\0' + bytes(c for p in row for c in p) for row in rows)
    header = struct.pack('>IIBBBBB', len(rows[0]), len(rows), 8, 6, 0, 0, 0)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(raw, 9)) +
            chunk(b'IEND', b''))


class IconImage:
    """One image of an icon file: its size, bit depth, the bytes stored and
    the pixels as the system shows them."""

    def __init__(self, rows, bits, data, colours=0):
        self.size, self.bits, self.data, self.colours = len(rows), bits, data, colours
        self.shown = rows


def _and_mask(rows, transparent):
    return [_padded(_pack_indices([1 if transparent(p) else 0 for p in row], 1)) for row in rows]


def _icon_dib(rows, bits, table, colour_rows, transparent):
    size = len(rows)
    header = _info_header(size, 2 * size, bits) + _colour_table(table)
    return header + b''.join(reversed(colour_rows)) + b''.join(reversed(_and_mask(rows, transparent)))


def icon_rgba(rows):
    """32 bits with alpha; the mask marks the fully transparent pixels."""
    colour_rows = [b''.join(struct.pack('<BBBB', b, g, r, a) for r, g, b, a in row) for row in rows]
    return IconImage(rows, 32, _icon_dib(rows, 32, [], colour_rows, lambda p: p[3] == 0))


def icon_png(rows):
    return IconImage(rows, 32, png(rows))


def icon_indexed(rows, bits):
    """8 bits from a median cut of the image, or 4 bits in the VGA colours."""
    transparent = lambda p: p[3] < OPAQUE
    if bits == 4:
        table = colour_tables.VGA16
    else:
        counts = {}
        for row in rows:
            for p in row:
                if not transparent(p):
                    counts[p[:3]] = counts.get(p[:3], 0) + 1
        # Index 0 stays black: transparent pixels take it under their mask bit.
        table = [(0, 0, 0)] + colour_tables.median_cut(counts, 255)
        table += [(0, 0, 0)] * (256 - len(table))
    indices = _indices(rows, table, transparent)
    data = _icon_dib(rows, bits, table, _indexed_rows(indices, bits), transparent)
    shown = [[(0, 0, 0, 0) if transparent(p) else table[i] + (255,) for p, i in zip(row, line)]
             for row, line in zip(rows, indices)]
    return IconImage(shown, bits, data, 16 if bits == 4 else 0)


def ico(images):
    directory = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for image in images:
        edge = image.size if image.size < 256 else 0
        directory += struct.pack('<BBBBHHII', edge, edge, image.colours, 0, 1, image.bits,
                                 len(image.data), offset)
        offset += len(image.data)
    return directory + b''.join(image.data for image in images)

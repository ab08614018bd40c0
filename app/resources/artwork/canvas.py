"""An RGBA canvas that fills shapes given by signed distance functions.

Distances are in pixels, negative inside; a pixel is covered by the part of
its width that lies inside, which gives anti-aliased edges without sampling.
"""

import math


def rgb(hex_text):
    """'#RRGGBB' as three floats from 0 to 1."""
    value = int(hex_text.lstrip('#'), 16)
    return ((value >> 16) / 255.0, ((value >> 8) & 0xFF) / 255.0, (value & 0xFF) / 255.0)


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def clamp(value, low=0.0, high=1.0):
    return low if value < low else high if value > high else value


def smoothstep(edge0, edge1, value):
    t = clamp((value - edge0) / (edge1 - edge0))
    return t * t * (3.0 - 2.0 * t)


def gradient(stops, t):
    """The colour at t of stops [(position, colour), ...] in ascending order."""
    if t <= stops[0][0]:
        return stops[0][1]
    for (p0, c0), (p1, c1) in zip(stops, stops[1:]):
        if t <= p1:
            return mix(c0, c1, (t - p0) / (p1 - p0))
    return stops[-1][1]


def linear(x0, y0, x1, y1, stops):
    """A paint that runs through stops from (x0, y0) to (x1, y1)."""
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy
    return lambda x, y: gradient(stops, ((x - x0) * dx + (y - y0) * dy) / length2)


# Signed distances; each returns a function of the point.

def box(x0, y0, x1, y1, radius=0.0):
    cx, cy = (x0 + x1) / 2.0, (y0 + y1) / 2.0
    hx, hy = (x1 - x0) / 2.0 - radius, (y1 - y0) / 2.0 - radius

    def distance(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
        return outside + min(max(qx, qy), 0.0) - radius
    return distance


def circle(cx, cy, radius):
    return lambda x, y: math.hypot(x - cx, y - cy) - radius


def polygon(points, radius=0.0):
    """A simple polygon; radius rounds it outwards, so give the points inset by it."""
    edges = list(zip(points, points[1:] + points[:1]))

    def distance(x, y):
        best = (x - points[0][0]) ** 2 + (y - points[0][1]) ** 2
        inside = False
        for (ax, ay), (bx, by) in edges:
            ex, ey, wx, wy = bx - ax, by - ay, x - ax, y - ay
            t = clamp((wx * ex + wy * ey) / (ex * ex + ey * ey))
            best = min(best, (wx - ex * t) ** 2 + (wy - ey * t) ** 2)
            if (ay <= y) != (by <= y) and x < ax + (y - ay) * ex / ey:
                inside = not inside
        return (-1.0 if inside else 1.0) * math.sqrt(best) - radius
    return distance


def stroke(points, width):
    """A polyline of the given width with round joins and caps."""
    segments = list(zip(points, points[1:]))

    def distance(x, y):
        best = float('inf')
        for (ax, ay), (bx, by) in segments:
            ex, ey, wx, wy = bx - ax, by - ay, x - ax, y - ay
            t = clamp((wx * ex + wy * ey) / (ex * ex + ey * ey))
            best = min(best, math.hypot(wx - ex * t, wy - ey * t))
        return best - width / 2.0
    return distance


def subtract(shape, hole):
    return lambda x, y: max(shape(x, y), -hole(x, y))


class Canvas:
    """Pixels held premultiplied, rows top to bottom."""

    def __init__(self, width, height, background=None):
        self.width, self.height = width, height
        fill = (0.0, 0.0, 0.0, 0.0) if background is None else tuple(background) + (1.0,)
        self.pixels = [list(fill) for _ in range(width * height)]

    def blend(self, x, y, colour, alpha):
        if alpha <= 0.0:
            return
        pixel = self.pixels[y * self.width + x]
        keep = 1.0 - alpha
        for i in range(3):
            pixel[i] = colour[i] * alpha + pixel[i] * keep
        pixel[3] = alpha + pixel[3] * keep

    def fill(self, shape, paint, bounds=None, opacity=1.0, blur=1.0):
        """Covers the shape with paint, a colour or a function of the point.

        blur widens the edge ramp to that many pixels, for shadows and glows.
        """
        x0, y0, x1, y1 = bounds if bounds else (0, 0, self.width, self.height)
        x0, y0 = max(0, int(math.floor(x0))), max(0, int(math.floor(y0)))
        x1, y1 = min(self.width, int(math.ceil(x1))), min(self.height, int(math.ceil(y1)))
        painted = callable(paint)
        for y in range(y0, y1):
            for x in range(x0, x1):
                px, py = x + 0.5, y + 0.5
                coverage = clamp(0.5 - shape(px, py) / blur)
                if coverage > 0.0:
                    if blur > 1.0:
                        coverage = coverage * coverage * (3.0 - 2.0 * coverage)
                    self.blend(x, y, paint(px, py) if painted else paint, coverage * opacity)

    def set(self, x, y, colour):
        self.pixels[y * self.width + x] = list(colour) + [1.0]

    def rgba(self, x, y):
        """The pixel as 8-bit straight (not premultiplied) red, green, blue, alpha."""
        r, g, b, a = self.pixels[y * self.width + x]
        if a <= 0.0:
            return (0, 0, 0, 0)
        return tuple(int(round(clamp(c / a) * 255)) for c in (r, g, b)) + (int(round(a * 255)),)

    def rows(self):
        """Rows top to bottom of 8-bit RGBA tuples."""
        return [[self.rgba(x, y) for x in range(self.width)] for y in range(self.height)]

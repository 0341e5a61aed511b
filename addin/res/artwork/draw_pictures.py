#!/usr/bin/python3
# Draws the add-in's pictures: the Publish window's banner (bitmap 203) and the About box
# (bitmap 205), written as PNG files into res/1033/BITMAP. Run it again after changing a
# picture here (needs python3-cairo and the DejaVu fonts); the build only copies the files.
#
# The About box's link areas are fixed in the dialog (client pixels): product page 285,30
# 133x13; maker 285,99 113x13; compiler 285,157 128x13; support 285,203 120x13. The banner's
# slogan is written by the dialog at x = 10, its lines ending at y = 50 and 16 pixels above.
import math
import os
import cairo

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "1033", "BITMAP")

NAVY = (0x23 / 255, 0x47 / 255, 0x6B / 255)
BLUE = (0x2F / 255, 0x5D / 255, 0x8A / 255)
AMBER = (0xF2 / 255, 0xA3 / 255, 0x3A / 255)
ORANGE = (0xE0 / 255, 0x7A / 255, 0x1F / 255)
LINK = (0x1F / 255, 0x5F / 255, 0xA8 / 255)
GREY = (0x8A / 255, 0x94 / 255, 0x9E / 255)


def rounded(cr, x, y, w, h, r):
    cr.new_sub_path()
    cr.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    cr.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    cr.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    cr.arc(x + r, y + r, r, math.pi, 3 * math.pi / 2)
    cr.close_path()


def mark(cr, x, y, size):
    """The product's mark: a slide turning into a playing movie."""
    w, h = size, size * 0.72
    # The slide behind, tilted a little.
    cr.save()
    cr.translate(x + w * 0.12, y - h * 0.10)
    cr.rotate(-0.12)
    rounded(cr, 0, 0, w, h, size * 0.08)
    cr.set_source_rgba(1, 1, 1, 0.55)
    cr.fill_preserve()
    cr.set_source_rgb(*BLUE)
    cr.set_line_width(max(1.0, size * 0.03))
    cr.stroke()
    cr.restore()
    # The movie in front.
    rounded(cr, x, y, w, h, size * 0.08)
    gradient = cairo.LinearGradient(x, y, x, y + h)
    gradient.add_color_stop_rgb(0, *BLUE)
    gradient.add_color_stop_rgb(1, *NAVY)
    cr.set_source(gradient)
    cr.fill()
    cx, cy, r = x + w / 2, y + h / 2, h * 0.30
    cr.move_to(cx - r * 0.7, cy - r)
    cr.line_to(cx + r * 1.0, cy)
    cr.line_to(cx - r * 0.7, cy + r)
    cr.close_path()
    cr.set_source_rgb(*AMBER)
    cr.fill()
    # Film holes along the top and bottom edges.
    cr.set_source_rgba(1, 1, 1, 0.7)
    holes = 6
    for i in range(holes):
        hx = x + w * (i + 0.5) / holes - size * 0.025
        for hy in (y + size * 0.035, y + h - size * 0.085):
            cr.rectangle(hx, hy, size * 0.05, size * 0.05)
    cr.fill()


def text(cr, x, y, words, size, colour, bold=False, family="DejaVu Sans"):
    cr.select_font_face(family, cairo.FONT_SLANT_NORMAL,
                        cairo.FONT_WEIGHT_BOLD if bold else cairo.FONT_WEIGHT_NORMAL)
    cr.set_font_size(size)
    cr.set_source_rgb(*colour)
    cr.move_to(x, y)
    cr.show_text(words)
    return cr.text_extents(words)


def banner():
    width, height = 640, 96
    surface = cairo.ImageSurface(cairo.FORMAT_RGB24, width, height)
    cr = cairo.Context(surface)
    ground = cairo.LinearGradient(0, 0, width, 0)
    ground.add_color_stop_rgb(0, 1, 1, 1)
    ground.add_color_stop_rgb(0.45, 0.96, 0.97, 0.99)
    ground.add_color_stop_rgb(1, 0.87, 0.91, 0.96)
    cr.set_source(ground)
    cr.paint()
    # Soft waves behind the mark.
    for i, alpha in enumerate((0.10, 0.07, 0.05)):
        cr.move_to(250, height)
        cr.curve_to(330, 30 - i * 12, 450, 110 - i * 10, width, 20 + i * 14)
        cr.line_to(width, height)
        cr.close_path()
        cr.set_source_rgba(*BLUE, alpha)
        cr.fill()
    mark(cr, 336, 22, 56)
    # A line of the accent colour closes the banner.
    cr.rectangle(0, height - 3, width, 3)
    accent = cairo.LinearGradient(0, 0, width, 0)
    accent.add_color_stop_rgb(0, *AMBER)
    accent.add_color_stop_rgb(1, *ORANGE)
    cr.set_source(accent)
    cr.fill()
    surface.write_to_png(os.path.join(OUT, "203.png"))


def about():
    width, height = 480, 320
    surface = cairo.ImageSurface(cairo.FORMAT_RGB24, width, height)
    cr = cairo.Context(surface)
    ground = cairo.LinearGradient(0, 0, 0, height)
    ground.add_color_stop_rgb(0, 1, 1, 1)
    ground.add_color_stop_rgb(1, 0.93, 0.95, 0.98)
    cr.set_source(ground)
    cr.paint()

    # The product's panel on the left.
    panel = cairo.LinearGradient(0, 0, 0, height)
    panel.add_color_stop_rgb(0, *BLUE)
    panel.add_color_stop_rgb(1, *NAVY)
    cr.rectangle(0, 0, 262, height)
    cr.set_source(panel)
    cr.fill()
    for i, alpha in enumerate((0.08, 0.06, 0.04)):
        cr.move_to(0, height)
        cr.curve_to(60, 200 - i * 20, 160, 330 - i * 10, 262, 210 + i * 18)
        cr.line_to(262, height)
        cr.close_path()
        cr.set_source_rgba(1, 1, 1, alpha)
        cr.fill()
    cr.rectangle(262, 0, 4, height)
    cr.set_source_rgb(*AMBER)
    cr.fill()
    mark(cr, 28, 40, 84)
    text(cr, 28, 150, "Brindlecast", 30, (1, 1, 1), bold=True)
    text(cr, 30, 176, "Roru", 18, AMBER, bold=True)
    text(cr, 30, 206, "PowerPoint presentations", 12, (0.88, 0.92, 0.97))
    text(cr, 30, 222, "as Flash movies", 12, (0.88, 0.92, 0.97))
    text(cr, 30, 296, "\u00a9 Ombrel Works", 10, (0.75, 0.82, 0.90))

    # The four links: a heading above each area, the link's words inside it.
    links = [
        (285, 30, 133, "ON THE WEB", "Brindlecast web page"),
        (285, 99, 113, "MADE BY", "Ombrel Works"),
        (285, 157, 128, "MOVIES COMPILED BY", "Tarnquill compiler"),
        (285, 203, 120, "QUESTIONS?", "Write to support"),
    ]
    for x, y, w, heading, words in links:
        text(cr, x, y - 6, heading, 9, GREY, bold=True)
        cr.select_font_face("DejaVu Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_NORMAL)
        size = 11.0
        cr.set_font_size(size)
        while cr.text_extents(words).x_advance > w - 2 and size > 8:
            size -= 0.5
            cr.set_font_size(size)
        extents = text(cr, x + 1, y + 10.5, words, size, LINK)
        cr.rectangle(x + 1, y + 12, extents.x_advance, 1)
        cr.fill()
    surface.write_to_png(os.path.join(OUT, "205.png"))


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    banner()
    about()

/*
 * Draws every skin picture into in-memory images, either with Qt's painter or pixel by pixel, and
 * builds the Qt resource listings that name them. entries() pairs each path below resources/ with
 * a drawing function. draw_all calls those functions in table order and returns path and image
 * pairs. resource_files sorts the paths by prefix into the text of gui.qrc and images.qrc. Painted
 * pictures start on a transparent premultiplied canvas() and leave through finished(), while
 * per-pixel pictures write ARGB32 directly. The logo needs FreeSansBold.ttf under
 * HALVARO_FREEFONT_DIR and throws if it cannot be read.
 */
#include "skin_art.h"

#include <QColor>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRawFont>

#include <cmath>
#include <algorithm>
#include <functional>
#include <map>
#include <stdexcept>

namespace skin_art {

namespace {

// Used for the gear's tooth angles, for wheel_hue's degree conversion, for the spoke distance and
// for the saturation crescent's sine curve.
constexpr double pi = 3.14159265358979323846;

// The skin's palette.
const QColor text_colour(198, 213, 210);
// Border of an enabled check box; a disabled box uses a fixed (75, 75, 75) instead.
const QColor border_colour(99, 99, 99);
// Inside of an enabled check box.
const QColor field_colour(38, 38, 38);
// Inside of a disabled check box, the gap cut behind the eye's red stroke, and the fill right of
// the saturation crescent.
const QColor panel_colour(47, 47, 47);
// Multicolour icons hold this colour: the buttons tint their highlight from it.
const QColor icon_reference(129, 136, 133);

// A freshly constructed QImage holds uninitialised pixels, so the fill to transparent is what
// keeps every unpainted pixel fully transparent.
QImage canvas(int w, int h)
{
    // Premultiplied is the format the raster painter draws into fastest; finished() converts it
    // afterwards.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Converts painted images to non-premultiplied ARGB32, the pixel format art_file promises for
// painted pictures.
QImage finished(const QImage& image)
{
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Both hints are needed: antialiased edges for paths and smooth filtering for any scaled drawing.
void smooth(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
}

// Round caps and joins keep the ends and bends of ticks, arrows and strokes soft.
QPen round_pen(const QColor& c, double width)
{
    return QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// ---- button faces (9 x 9, cut in 3-pixel slices by the style sheets) ----

struct face_colours {
    // Aggregate order matters: entries() fills these seven colours positionally, with outline_top
    // first and bottom last.
    QColor outline_top, outline, top, left, centre, right, bottom;
};

// Every pixel is set explicitly, so no canvas fill is needed. The order of the tests decides
// overlaps: row 0 takes outline_top even at its corners, and row 1 takes top over columns 1 and 7.
// For example, (1, 7) falls to left because x == 1 is tested before y == 7, and (7, 7) gets right.
QImage button_face_normal(const face_colours& c)
{
    QImage image(9, 9, QImage::Format_ARGB32);
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 9; ++x) {
            QColor v = c.centre;
            // Row 0 is tested first, so (0, 0) and (8, 0) are outline_top rather than outline.
            if (y == 0)
                v = c.outline_top;
            else if (x == 0 || x == 8 || y == 8)
                v = c.outline;
            else if (y == 1)
                v = c.top;
            else if (x == 1)
                v = c.left;
            else if (x == 7)
                v = c.right;
            else if (y == 7)
                v = c.bottom;
            image.setPixel(x, y, v.rgba());
        }
    }
    return image;
}

// The pressed face is sunk: a black outline whose corners fade out, a dark top line as a
// shadow, and a darker centre.
QImage button_face_pressed(const QColor& top, const QColor& centre)
{
    // Every pixel is written, so the image needs no clearing first.
    QImage image(9, 9, QImage::Format_ARGB32);
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 9; ++x) {
            bool edge_x = x == 0 || x == 8;
            bool edge_y = y == 0 || y == 8;
            bool near_x = x == 1 || x == 7;
            bool near_y = y == 1 || y == 7;
            QColor v = centre;
            // The precedence runs corner, then pixel beside a corner, then the rest of the edge,
            // then row 1, then centre. For example, (0, 0) gets alpha 73, (0, 1) gets alpha 230,
            // (0, 4) is opaque black, and (1, 1) takes top.
            if (edge_x && edge_y)
                v = QColor(0, 0, 0, 73);
            else if ((edge_x && near_y) || (edge_y && near_x))
                v = QColor(0, 0, 0, 230);
            else if (edge_x || edge_y)
                v = QColor(0, 0, 0);
            else if (y == 1)
                v = top;
            image.setPixel(x, y, v.rgba());
        }
    }
    return image;
}

// A fully transparent 9 x 9 face; the same function serves both the blank normal and the blank
// pressed entry.
QImage blank_face()
{
    QImage image(9, 9, QImage::Format_ARGB32);
    // fill(0) writes transparent black into every ARGB32 pixel.
    image.fill(0);
    return image;
}

// ---- check boxes, combo box arrow, fader knob and strips ----

QImage checkbox(bool checked, bool enabled)
{
    QImage image = canvas(16, 16);
    QPainter p(&image);
    // Filling the whole box and then a rectangle inset by 1 leaves a one-pixel border on all four
    // sides.
    p.fillRect(0, 0, 16, 16, enabled ? border_colour : QColor(75, 75, 75));
    p.fillRect(1, 1, 14, 14, enabled ? field_colour : panel_colour);
    if (checked) {
        // Antialiasing is switched on only for the tick; the two rectangle fills are on whole
        // pixels either way.
        smooth(p);
        p.setPen(round_pen(enabled ? text_colour : QColor(100, 100, 100), 2.0));
        // The tick bends at (7, 11); its short arm rises 3 to the left and its long arm climbs to
        // (12, 4.5).
        p.drawPolyline(QPolygonF({QPointF(4.0, 8.0), QPointF(7.0, 11.0), QPointF(12.0, 4.5)}));
    }
    p.end();
    return finished(image);
}

QImage combobox_arrow()
{
    QImage image = canvas(24, 24);
    QPainter p(&image);
    smooth(p);
    p.setPen(Qt::NoPen);
    p.setBrush(text_colour);
    // A downward triangle, 8 units wide and 4.5 high, centred on x = 12 of the 24-unit box.
    p.drawPolygon(QPolygonF({QPointF(8, 10), QPointF(16, 10), QPointF(12, 14.5)}));
    p.end();
    return finished(image);
}

void draw_knob_disc(QPainter& p, const QRectF& box)
{
    // The highlight centre sits at 35 % across and 30 % down the box, with a radius of 0.7 times
    // the width. For the 38-unit knob box, that is a centre at (14.3, 12.4) and a radius of 26.6.
    QRadialGradient shine(box.left() + box.width() * 0.35, box.top() + box.height() * 0.3, box.width() * 0.7);
    shine.setColorAt(0.0, QColor(215, 218, 217));
    shine.setColorAt(1.0, QColor(112, 116, 114));
    // The outline width scales with the box: 38 / 26 is about 1.46 units for the fader knob.
    p.setPen(QPen(QColor(24, 24, 24), box.width() / 26.0));
    p.setBrush(shine);
    p.drawEllipse(box);
}

QImage fader_knob()
{
    QImage image = canvas(40, 40);
    QPainter p(&image);
    smooth(p);
    draw_knob_disc(p, QRectF(1.0, 1.0, 38.0, 38.0));
    p.setPen(QPen(QColor(60, 62, 61), 2.0));
    p.setBrush(Qt::NoBrush);
    // A 12-unit ring centred at (20, 20), the middle of the 40 x 40 knob.
    p.drawEllipse(QRectF(14.0, 14.0, 12.0, 12.0));
    p.end();
    return finished(image);
}

// 121 frames of 40 x 250 side by side; the fader shows the 22 x 230 part at (9, 10) of frame
// n for step n of 120 from the bottom.
QImage fader_strip(bool centre_mark)
{
    // 121 frames cover steps 0 to 120 inclusive.
    const int frames = 121;
    QImage image = canvas(40 * frames, 250);
    QPainter p(&image);
    smooth(p);
    for (int n = 0; n < frames; ++n) {
        // save and restore around each frame keep the per-frame translation from adding up across
        // frames.
        p.save();
        p.translate(40.0 * n, 0.0);
        p.setPen(QPen(QColor(70, 70, 70), 1.0));
        p.setBrush(QColor(24, 24, 24));
        // The groove runs from y = 17.5 to 232.5; the handle centre travels along it.
        p.drawRoundedRect(QRectF(17.5, 17.5, 5.0, 215.0), 2.5, 2.5);
        if (centre_mark) {
            p.setPen(QPen(QColor(120, 120, 120), 1.0));
            // The two ticks at y = 125.5 sit beside the groove, at the middle of its length.
            p.drawLine(QPointF(11.0, 125.5), QPointF(16.0, 125.5));
            p.drawLine(QPointF(24.0, 125.5), QPointF(29.0, 125.5));
        }
        // Step 0 puts the handle centre at y = 233 (bottom) and step 120 at 233 − 216 = 17 (top),
        // moving 1.8 units per step.
        double centre_y = 233.0 - 1.8 * n;
        QLinearGradient body(0.0, centre_y - 6.0, 0.0, centre_y + 6.0);
        body.setColorAt(0.0, QColor(178, 182, 180));
        body.setColorAt(1.0, QColor(104, 108, 106));
        p.setPen(QPen(QColor(20, 20, 20), 1.0));
        p.setBrush(body);
        p.drawRoundedRect(QRectF(10.5, centre_y - 6.0, 19.0, 12.0), 3.0, 3.0);
        p.setPen(QPen(QColor(50, 52, 51), 1.0));
        // A dark line across the handle marks its exact centre.
        p.drawLine(QPointF(13.0, centre_y), QPointF(27.0, centre_y));
        p.restore();
    }
    p.end();
    return finished(image);
}

// Opaque RGB32 with every pixel set, so it does not go through canvas() or finished().
QImage checkerboard()
{
    QImage image(20, 20, QImage::Format_RGB32);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            image.setPixel(x, y, (x < 10) == (y < 10) ? qRgb(128, 128, 128) : qRgb(255, 255, 255));
    return image;
}

// ---- frames of the main window's panels (9 x 9 nine-slice, centre unused) ----

QImage panel_border(bool flat_top)
{
    // Coordinates on .5 put the one-unit lines on pixel centres, so straight edges stay one pixel
    // sharp.
    QImage image = canvas(9, 9);
    QPainter p(&image);
    smooth(p);
    QPainterPath frame;
    // The flat-top frame is an open path starting and ending at y = 0, so no top edge is drawn;
    // only the two bottom corners are rounded, with radius 3.
    if (flat_top) {
        frame.moveTo(0.5, 0.0);
        frame.lineTo(0.5, 5.5);
        frame.quadTo(0.5, 8.5, 3.5, 8.5);
        frame.lineTo(5.5, 8.5);
        frame.quadTo(8.5, 8.5, 8.5, 5.5);
        frame.lineTo(8.5, 0.0);
    } else {
        // A closed rectangle with radius-3 corners on all four sides.
        frame.addRoundedRect(QRectF(0.5, 0.5, 8.0, 8.0), 3.0, 3.0);
    }
    p.setPen(QPen(QColor(84, 84, 84), 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawPath(frame);
    p.end();
    return finished(image);
}

// ---- icons: one-colour icons are white shapes (the buttons tint them), multicolour icons
// keep their colours and hold the reference grey ----

QImage icon_selection()
{
    QImage image = canvas(20, 20);
    QPainter p(&image);
    smooth(p);
    // Flat caps and miter joins keep the two corner strokes square-ended and sharp-cornered.
    p.setPen(QPen(Qt::white, 2.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    // Two L-shaped strokes that cross: one turns at the bottom left (5, 15) and the other at the
    // top right (15, 5).
    p.drawPolyline(QPolygonF({QPointF(5, 1), QPointF(5, 15), QPointF(19, 15)}));
    p.drawPolyline(QPolygonF({QPointF(1, 5), QPointF(15, 5), QPointF(15, 19)}));
    p.end();
    return finished(image);
}

QImage icon_angle()
{
    QImage image = canvas(20, 20);
    QPainter p(&image);
    smooth(p);
    p.setPen(round_pen(Qt::white, 1.6));
    p.drawLine(QPointF(2.0, 17.0), QPointF(18.0, 17.0));
    p.drawLine(QPointF(2.0, 17.0), QPointF(15.0, 4.0));
    p.setPen(round_pen(Qt::white, 1.2));
    // The rectangle (−8, 7, 20, 20) centres a radius-10 circle on the vertex (2, 17). Qt angles
    // are in sixteenths of a degree, so 0 to 45 * 16 sweeps the 45° between the base line and the
    // line to (15, 4), which climbs 13 for 13 across.
    p.drawArc(QRectF(2.0 - 10.0, 17.0 - 10.0, 20.0, 20.0), 0, 45 * 16);
    p.end();
    return finished(image);
}

QImage icon_invert()
{
    QImage image = canvas(17, 17);
    QPainter p(&image);
    smooth(p);
    p.setPen(QPen(Qt::white, 1.5));
    p.drawEllipse(QRectF(1.25, 1.25, 14.5, 14.5));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // The pie starts at 90° (top) and sweeps 180° counterclockwise, filling the left half of the
    // circle.
    p.drawPie(QRectF(1.25, 1.25, 14.5, 14.5), 90 * 16, 180 * 16);
    p.end();
    return finished(image);
}

// A square with diagonal hatching; the "off" picture hatches in red, green and blue inside a
// frame of the reference grey, the "on" picture is one white shape.
QImage icon_hatching(bool multicolour)
{
    QImage image = canvas(22, 22);
    QPainter p(&image);
    smooth(p);
    const QColor frame_colour = multicolour ? icon_reference : QColor(Qt::white);
    const QColor line_colours[3] = {QColor(214, 64, 56), QColor(70, 170, 80), QColor(70, 110, 220)};
    p.save();
    // Clipping to the inner 14 x 14 square stops the diagonals at the frame. save and restore drop
    // the clip before the frame is drawn.
    p.setClipRect(QRect(4, 4, 14, 14));
    for (int i = 0; i < 7; ++i) {
        QColor c = multicolour ? line_colours[i % 3] : QColor(Qt::white);
        p.setPen(QPen(c, 1.6));
        // The offset o runs from −10 to 20 in steps of 5. Each line climbs at 45°, shifted along
        // x; colours cycle i % 3, so i = 3 is red again.
        double o = -10.0 + 5.0 * i;
        p.drawLine(QPointF(2.0 + o, 20.0), QPointF(20.0 + o, 2.0));
    }
    p.restore();
    p.setPen(QPen(frame_colour, 2.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    // The 2-unit pen on the rectangle (3, 3, 16, 16) covers 2 to 4 on the inner side of each edge,
    // just around the clipped hatching.
    p.drawRect(QRect(3, 3, 16, 16));
    p.end();
    return finished(image);
}

// A quadratic curve's midpoint lies halfway between its chord and its control point. Putting the
// controls 2 × half_height above and below the centre therefore makes the outline reach exactly
// half_height. For example, 5.5 for the icon gives an eye 11 units tall and 19 wide.
QPainterPath eye_outline(const QPointF& c, double half_width, double half_height)
{
    QPainterPath eye;
    eye.moveTo(c.x() - half_width, c.y());
    eye.quadTo(c.x(), c.y() - 2.0 * half_height, c.x() + half_width, c.y());
    eye.quadTo(c.x(), c.y() + 2.0 * half_height, c.x() - half_width, c.y());
    eye.closeSubpath();
    return eye;
}

// Open eye (white shape) and struck-through eye (reference grey with a red stroke).
QImage icon_eye(bool struck)
{
    QImage image = canvas(23, 22);
    QPainter p(&image);
    smooth(p);
    const QColor c = struck ? icon_reference : QColor(Qt::white);
    const QPointF centre(11.5, 11.0);
    p.setPen(QPen(c, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawPath(eye_outline(centre, 9.5, 5.5));
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(centre, 3.2, 3.2);
    if (struck) {
        // A 3.6-wide stroke in the panel colour goes under the 1.6-wide red one. It cuts a 1-unit
        // gap on each side through the outline and pupil.
        p.setPen(QPen(panel_colour, 3.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5.0, 18.0), QPointF(18.0, 4.0));
        p.setPen(QPen(QColor(214, 64, 56), 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5.0, 18.0), QPointF(18.0, 4.0));
    }
    p.end();
    return finished(image);
}

QImage icon_gear_wheel()
{
    QImage image = canvas(40, 40);
    QPainter p(&image);
    smooth(p);
    const int teeth = 8;
    const double outer = 18.5, inner = 14.0;
    QPolygonF rim;
    // Four points per tooth make 32 rim points. i / 4 is integer division and gives the tooth
    // index; i % 4 picks the step. For example, i = 5 is tooth 1 at step 0.18, an outer-radius
    // point at angle 2π × 1.18 / 8.
    for (int i = 0; i < teeth * 4; ++i) {
        // each tooth: rise, top, fall, gap; the angles make the tooth a little narrower than the gap
        static const double steps[4] = {0.0, 0.18, 0.5, 0.68};
        double a = 2.0 * pi * (i / 4 + steps[i % 4]) / teeth;
        // Steps 1 and 2 (0.18 and 0.5) are the tooth top at radius 18.5; steps 0 and 3 sit on the
        // root at 14.
        double r = (i % 4 == 1 || i % 4 == 2) ? outer : inner;
        rim << QPointF(20.0 + r * std::cos(a), 20.0 + r * std::sin(a));
    }
    QPainterPath gear;
    gear.addPolygon(rim);
    gear.closeSubpath();
    gear.addEllipse(QPointF(20.0, 20.0), 6.0, 6.0);
    // With odd-even filling, the radius-6 circle inside the rim fills zero times for a pixel
    // inside both shapes, so it becomes a hole.
    gear.setFillRule(Qt::OddEvenFill);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(gear);
    p.end();
    return finished(image);
}

QImage icon_info_round()
{
    QImage image = canvas(40, 40);
    QPainter p(&image);
    smooth(p);
    // A 3-unit ring of radius 17.5 around the centre reaches 19 units out, just inside the 40 x 40
    // box.
    p.setPen(QPen(Qt::white, 3.0));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(20.0, 20.0), 17.5, 17.5);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(20.0, 11.5), 2.6, 2.6);
    p.drawRoundedRect(QRectF(17.75, 16.5, 4.5, 14.0), 1.0, 1.0);
    p.end();
    return finished(image);
}

// Folder with its front flap open, scaled to the given box (the drop-down's "load" picture
// and the image area's small load icon).
void draw_folder(QPainter& p, const QRectF& box)
{
    // The folder is designed on a 48 x 44 grid and scaled to the box. For icon_load's 14 x 13 box,
    // the factors are about 0.29 and 0.30; save and restore keep the transform local.
    p.save();
    p.translate(box.topLeft());
    p.scale(box.width() / 48.0, box.height() / 44.0);
    QPainterPath back;
    back.moveTo(3, 7);
    back.lineTo(17, 7);
    back.lineTo(21, 11);
    back.lineTo(39, 11);
    back.lineTo(39, 17);
    back.lineTo(11, 17);
    // The back's lower edge slants from (11, 17) down to (3, 37), running parallel to the front
    // panel's left edge.
    back.lineTo(3, 37);
    back.closeSubpath();
    QPainterPath front;
    front.moveTo(12, 20);
    front.lineTo(46, 20);
    front.lineTo(38, 38);
    front.lineTo(4, 38);
    front.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(back);
    p.drawPath(front);
    p.restore();
}

QImage picture_load()
{
    QImage image = canvas(48, 44);
    QPainter p(&image);
    smooth(p);
    draw_folder(p, QRectF(0, 0, 48, 44));
    p.end();
    return finished(image);
}

// An arrow leaving an open box upward.
QImage picture_export()
{
    QImage image = canvas(40, 55);
    QPainter p(&image);
    smooth(p);
    p.setPen(QPen(Qt::white, 3.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    // The box is open at the top between x = 13 and 27, so the arrow shaft at x = 20 leaves
    // through the gap.
    p.drawPolyline(QPolygonF({QPointF(13, 25.5), QPointF(4.5, 25.5), QPointF(4.5, 51.5), QPointF(35.5, 51.5),
                              QPointF(35.5, 25.5), QPointF(27, 25.5)}));
    p.drawLine(QPointF(20.0, 40.0), QPointF(20.0, 12.0));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // The arrowhead tip is at y = 2 and its 18-wide base is at y = 13, overlapping the shaft's top
    // end at 12.
    p.drawPolygon(QPolygonF({QPointF(20.0, 2.0), QPointF(29.0, 13.0), QPointF(11.0, 13.0)}));
    p.end();
    return finished(image);
}

// Shared setup for the 14 x 14 one-colour icons: transparent canvas, smoothing, the caller's
// drawing, and the conversion to ARGB32.
QImage small_icon(const std::function<void(QPainter&)>& draw)
{
    QImage image = canvas(14, 14);
    QPainter p(&image);
    smooth(p);
    draw(p);
    p.end();
    return finished(image);
}

QImage icon_paste()
{
    return small_icon([](QPainter& p) {
        p.setPen(QPen(Qt::white, 1.4));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(2.2, 2.7, 9.6, 10.6), 1.0, 1.0);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(4.5, 1.0, 5.0, 3.2), 1.0, 1.0);
        p.drawRect(QRectF(4.5, 6.5, 5.0, 1.2));
        p.drawRect(QRectF(4.5, 9.3, 5.0, 1.2));
    });
}

QImage icon_arrow(bool left)
{
    return small_icon([left](QPainter& p) {
        p.setPen(round_pen(Qt::white, 2.0));
        // Left arrow: tip at x = 4 with the arms back at 9.5. Right arrow: tip at x = 10 with the
        // arms at 4.5. Both fill about the same middle band.
        double tip = left ? 4.0 : 10.0, back = left ? 9.5 : 4.5;
        p.drawPolyline(QPolygonF({QPointF(back, 2.0), QPointF(tip, 7.0), QPointF(back, 12.0)}));
    });
}

QImage icon_load()
{
    // The folder is squeezed into 14 x 13, starting one unit down.
    return small_icon([](QPainter& p) { draw_folder(p, QRectF(0.0, 1.0, 14.0, 13.0)); });
}

QImage icon_save()
{
    return small_icon([](QPainter& p) {
        p.setPen(round_pen(Qt::white, 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawLine(QPointF(7.0, 1.5), QPointF(7.0, 8.5));
        p.drawPolyline(QPolygonF({QPointF(4.0, 6.0), QPointF(7.0, 9.0), QPointF(10.0, 6.0)}));
        p.drawPolyline(QPolygonF({QPointF(1.5, 9.0), QPointF(1.5, 12.5), QPointF(12.5, 12.5), QPointF(12.5, 9.0)}));
    });
}

// Grey field with a struck-through eye: the tile of a file that cannot be decoded.
QImage no_preview()
{
    QImage image = canvas(112, 80);
    QPainter p(&image);
    smooth(p);
    // Unlike the icons, this tile is opaque: the grey fills every pixel first.
    p.fillRect(0, 0, 112, 80, QColor(66, 66, 66));
    const QColor ink(120, 122, 121);
    const QPointF centre(56.0, 40.0);
    p.setPen(QPen(ink, 2.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(eye_outline(centre, 24.0, 13.0));
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawEllipse(centre, 7.5, 7.5);
    // The 7-wide background stroke clears a gap of 2.25 units on each side of the 2.5-wide ink
    // stroke drawn over it.
    p.setPen(QPen(QColor(66, 66, 66), 7.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(38.0, 62.0), QPointF(74.0, 18.0));
    p.setPen(QPen(ink, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(38.0, 62.0), QPointF(74.0, 18.0));
    p.end();
    return finished(image);
}

// ---- emblem, logo and window icon ----

// A film frame with sprocket holes around a disc that turns from negative (orange, top
// left) to positive (blue, bottom right), drawn into a square box of side 140 units.
void draw_emblem(QPainter& p)
{
    // The emblem is a rounded square with a 4-unit margin inside the 140-unit box.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 31, 31));
    p.drawRoundedRect(QRectF(4.0, 4.0, 132.0, 132.0), 18.0, 18.0);
    p.setBrush(QColor(150, 158, 155));
    for (int i = 0; i < 6; ++i) {
        // Six holes per row at x = 16, 36, … 116: one row at the top (y = 11) and one at the
        // bottom (y = 122).
        double x = 16.0 + 20.0 * i;
        p.drawRoundedRect(QRectF(x, 11.0, 9.0, 7.0), 1.5, 1.5);
        p.drawRoundedRect(QRectF(x, 122.0, 9.0, 7.0), 1.5, 1.5);
    }
    QRectF disc(27.0, 27.0, 86.0, 86.0);
    p.setBrush(QColor(205, 118, 52));
    // From 45° counterclockwise through 180° covers the top-left half of the disc; the second pie
    // starts at 225° and covers the bottom-right half.
    p.drawPie(disc, 45 * 16, 180 * 16);
    p.setBrush(QColor(50, 137, 203));
    p.drawPie(disc, 225 * 16, 180 * 16);
    p.setPen(QPen(QColor(198, 213, 210), 3.0));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(disc);
    // The line lies on the 45° diameter between the two halves. The disc centre is (70, 70) with
    // radius 43, and 43 × cos 45° is about 30.4, so it runs from 70 − 30.4 to 70 + 30.4.
    p.drawLine(QPointF(39.6, 100.4), QPointF(100.4, 39.6));
}

QPainterPath word_path(const QString& text, double pixel_size)
{
    // A failed read throws; main catches std::exception, prints it and exits with status 1.
    QRawFont font(QStringLiteral(HALVARO_FREEFONT_DIR "/FreeSansBold.ttf"), pixel_size, QFont::PreferNoHinting);
    if (!font.isValid())
        throw std::runtime_error("FreeSansBold.ttf could not be read from " HALVARO_FREEFONT_DIR);
    // One glyph per string position here; the kerned advances are taken for exactly these glyphs,
    // so both vectors have the same length.
    QVector<quint32> glyphs = font.glyphIndexesForString(text);
    QVector<QPointF> advances = font.advancesForGlyphIndexes(glyphs, QRawFont::KernedAdvances);
    QPainterPath path;
    // The pen starts at the origin, which is the baseline. Glyph outlines rise into negative y, so
    // the caller's translation sets where the baseline lands.
    QPointF pen(0.0, 0.0);
    for (int i = 0; i < glyphs.size(); ++i) {
        path.addPath(font.pathForGlyph(glyphs[i]).translated(pen));
        pen += advances[i];
    }
    return path;
}

// The logo is 458 x 140 units: the emblem, then the name on its baseline.
void draw_logo(QPainter& p)
{
    draw_emblem(p);
    QPainterPath name = word_path(QStringLiteral("Halvaro"), 84.0);
    // the name fills the space right of the emblem, whatever the font's advances
    const double room = 458.0 - 158.0 - 6.0;
    // min with 1 lets the name only shrink, never grow. For example, a path whose right edge is
    // 320 gives a factor of 294 / 320, about 0.92.
    const double fit = std::min(1.0, room / name.boundingRect().right());
    p.save();
    // The name starts 158 units from the left with its baseline at y = 100.
    p.translate(158.0, 100.0);
    p.scale(fit, fit);
    p.setPen(Qt::NoPen);
    p.setBrush(text_colour);
    p.drawPath(name);
    p.restore();
}

QImage logo(int width, int height)
{
    QImage image = canvas(width, height);
    QPainter p(&image);
    smooth(p);
    // Only the height sets the scale, so the width has to follow 458 : 140. For 118 x 36, the
    // scale is 36 / 140, about 0.257, and 458 units become about 117.8 pixels.
    p.scale(height / 140.0, height / 140.0);
    draw_logo(p);
    p.end();
    return finished(image);
}

QImage window_icon()
{
    QImage image = canvas(256, 256);
    QPainter p(&image);
    smooth(p);
    // Maps the 140-unit emblem onto 256 pixels, a factor of about 1.83.
    p.scale(256.0 / 140.0, 256.0 / 140.0);
    draw_emblem(p);
    p.end();
    return finished(image);
}

// ---- tint wheel backgrounds ----

// Average of n x n samples per pixel of a colour function; keeps the arithmetic in doubles
// so the result does not depend on the painter.
QImage sampled(int w, int h, const std::function<QColor(int x, int y, double sx, double sy)>& colour_at)
{
    // There are 16 samples per pixel at offsets 0.125, 0.375, 0.625 and 0.875 in each direction.
    // The callback receives the whole pixel (x, y) and the sample point (sx, sy).
    const int n = 4;
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            double r = 0, g = 0, b = 0, a = 0;
            for (int j = 0; j < n; ++j) {
                for (int i = 0; i < n; ++i) {
                    // Colours are weighted by their own alpha before averaging. For example, 8
                    // opaque red samples and 8 transparent ones give r = 255 and alpha 2040 / 16 =
                    // 127.5, which rounds to 128.
                    QColor c = colour_at(x, y, x + (i + 0.5) / n, y + (j + 0.5) / n);
                    double alpha = c.alpha();
                    r += c.red() * alpha;
                    g += c.green() * alpha;
                    b += c.blue() * alpha;
                    a += alpha;
                }
            }
            // When every sample is transparent, the sum of alphas is zero; the pixel is written as
            // 0 and the division is skipped.
            if (a <= 0.0) {
                image.setPixel(x, y, 0);
                continue;
            }
            auto channel = [](double v) { return int(std::lround(std::min(255.0, std::max(0.0, v)))); };
            image.setPixel(x, y, qRgba(channel(r / a), channel(g / a), channel(b / a), channel(a / (n * n))));
        }
    }
    return image;
}

// The wheel's hue at an offset from its centre (screen y downward): 0 straight up, 90 to the
// left, 180 down, 270 to the right, as the tint wheel reads a press.
double wheel_hue(double dx, double dy)
{
    // Negating atan2 turns screen-down y into counterclockwise angles, and −90 moves zero to
    // straight up. For up (0, −1): −(−90) + 270 = 360, which fmod makes 0. For left (−1, 0): −180
    // + 270 = 90. For right: 270.
    double hue = std::atan2(dy, dx) * -180.0 / pi + 360.0 - 90.0;
    hue = std::fmod(hue, 360.0);
    if (hue < 0.0)
        hue += 360.0;
    return hue;
}

QImage tint_wheel_background()
{
    // Layers from the centre out: shaded disc with spokes up to 100.5, a dark ring to 103, the hue
    // rim to 121, then transparent.
    const double centre = 121.0, outer = 121.0, rim_inner = 103.0, ring_inner = 100.5;
    return sampled(242, 242, [=](int x, int y, double sx, double sy) {
        double dx = sx - centre, dy = sy - centre;
        double d = std::sqrt(dx * dx + dy * dy);
        if (d > outer)
            return QColor(0, 0, 0, 0);
        if (d >= rim_inner) {
            // the rim takes the colour the marker shows at full strength for this pixel's hue
            double hue = wheel_hue(x + 0.5 - centre, y + 0.5 - centre);
            return QColor::fromHsv(int(hue), 255, 255);
        }
        if (d >= ring_inner)
            return QColor(18, 18, 18);
        // Folding the hue to −22.5 up to 22.5 around the nearest multiple of 45 gives eight
        // spokes. d × sin of that angle is the distance from the spoke line. For example, d = 50
        // at 0.5° gives about 0.44, under 0.6, so it is drawn as spoke.
        double spoke_hue = std::fmod(wheel_hue(dx, dy) + 22.5, 45.0) - 22.5;
        double spoke_distance = std::abs(d * std::sin(spoke_hue * pi / 180.0));
        if (d > 12.0 && spoke_distance < 0.6)
            return QColor(72, 72, 72);
        // The shade falls with the radius: 52 at the centre and int(52 − 13.97), or 38, at d =
        // 100.
        int shade = int(52.0 - 14.0 * d / ring_inner);
        return QColor(shade, shade, shade);
    });
}

// 150 x 206, drawn by the tint wheel into (10, 20, 86, 119): the crescent follows the
// saturation pointer, whose left end runs along x = 35 + 20 sin(-pi s), y = 130 - 106 s.
QImage saturation_background()
{
    // Maps this 150 x 206 image onto the 86 x 119 area the tint wheel draws it into, so wx and wy
    // are in tint-wheel coordinates.
    const double sx_scale = 86.0 / 150.0, sy_scale = 119.0 / 206.0;
    return sampled(150, 206, [=](int, int y, double sx, double sy) {
        // Rows 0 to 8 and 197 to 205 stay transparent.
        if (y <= 8 || y >= 197)
            return QColor(0, 0, 0, 0);
        double wx = 10.0 + sx * sx_scale;
        double wy = 20.0 + sy * sy_scale;
        // wy = 133 gives s = 0 and wy = 27 gives s = 1. Outside that range s is clamped.
        double s = std::min(1.0, std::max(0.0, (133.0 - wy) / 106.0));
        // For s = 0.5, sin(−π/2) = −1, so left = 35 − 20 − 6 = 9. The colour band covers 9 to 25,
        // the black edge 25 to 28, and the panel colour starts at 28.
        double left = 35.0 + 20.0 * std::sin(-pi * s) - 6.0;
        if (wx < left)
            return QColor(0, 0, 0, 0);
        if (wx < left + 16.0) {
            // Blends from the bottom colour at s = 0 to the top at s = 1. For s = 0.5 this gives
            // (114, 173, 61), since 46 + 68 + 0.5 truncates to 114.
            auto mix = [s](int top, int bottom) { return int(bottom + (top - bottom) * s + 0.5); };
            return QColor(mix(182, 46), mix(204, 142), mix(64, 58));
        }
        if (wx < left + 19.0)
            return QColor(0, 0, 0);
        return panel_colour;
    });
}

// One table row: the output path below resources/ and the function that draws it. The path's
// prefix decides which .qrc lists it.
struct art_entry {
    const char* path;
    std::function<QImage()> draw;
};

std::vector<art_entry> entries()
{
    // Positional in face_colours order: outline_top, outline, top, left, centre, right, bottom.
    const face_colours dark_colours = {QColor(0, 0, 0), QColor(0, 0, 0), QColor(76, 76, 76), QColor(55, 55, 55),
                                       QColor(36, 36, 36), QColor(35, 35, 35), QColor(33, 33, 33)};
    const face_colours header_colours = {QColor(21, 21, 21), QColor(12, 12, 12), QColor(93, 95, 94), QColor(83, 85, 84),
                                         QColor(48, 50, 49), QColor(44, 45, 45), QColor(40, 41, 40)};
    // The table order is the order of draw_all's result and of the entries in each .qrc.
    return {
        {"gui/button/dark_normal.png", [=] { return button_face_normal(dark_colours); }},
        {"gui/button/dark_pressed.png", [] { return button_face_pressed(QColor(35, 35, 35), QColor(15, 15, 15)); }},
        {"gui/button/blank_normal.png", blank_face},
        {"gui/button/blank_pressed.png", blank_face},
        {"gui/button/header_normal.png", [=] { return button_face_normal(header_colours); }},
        {"gui/button/header_pressed.png", [] { return button_face_pressed(QColor(35, 35, 35), QColor(26, 26, 26)); }},
        {"gui/checkbox/unchecked.png", [] { return checkbox(false, true); }},
        {"gui/checkbox/checked.png", [] { return checkbox(true, true); }},
        {"gui/checkbox/disabled_unchecked.png", [] { return checkbox(false, false); }},
        {"gui/checkbox/disabled_checked.png", [] { return checkbox(true, false); }},
        {"gui/combobox/arrow.png", combobox_arrow},
        {"gui/fader/slider_knob.png", fader_knob},
        {"gui/fader/fader_normal_center_mark_vertical.png", [] { return fader_strip(true); }},
        {"gui/fader/fader_normal_no_center_mark_vertical.png", [] { return fader_strip(false); }},
        {"gui/graphics_view/background.png", checkerboard},
        {"images/border.png", [] { return panel_border(false); }},
        {"images/border_topflat.png", [] { return panel_border(true); }},
        {"images/logo.png", [] { return logo(458, 140); }},
        {"images/logo_small.png", [] { return logo(118, 36); }},
        {"images/no_preview.png", no_preview},
        {"images/icon_selection.png", icon_selection},
        {"images/icon_angle.png", icon_angle},
        {"images/icon_invert.png", icon_invert},
        {"images/icon_hatching_off.png", [] { return icon_hatching(true); }},
        {"images/icon_hatching_on.png", [] { return icon_hatching(false); }},
        {"images/icon_eye_active.png", [] { return icon_eye(false); }},
        {"images/icon_eye_inactive.png", [] { return icon_eye(true); }},
        {"images/icon_gear_wheel.png", icon_gear_wheel},
        {"images/info_round.png", icon_info_round},
        {"images/load.png", picture_load},
        {"images/icon_export.png", picture_export},
        {"images/icon_paste.png", icon_paste},
        {"images/icon_arrow_left.png", [] { return icon_arrow(true); }},
        {"images/icon_load.png", icon_load},
        {"images/icon_arrow_right.png", [] { return icon_arrow(false); }},
        {"images/icon_save.png", icon_save},
        {"images/master_xy_background.png", tint_wheel_background},
        {"images/global_saturation_background.png", saturation_background},
        {"icons/hicolor/256x256/apps/halvaro.png", window_icon},
    };
}

QByteArray qrc_text(const std::vector<std::pair<QString, QString>>& files)
{
    QByteArray text = "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/\">\n";
    for (const auto& f : files) {
        if (f.first == f.second)
            text += "    <file>" + f.first.toUtf8() + "</file>\n";
        else
            text += "    <file alias=\"" + f.first.toUtf8() + "\">" + f.second.toUtf8() + "</file>\n";
    }
    text += "</qresource>\n</RCC>\n";
    return text;
}

} // namespace

// Draws in table order. An exception from a drawing function, such as the unreadable font in
// word_path, leaves through here with nothing returned.
std::vector<art_file> draw_all()
{
    std::vector<art_file> files;
    for (const art_entry& e : entries())
        files.push_back({QString::fromLatin1(e.path), e.draw()});
    return files;
}

// gui/ paths go to gui.qrc; images/ and the icons/ window icon go to images.qrc. Any other prefix
// would be drawn and written but listed nowhere.
std::vector<std::pair<QString, QByteArray>> resource_files(const std::vector<art_file>& files)
{
    // resource name -> file below resources/
    std::vector<std::pair<QString, QString>> gui, images;
    for (const art_file& f : files) {
        if (f.path.startsWith("gui/"))
            gui.push_back({f.path, f.path});
        else if (f.path.startsWith("images/"))
            images.push_back({f.path, f.path});
        else if (f.path.startsWith("icons/"))
            // the main window asks for ":/icons.icns"; Qt reads the PNG inside by its contents
            images.push_back({QStringLiteral("icons.icns"), f.path});
    }
    // Both listings are returned even if one is empty; qrc_text then writes just the opening and
    // closing tags.
    return {{QStringLiteral("gui.qrc"), qrc_text(gui)}, {QStringLiteral("images.qrc"), qrc_text(images)}};
}

} // namespace skin_art

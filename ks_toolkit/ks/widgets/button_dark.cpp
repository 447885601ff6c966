/*
 * Dark-skin push buttons. update_stylesheet builds one Qt style sheet from templated rules whose
 * %1, %2 and %3 take the skin type, the text alignment and extra declarations, and every setter
 * stores its value and rebuilds the sheet. Icons go through img_highlighter, which loads a file
 * once and makes normal, hover and disabled pictures. get_custom_paint_ex returns a painter that
 * picks one of these by the button's state at paint time. paintEvent layers the style-sheet
 * drawing, that painter and paint_after. The mouse handlers add press-and-hold checking and
 * unchecking inside an exclusive QButtonGroup.
 */
#include "button_dark.h"

#include "ks/foundation/exception.h"
#include "ks/foundation/guarded_call.h"

#include <QButtonGroup>
#include <QDebug>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ks {

bool button_dark::enable_padding = true;

namespace {

QRgb* row(QImage& image, int y)
{
    // scanLine gives raw bytes, and reading them as QRgb only works for 32-bit formats, which is
    // why every image is converted to Format_ARGB32 before this is used.
    return reinterpret_cast<QRgb*>(image.scanLine(y));
}

} // namespace

// ---- img_highlighter ----

void button_dark::img_highlighter::update()
{
    // An empty path leaves the previous pictures and width untouched.
    if (path.isEmpty())
        return;
    // One load, three copies. Palette and opaque files arrive as 8- or 24-bit pictures: the
    // recolouring walks 32-bit pixels with a straight alpha, so everything becomes that first.
    QImage loaded = QImage(path).convertToFormat(QImage::Format_ARGB32);
    // Each copy detaches from the shared pixels on its first scanLine write, so recolouring one
    // leaves the others alone. A file that fails to load gives null pictures, create_images then
    // does nothing, and width becomes 0.
    image_normal = std::make_unique<QImage>(loaded);
    image_highlight = std::make_unique<QImage>(loaded);
    image_disabled = std::make_unique<QImage>(loaded);
    create_images(image_normal.get(), image_highlight.get(), image_disabled.get());
    width = image_normal->width();
}

void button_dark::img_highlighter::create_images(QImage* normal, QImage* highlight, QImage* disabled) const
{
    if (!normal || !highlight || !disabled || normal->isNull())
        return;
    for (QImage* image : {normal, highlight, disabled})
        if (image->format() != QImage::Format_ARGB32)
            *image = image->convertToFormat(QImage::Format_ARGB32);
    const int w = normal->width(), h = normal->height();
    // Mismatched sizes stop here, after conversion but before any recolouring.
    if (highlight->size() != normal->size() || disabled->size() != normal->size())
        return;

    // Single-colour mode keeps only each pixel's alpha: normal takes color's RGB, highlight takes
    // color_highlight's, and disabled takes color's RGB with the alpha halved.
    if (!multicolor) {
        const QRgb rgb = color.value & 0x00ffffffu;
        const QRgb rgb_highlight = color_highlight.value & 0x00ffffffu;
        for (int y = 0; y < h; ++y) {
            QRgb* n = row(*normal, y);
            QRgb* hl = row(*highlight, y);
            QRgb* d = row(*disabled, y);
            for (int x = 0; x < w; ++x) {
                n[x] = (n[x] & 0xff000000u) | rgb;
                hl[x] = (hl[x] & 0xff000000u) | rgb_highlight;
                // Shifting the whole pixel right and masking the top byte halves the alpha and
                // drops the bit that slides into red: alpha 0xff becomes 0x7f, and 0x80 becomes
                // 0x40.
                d[x] = ((d[x] >> 1) & 0x7f000000u) | rgb;
            }
        }
        return;
    }

    // The reference is the pixel nearest to `color` (first of equals), black when none is
    // nearer than the largest possible distance.
    int best = 765;
    QRgb reference = 0;
    // The distance is Manhattan over RGB, with transparent pixels included. The best > 0 test ends
    // the outer loop after an exact match breaks the inner one. Example: color (200,100,50)
    // against pixel (190,110,50) gives 20.
    for (int y = 0; y < h && best > 0; ++y) {
        const QRgb* n = row(*normal, y);
        for (int x = 0; x < w; ++x) {
            int distance = std::abs(qBlue(n[x]) - color.b()) + std::abs(qGreen(n[x]) - color.g()) +
                           std::abs(qRed(n[x]) - color.r());
            if (distance < best) {
                best = distance;
                reference = n[x];
                if (best == 0)
                    break;
            }
        }
    }
    // Every highlight pixel moves by the offset that takes the reference to color_highlight,
    // clamped per channel. Reference (190,110,50) and color_highlight (255,200,0) give
    // (+65,+90,-50), so pixel (100,100,100) becomes (165,190,50). The normal picture stays as
    // loaded.
    const int shift_r = color_highlight.r() - qRed(reference);
    const int shift_g = color_highlight.g() - qGreen(reference);
    const int shift_b = color_highlight.b() - qBlue(reference);
    auto clamp = [](int v) { return std::min(255, std::max(0, v)); };
    for (int y = 0; y < h; ++y) {
        QRgb* hl = row(*highlight, y);
        QRgb* d = row(*disabled, y);
        for (int x = 0; x < w; ++x) {
            QRgb p = hl[x];
            hl[x] = qRgba(clamp(qRed(p) + shift_r), clamp(qGreen(p) + shift_g), clamp(qBlue(p) + shift_b), qAlpha(p));
            d[x] = ((d[x] >> 1) & 0x7f000000u) | (d[x] & 0x00ffffffu);
        }
    }
}

button_dark::paint_function button_dark::img_highlighter::get_custom_paint_ex(int x, int y)
{
    // The lambda captures this and reads the pictures at each paint, so a later load on the same
    // highlighter changes what an installed painter draws, and the highlighter must outlive the
    // painter.
    return [this, x, y](QPainter& painter, QPushButton* button) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        button_dark* bd = qobject_cast<button_dark*>(button);
        KS_ASSERT(bd);
        const QImage* image = nullptr;
        // Disabled wins over hover and highlighted-when-checked, which win over normal.
        if (!bd->isEnabled())
            image = image_disabled.get();
        else if (bd->underMouse() || (bd->highlight_when_checked && bd->isCheckable() && bd->isChecked()))
            image = image_highlight.get();
        else
            image = image_normal.get();
        const int w = bd->width(), h = bd->height();
        if (image && !image->isNull() && image_normal) {
            if (!bd->scale_icon) {
                // Centring uses the normal picture's size for all three pictures, which share it:
                // a 100-wide button and a 24-wide icon give x = 38.
                int px = x == -1 ? (w - image_normal->width()) / 2 : x;
                int py = y == -1 ? (h - image_normal->height()) / 2 : y;
                painter.drawImage(QPoint(px, py), *image);
            } else {
                const int s = bd->scaled_icon_width;
                QRect target(0, 0, w, h);
                if (s >= 1) {
                    // The target height follows the button's aspect, not the image's: w 80, h 40
                    // and scaled_icon_width 20 give t = 10 and target (30, 15, 20, 10). Below 1
                    // the image fills the whole button.
                    int t = int(std::lround(float(h) * float(s) / float(w)));
                    target = QRect(w / 2 - s / 2, h / 2 - t / 2, s, t);
                }
                painter.drawImage(target, *image);
            }
        }
        // The 2-pixel frame runs along the button edge, only for checkable buttons that are
        // checked and only when frame_when_checked is set.
        if (bd->frame_when_checked && bd->isCheckable() && bd->isChecked()) {
            painter.setPen(QPen(QColor(129, 136, 133), 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(QRect(QPoint(0, 0), QPoint(w - 1, h - 1)));
        }
    };
}

void button_dark::img_highlighter::load(const QString& file)
{
    // A missing file is only logged. The path is still stored and update yields null pictures, so
    // nothing is drawn and width becomes 0.
    if (!QFileInfo::exists(file))
        qDebug() << "Can't open icon" << file;
    path = file;
    update();
}

// ---- button_dark ----

button_dark::button_dark(QWidget* parent) : button_dark(QString(), parent) {}

button_dark::button_dark(const QString& text, QWidget* parent) : QPushButton(text, parent)
{
    // %1 picks the skin pictures, %2 the text alignment, and %3 later receives the padding and
    // text-colour declarations. The rule is left open so the optional padding can join it before
    // the closing brace.
    style_base = QStringLiteral(
        "QPushButton{color:rgb(198,213,210);border-style:none;border-width:3px;border-image:url(:/gui/button/"
        "%1_normal.png) 3 stretch;text-align:%2;%3;background:transparent;");
    if (enable_padding)
        style_base += QStringLiteral("padding: 0.25em 1em;");
    style_base += QStringLiteral(
        "}QPushButton::hover{color:#f0f0f0;}QToolTip{border:1px solid "
        "rgb(99,99,99);background-image:none;background-color:rgb(47,47,47);}");
    type = default_type;
    update_stylesheet();
    setFocusPolicy(Qt::NoFocus);
}

void button_dark::set_type(const QString& t)
{
    type = t;
    update_stylesheet();
}

void button_dark::set_text_align(const QString& align)
{
    text_align = align;
    update_stylesheet();
}

void button_dark::set_style(bool frame, bool checked_style, bool highlight, bool pressed_style)
{
    frame_when_checked = frame;
    use_checked_style = checked_style;
    highlight_when_checked = highlight;
    use_pressed_style = pressed_style;
    update_stylesheet();
}

void button_dark::set_extra_padding(int pixels)
{
    extra_padding = pixels;
    update_stylesheet();
}

void button_dark::set_text_color(const pixel_argb& c)
{
    text_color = c;
    text_color_set = true;
    update_stylesheet();
}

void button_dark::reset_text_color()
{
    text_color_set = false;
    update_stylesheet();
}

void button_dark::update_stylesheet()
{
    // Placeholders are filled with replace(): the flat sheets have none, and a stray "%" in a
    // value must not be taken for one.
    QString s = style_base;
    if (use_checked_style)
        s += style_checked;
    if (use_pressed_style)
        s += style_pressed;
    // Type and alignment are filled into the base rule and both state rules, since the checked and
    // pressed rules also name their picture by %1.
    s.replace(QLatin1String("%1"), type);
    s.replace(QLatin1String("%2"), text_align);
    QString extra;
    if (extra_padding != 0)
        extra += QString(style_padding).replace(QLatin1String("%1"), QString::number(extra_padding));
    if (text_color_set) {
        extra += QStringLiteral("color:rgba(%1,%2,%3,%4);")
                     .arg(text_color.r())
                     .arg(text_color.g())
                     .arg(text_color.b())
                     .arg(text_color.a());
        // The disabled rule is appended after the type and alignment passes, with its own
        // placeholders already filled, so the final %3 pass only reaches the base rule.
        s += QString(style_disabled_colored)
                 .replace(QLatin1String("%1"), QString::number(text_color.r()))
                 .replace(QLatin1String("%2"), QString::number(text_color.g()))
                 .replace(QLatin1String("%3"), QString::number(text_color.b()));
    } else {
        s += style_disabled;
    }
    s.replace(QLatin1String("%3"), extra);
    setStyleSheet(s);
}

void button_dark::set_icon_on(img_highlighter& target, const QString& path, const pixel_argb& color_highlight,
                              const pixel_argb& color)
{
    target.color = color;
    target.color_highlight = color_highlight;
    target.load(path);
}

void button_dark::set_icon(const QString& path, int x, int y, const pixel_argb& color_highlight, const pixel_argb& color)
{
    set_icon_on(icon, path, color_highlight, color);
    custom_paint = icon.get_custom_paint_ex(x, y);
    update();
}

void button_dark::install_two_state_painter(img_highlighter& special, int x, int y, bool pressed)
{
    paint_function special_paint = special.get_custom_paint_ex(x, y);
    paint_function normal_paint = icon.get_custom_paint_ex(x, y);
    // Each install replaces custom_paint, so only the latest of set_checked_icon and
    // set_pressed_icon takes effect, paired with the normal icon.
    custom_paint = [special_paint, normal_paint, pressed](QPainter& painter, QPushButton* button) {
        if (pressed ? button->isDown() : button->isChecked())
            special_paint(painter, button);
        else
            normal_paint(painter, button);
    };
    update();
}

void button_dark::set_checked_icon(const QString& path, int x, int y, const pixel_argb& color_highlight,
                                   const pixel_argb& color)
{
    set_icon_on(checked_icon, path, color_highlight, color);
    // The checked icon marks the state instead of the skin's pressed border image.
    use_checked_style = false;
    install_two_state_painter(checked_icon, x, y, false);
}

void button_dark::set_pressed_icon(const QString& path, int x, int y, const pixel_argb& color_highlight,
                                   const pixel_argb& color)
{
    set_icon_on(pressed_icon, path, color_highlight, color);
    install_two_state_painter(pressed_icon, x, y, true);
}

void button_dark::set_multicolor_icon(const QString& path, int x, int y, const pixel_argb& color_highlight,
                                      const pixel_argb& color)
{
    // The multicolor flag stays set for every later load on that highlighter.
    icon.multicolor = true;
    set_icon(path, x, y, color_highlight, color);
}

void button_dark::set_multicolor_checked_icon(const QString& path, int x, int y, const pixel_argb& color_highlight,
                                              const pixel_argb& color)
{
    checked_icon.multicolor = true;
    set_checked_icon(path, x, y, color_highlight, color);
}

void button_dark::set_multicolor_pressed_icon(const QString& path, int x, int y, const pixel_argb& color_highlight,
                                              const pixel_argb& color)
{
    pressed_icon.multicolor = true;
    set_pressed_icon(path, x, y, color_highlight, color);
}

void button_dark::adjust_width_to_icon(int left, int right)
{
    // icon.width is 0 until an icon has loaded, leaving just left + right.
    setFixedWidth(left + right + icon.width);
}

void button_dark::mousePressEvent(QMouseEvent* event)
{
    // Kept so modifiers() can report it while click handlers run, and cleared after the release.
    last_modifiers = int(event->modifiers());
    // In press-and-hold mode the base handler is skipped. A left press checks and a right press
    // toggles; the left release below unchecks again, so a left click holds the check while a
    // right click latches it.
    if (isCheckable() && checked_while_held) {
        if (event->button() == Qt::RightButton) {
            setChecked(!isChecked());
            return;
        }
        if (event->button() == Qt::LeftButton) {
            setChecked(true);
            return;
        }
    }
    QPushButton::mousePressEvent(event);
}

void button_dark::mouseReleaseEvent(QMouseEvent* event)
{
    QButtonGroup* g = group();
    // The group is made non-exclusive for the moment so the click can clear its only checked
    // button. setChecked(false) then makes sure the button ends unchecked, whatever the base
    // handler did.
    if (g && g->exclusive() && uncheck_in_exclusive_group && g->checkedButton() == this && isChecked()) {
        // the only checked button of an exclusive group may be unchecked by clicking it
        g->setExclusive(false);
        QPushButton::mouseReleaseEvent(event);
        setChecked(false);
        g->setExclusive(true);
        if (on_release)
            ks::guarded_call(__PRETTY_FUNCTION__, [&] { on_release(event); });
        return;
    }
    if (isCheckable() && isChecked() && checked_while_held && event->button() == Qt::LeftButton)
        setChecked(false);
    // on_release runs before the base handler, so before the clicked and toggled signals that
    // handler may emit.
    if (on_release)
        ks::guarded_call(__PRETTY_FUNCTION__, [&] { on_release(event); });
    QPushButton::mouseReleaseEvent(event);
    last_modifiers = 0;
}

void button_dark::paintEvent(QPaintEvent* event)
{
    // With paint_base false the style-sheet drawing is dropped, border image and text included,
    // leaving only custom_paint and then paint_after.
    if (paint_base)
        QPushButton::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (custom_paint)
        ks::guarded_call(__PRETTY_FUNCTION__, [&] { custom_paint(painter, this); });
    if (paint_after)
        ks::guarded_call(__PRETTY_FUNCTION__, [&] { paint_after(painter); });
}

void button_dark::dragEnterEvent(QDragEnterEvent* event)
{
    // Every drag is accepted so a drop can reach dropEvent and on_drop.
    event->acceptProposedAction();
}

void button_dark::dropEvent(QDropEvent* event)
{
    if (on_drop)
        ks::guarded_call(__PRETTY_FUNCTION__, [&] { on_drop(event); });
    else
        QWidget::dropEvent(event);
}

// ---- flat and round ----

button_dark_flat::button_dark_flat(const QString& text, QWidget* parent) : button_dark(text, parent)
{
    // This sheet has no placeholders, so update_stylesheet only appends the checked, pressed and
    // disabled rules to it.
    style_base = QStringLiteral(
        "QPushButton{color:rgb(146,152,148);border-style:none;border-width:3px;border-image:url(:/gui/button/"
        "blank_normal.png) 3 stretch;font-size:12px;background:transparent;}QPushButton::hover{color:#d0d0d0;}"
        "QToolTip{border:1px solid "
        "rgb(99,99,99);background-image:none;background-color:rgb(47,47,47);color:rgb(228,228,228);font-size:10px;}");
    style_checked = QStringLiteral(
        "QPushButton::checked      {color:rgb(228,228,228);}QPushButton::checked:hover{color:rgb(255,255,255);}");
    style_pressed = QStringLiteral("QPushButton::checked      {color:rgb(228,228,228);}");
    setContentsMargins(0, 0, 0, 0);
}

button_dark_round::button_dark_round(const QString& text, QWidget* parent) : button_dark_flat(text, parent)
{
    // The checked and hover looks live in this base rule, while style_checked and style_pressed
    // are the flat button's. The update_stylesheet call here applies the composed sheet.
    style_base = QStringLiteral(
        "QPushButton{color:rgb(146,152,148);border:1px solid "
        "rgb(75,75,75);background-color:rgb(68,68,68);border-radius:5px;font-size:12px;}QPushButton::checked{color:#"
        "d0d0d0;border:1px solid rgb(120,120,120);background-color:rgb(113,113,113);}QPushButton::hover{color:#d0d0d0;"
        "border:1px solid rgb(120,120,120);background-color:rgb(133,133,133);}QToolTip{border:1px solid "
        "rgb(99,99,99);background-image:none;background-color:rgb(47,47,47);color:rgb(228,228,228);font-size:10px;}");
    update_stylesheet();
}

} // namespace ks

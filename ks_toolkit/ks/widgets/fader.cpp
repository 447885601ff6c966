/*
 * A family of sliders for one number. fader keeps the position in Qt's integer range, converting
 * through log_scale when logarithmic, and passes changes to the owner's function members:
 * set_value for changes from code, the mouse handlers for presses and releases, and
 * notify_after_paint for moves made by dragging. fader_long_round and fader_normal_vertical only
 * paint; they map the position through fraction to pixels or to a frame of a picture strip.
 * fader_normal_vertical_texts stacks a vertical fader between optional labels.
 */
#include "fader.h"

#include "ks/foundation/guarded_call.h"
#include "ks/qt/layout.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace ks {

namespace {

// Positions are 100000 times log10 of the value, so a range of 1 to 1000 becomes positions 0 to
// 300000.
constexpr double log_scale = 100000.0;

} // namespace

fader::fader(double minimum, double maximum, double value, bool log, const QString& image_path)
    : QSlider(nullptr)
    , image(image_path.isEmpty() ? QImage() : QImage(image_path))
    , default_value(value)
    , last_position(int(value))
    , logarithmic(log)
{
    setFocusPolicy(Qt::NoFocus);
    setOrientation(Qt::Horizontal);
    // The limits are turned into positions before setRange; for the logarithm to be finite they
    // must be above zero.
    if (logarithmic) {
        minimum = log_scale * std::log10(minimum);
        maximum = log_scale * std::log10(maximum);
    }
    setRange(int(minimum), int(maximum));
    // No hook can be set yet, so this only moves the slider to the starting value.
    set_value(float(value), true);
}

fader::fader(double minimum, double maximum, double value, bool log, const QString& image_path,
             const QString& image_alt_path)
    : fader(minimum, maximum, value, log, image_path)
{
    if (!image_alt_path.isEmpty())
        image_alt = QImage(image_alt_path);
}

float fader::current_value() const
{
    if (logarithmic)
        return float(std::pow(10.0, sliderPosition() / log_scale));
    return float(sliderPosition());
}

double fader::fraction(double position) const
{
    // an empty range would divide by zero: everything then stands at the start
    if (maximum() == minimum())
        return 0.0;
    // Example: a range of 0 to 200 and position 50 give 0.25.
    return (position - minimum()) / double(maximum() - minimum());
}

void fader::set_value(float v, bool notify)
{
    // passed_on is what on_value_changed receives: the value as given when logarithmic, the
    // clamped value when linear.
    float passed_on = v;
    if (logarithmic) {
        // A value outside the range's limits leaves both the fader and the owner untouched.
        if (std::pow(10.0, minimum() / log_scale) > v || v > std::pow(10.0, maximum() / log_scale))
            return;
        // Ignored only when it lands on the current position: a stored 10.4 must come back
        // as 10.4, and a reset to 10 from 10.0002 must move.
        const int target = int(log_scale * ::log10f(v));
        if (target == sliderPosition())
            return;
        setValue(target);
    } else {
        if (sliderPosition() == int(v))
            return;
        // Example: with a range of 0 to 100 and the slider at position 40, v = 150 sets 100 and
        // passes 100 on.
        if (v < minimum())
            passed_on = float(minimum());
        else
            passed_on = std::min(v, float(maximum()));
        setValue(int(passed_on));
    }
    if (notify && on_value_changed)
        on_value_changed(passed_on);
    // Recording the position here keeps notify_after_paint from reporting the same change a second
    // time.
    last_position = sliderPosition();
}

void fader::mousePressEvent(QMouseEvent* event)
{
    QSlider::mousePressEvent(event);
    if (on_press)
        ks::guarded_call(__PRETTY_FUNCTION__, [&] { on_press(current_value()); });
}

void fader::mouseReleaseEvent(QMouseEvent* event)
{
    ks::guarded_call(__PRETTY_FUNCTION__, [&] {
        // Every release ends by running on_value_changed, whichever button was used. Before that,
        // a right click without on_right_click resets to default_value through set_value.
        if (event->button() == Qt::LeftButton) {
            if (on_release)
                on_release(current_value());
        } else if (event->button() == Qt::RightButton) {
            if (on_right_click)
                on_right_click();
            else
                set_value(float(default_value), true);
        }
        if (on_value_changed)
            on_value_changed(current_value());
    });
    // The deferred hook runs from the event loop, after both this handler and the base release
    // have finished.
    if (on_release_deferred) {
        // the owner may have emptied the hook by the time this runs
        QTimer::singleShot(0, this, [this] {
            if (on_release_deferred)
                ks::guarded_call(__PRETTY_FUNCTION__, [&] { on_release_deferred(current_value()); });
        });
    }
    emit sliderReleased();
    QSlider::mouseReleaseEvent(event);
}

void fader::wheelEvent(QWheelEvent* event)
{
    // Accepting without calling the base handler keeps the wheel and the keys from moving the
    // fader and from reaching its parent.
    event->accept();
}

void fader::keyPressEvent(QKeyEvent* event)
{
    event->accept();
}

void fader::keyReleaseEvent(QKeyEvent* event)
{
    event->accept();
}

void fader::notify_after_paint()
{
    // Only a position that differs from the one last recorded is reported, so a paint without a
    // move reports nothing. The report is queued with a zero timer and checks the hook again when
    // it runs.
    if (on_value_changed && sliderPosition() != last_position) {
        QTimer::singleShot(0, this, [this] {
            if (on_value_changed)
                ks::guarded_call(__PRETTY_FUNCTION__, [&] { on_value_changed(current_value()); });
        });
    }
    last_position = sliderPosition();
}

// ---- fader_long_round ----

fader_long_round::fader_long_round(bool logarithmic, const QString& caption_text, int decimal_count, double minimum,
                                   double maximum, double value, float low, float mid, float high)
    : fader(minimum, maximum, value, logarithmic, QStringLiteral(":/gui/fader/slider_knob.png"))
    , caption(caption_text)
    , map_low(low)
    , map_mid(mid)
    , map_high(high)
    , decimals(decimal_count)
{
    setStyleSheet(QStringLiteral(
        "QSlider::groove:horizontal{height: 14px; background: rgba(255,255,255,64); margin: 2px "
        "0;}QSlider::handle:horizontal{background: rgba(127,127,127,127); width: 14px; margin: -2px "
        "0;}QToolTip{border:1px solid rgb(99,99,99);background-image:none;background-color:rgb(47,47,47);}"));
    // A caption adds 20 pixels of height; the knob is h - 5 - caption height = 19 pixels either
    // way.
    setFixedSize(258, caption.isEmpty() ? 24 : 44);
}

float fader_long_round::shown_number() const
{
    float d = current_value();
    if (display_value)
        return display_value(d);
    if (map_low != map_high) {
        // The mapping is piecewise linear: with the map 0, 1, 10, t = 0.25 shows 0.5 and t = 0.75
        // shows 1 + 9 * 0.5 = 5.5.
        const double t = fraction(sliderPosition());
        if (t < 0.5)
            return float(map_low + (map_mid - map_low) * 2.0 * t);
        return float(map_mid + (map_high - map_mid) * (2.0 * t - 1.0));
    }
    return d;
}

int fader_long_round::mark_x() const
{
    const int knob = height() - 5 - caption_height();
    // The default is turned into a position the same way set_value does, then placed at the knob's
    // centre: width 258, knob 19 and fraction 0.5 give 9 + 239 * 0.5, which truncates to 128.
    const double p = logarithmic ? int(100000.0 * std::log10(default_value)) : int(default_value);
    return int(knob / 2 + (width() - knob) * fraction(p));
}

int fader_long_round::knob_x() const
{
    const int knob = height() - 5 - caption_height();
    // The knob's left edge travels from 0 to width - knob, so a 19-pixel knob on a 258-pixel fader
    // ends at 239.
    return int((width() - knob) * fraction(sliderPosition()));
}

void fader_long_round::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    int x = 0, y = 0;
    // paint_before runs before the disabled opacity is set, so only the drawing after it is
    // dimmed.
    if (paint_before)
        ks::guarded_call(__PRETTY_FUNCTION__, [&] { paint_before(painter, x, y); });
    if (!isEnabled())
        painter.setOpacity(0.5);
    const int w = width(), h = height();
    const int c = caption_height();
    const int knob = h - 5 - c;

    if (!caption.isEmpty()) {
        painter.setPen(color_caption);
        QFont font = painter.font();
        font.setPixelSize(12);
        font.setWeight(75);
        painter.setFont(font);
        QString number;
        ks::guarded_call(__PRETTY_FUNCTION__, [&] { number = QString::number(double(shown_number()), 'f', decimals); });
        const int colon = caption.indexOf(QLatin1Char(':'));
        // Example: "Gain: %1 dB" with 2 decimals draws "Gain:" in color_caption, then " 10.40 dB"
        // in color_value, starting at the pixel width of "Gain:".
        if (colon < 0 || color_value == color_caption) {
            // a caption without a colon has nothing to split at: it is drawn whole
            painter.drawText(QRect(0, 0, w, h), 0, QString(caption).replace(QLatin1String("%1"), number));
        } else {
            const QString head = caption.left(colon + 1);
            painter.drawText(QRect(0, 0, w, h), 0, head);
            const int l = painter.fontMetrics().horizontalAdvance(head);
            painter.setPen(color_value);
            painter.drawText(QRect(l, 0, w - l, h), 0, caption.mid(colon + 1).replace(QLatin1String("%1"), number));
        }
    }

    const int mark = mark_x();
    painter.setPen(QPen(color_mark, 2));
    // The mark starts just above the groove. When color_groove is opaque, the groove drawn next
    // covers the mark's middle, so the mark shows as ticks above and below it.
    painter.drawLine(mark, c - 3, mark, h);
    painter.setPen(QPen(color_mark, 1));
    painter.setBrush(color_groove);
    painter.drawRoundedRect(QRectF(1, c + 1, w - 2, h - c - 7), knob / 2, knob / 2);
    painter.drawImage(QRect(knob_x(), c, knob, knob), image);

    if (paint_after)
        ks::guarded_call(__PRETTY_FUNCTION__, [&] { paint_after(painter, x, y); });
    // This comes last, so a move made by the mouse is passed on only once the new position has
    // been drawn.
    notify_after_paint();
}

// ---- fader_normal_vertical ----

fader_normal_vertical::fader_normal_vertical(double minimum, double maximum, double value, bool logarithmic,
                                             bool center_mark)
    : fader(minimum, maximum, value, logarithmic,
            QStringLiteral(":/gui/fader/fader_normal_%1center_mark_vertical.png")
                .replace(QLatin1String("%1"), center_mark ? QString() : QStringLiteral("no_")))
{
    setStyleSheet(QStringLiteral(
        "QSlider::groove:vertical{ width:14px;background:rgba(255,255,255, 64);margin:  0px   2px 0px   "
        "0px;}QSlider::handle:vertical{height:35px;background:rgba(127,127,127,127);margin:  0px  -2px 0px   0px;}"));
    setFixedSize(22, 230);
    // The base constructor made the slider horizontal; the vertical orientation is set here.
    setOrientation(Qt::Vertical);
}

int fader_normal_vertical::frame() const
{
    // Example: fraction 0.5 gives frame 60, which is read from x = 40 * 60 + 9 = 2409, y 10 in the
    // strip.
    return int(120.0f * float(fraction(sliderPosition())));
}

void fader_normal_vertical::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    int x = 0, y = 0;
    if (paint_before)
        ks::guarded_call(__PRETTY_FUNCTION__, [&] { paint_before(painter, x, y); });
    if (!isEnabled())
        painter.setOpacity(0.5);
    const int n = frame();
    // x and y, which paint_before may change, offset the place where the frame is drawn.
    painter.drawImage(QRectF(x, y, frame_rect.width(), frame_rect.height()), image,
                      QRectF(40.0 * n + 9.0, 10.0, frame_rect.width(), frame_rect.height()));
    notify_after_paint();
}


// ---- fader_normal_vertical_texts ----

fader_normal_vertical_texts::fader_normal_vertical_texts(double minimum, double maximum, double value,
                                                         bool logarithmic, bool center_mark, const QString& top_text,
                                                         const QString& bottom_text)
    : QWidget(nullptr)
{
    // Example: both texts given make the widget 230 + 20 + 20 = 270 pixels high.
    const int h = 230 + (top_text.isEmpty() ? 0 : 20) + (bottom_text.isEmpty() ? 0 : 20);
    frame_rect = QRectF(0, 0, 22, h);
    setFixedSize(22, h);
    auto* column = new ks::qt::layout(1, false);
    auto label = [](const QString& text) {
        auto* l = new QLabel(text);
        l->setAlignment(Qt::AlignCenter);
        return l;
    };
    if (!top_text.isEmpty())
        column->add(label(top_text), ks::qt::property::row_height = 20);
    // The added fader is kept in vertical_fader so the owner can reach its hooks.
    vertical_fader = column->add(new fader_normal_vertical(minimum, maximum, value, logarithmic, center_mark));
    if (!bottom_text.isEmpty())
        column->add(label(bottom_text), ks::qt::property::row_height = 20);
    setLayout(column);
}

} // namespace ks

#include "support/test_support.h"
#include "tint_wheel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

QString grabs_dir()
{
    // A function-local static, so the scratch folder is resolved once and shared by every test
    // that saves a grab.
    static const QString dir = test_support::scratch_dir("grabs");
    return dir;
}

// Stand-ins with the artwork's sizes and alpha layout: an opaque disc with transparent
// corners, and a crescent image whose top and bottom nine rows are transparent.
QImage disc_image()
{
    // Only alpha and size matter for hit tests: the ellipse fills the square, so the corners keep
    // alpha 0 and a press there misses the wheel.
    QImage image(242, 242, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 60, 60));
    p.drawEllipse(QRectF(0, 0, 242, 242));
    return image;
}

QImage crescent_image()
{
    QImage image(150, 206, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // Rows 0 to 8 and 197 to 205 stay transparent (9 + 188 = 197).
    QPainter(&image).fillRect(QRect(0, 9, 150, 188), QColor(120, 170, 60));
    return image;
}

struct wheel : ::testing::Test {
    tint_wheel widget;
    // Declared after widget, so the widget already exists when the spy connects to it; reordering
    // the members would break that.
    QSignalSpy spy{&widget, &tint_wheel::changed};

    void SetUp() override
    {
        widget.image_wheel = disc_image();
        widget.image_saturation = crescent_image();
    }
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent e(type, QPointF(at), QPointF(widget.mapToGlobal(at)), button, buttons, Qt::NoModifier);
        // The event is flagged as spontaneous, as window-system input is, and notify delivers it
        // at once, so fields can be checked on the next line.
        QSpontaneKeyEvent::setSpontaneous(&e);
        qApp->notify(&widget, &e);
    }
    void press(QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        mouse(QEvent::MouseButtonPress, at, button, button);
        // The release reports no buttons still held, matching a real click.
        mouse(QEvent::MouseButtonRelease, at, button, Qt::NoButton);
    }
};

// Presses are measured from the centre (100, 80) with a 69-pixel radius. Hue turns
// counterclockwise from straight up, so left is 90, below 180 and right 270. The "left" press is
// 30 pixels out, giving factor 30/69. The rim cases are 69 pixels out, giving 1.
TEST_F(wheel, presses_choose_hue_and_strength_by_angle_and_distance)
{
    const struct {
        const char* name;
        QPoint at;
        float hue, factor;
    } cases[] = {
        {"centre", {100, 80}, 0.0f, 0.0f},
        {"left", {70, 80}, 90.0f, 30.0f / 69.0f},
        {"below", {100, 110}, 180.0f, 30.0f / 69.0f},
        {"right", {130, 80}, 270.0f, 30.0f / 69.0f},
        {"above", {100, 50}, 0.0f, 30.0f / 69.0f},
        {"rim_left", {31, 80}, 90.0f, 1.0f},
        {"rim_above", {100, 11}, 0.0f, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        spy.clear();
        press(c.at);
        ASSERT_EQ(spy.count(), 1);
        EXPECT_FLOAT_EQ(widget.hue, c.hue);
        EXPECT_FLOAT_EQ(widget.factor, c.factor);
        // The signal carries hue, saturation and factor in that order, equal to the fields.
        EXPECT_EQ(spy.at(0).at(0).toFloat(), widget.hue);
        EXPECT_EQ(spy.at(0).at(1).toFloat(), widget.saturation);
        EXPECT_EQ(spy.at(0).at(2).toFloat(), widget.factor);
    }
}

TEST_F(wheel, transparent_corners_right_button_and_saturation)
{
    press(QPoint(70, 50));
    const float hue = widget.hue;
    spy.clear();

    press(QPoint(32, 12)); // inside the wheel's square, outside its disc
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(widget.hue, hue);

    // Holding only the right button and moving changes nothing.
    mouse(QEvent::MouseButtonPress, QPoint(70, 50), Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, QPoint(70, 50), Qt::LeftButton, Qt::NoButton);
    // The spy is cleared after this press, so only the move while the right button is held is
    // checked for silence.
    mouse(QEvent::MouseButtonPress, QPoint(120, 100), Qt::RightButton, Qt::RightButton);
    spy.clear();
    mouse(QEvent::MouseMove, QPoint(130, 110), Qt::NoButton, Qt::RightButton);
    EXPECT_EQ(spy.count(), 0);
    mouse(QEvent::MouseButtonRelease, QPoint(130, 110), Qt::RightButton, Qt::NoButton);

    // A right click on the wheel puts hue and factor back to zero and announces once.
    press(QPoint(120, 100), Qt::RightButton);
    EXPECT_EQ(widget.hue, 0.0f);
    EXPECT_EQ(widget.factor, 0.0f);
    EXPECT_EQ(spy.count(), 1);

    // The crescent: y 22 is full saturation, y 128 none; the right button resets to 0.5.
    press(QPoint(20, 60));
    // The crescent band runs from y 22 (saturation 1) to y 128 (saturation 0), 106 rows. y 60 is
    // 38 rows down, so saturation is 1 - 38/106, about 0.64.
    EXPECT_FLOAT_EQ(widget.saturation, 1.0f + 38.0f / -106.0f);
    mouse(QEvent::MouseButtonPress, QPoint(20, 60), Qt::LeftButton, Qt::LeftButton);
    // A drag past either end of the band clamps to 1 above and 0 below.
    mouse(QEvent::MouseMove, QPoint(20, 5), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(widget.saturation, 1.0f);
    mouse(QEvent::MouseMove, QPoint(20, 140), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(widget.saturation, 0.0f);
    mouse(QEvent::MouseButtonRelease, QPoint(20, 140), Qt::LeftButton, Qt::NoButton);
    press(QPoint(20, 60), Qt::RightButton);
    EXPECT_EQ(widget.saturation, 0.5f);

    // Written directly, the values announce nothing.
    spy.clear();
    widget.hue = 10.0f;
    widget.saturation = 0.2f;
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(wheel, marker_shows_the_colour_where_a_press_returns_its_values)
{
    const struct {
        float hue, factor;
    } cases[] = {{200.0f, 0.6f}, {45.0f, 0.9f}, {300.0f, 0.3f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hue);
        widget.hue = c.hue;
        widget.factor = c.factor;
        const QImage g = widget.grab().toImage();
        g.save(grabs_dir() + QString("/tint_wheel_hue_%1.png").arg(int(c.hue)));
        const QPoint m = widget.marker_centre().toPoint();
        // The marker pixel is the HSV colour of the current values. For hue 200 and factor 0.6 it
        // is HSV(200, 153, 229), with int(63 * 0.6 + 192) = 229.
        EXPECT_EQ(g.pixel(m), QColor::fromHsv(int(c.hue), int(255 * c.factor), int(63 * c.factor + 192), 255).rgba());
        press(m);
        // Tolerances are one pixel: in degrees of arc at radius 69 * factor for hue, 1/69 for
        // factor.
        EXPECT_NEAR(widget.hue, c.hue, 180.0 / M_PI / (69.0 * c.factor));
        EXPECT_NEAR(widget.factor, c.factor, 1.0 / 69.0);
    }
}

TEST_F(wheel, disabled_wheel_is_veiled)
{
    QWidget parent;
    widget.setParent(&parent);
    parent.setStyleSheet("background-color:rgb(200,200,200);");
    // Pixel (2, 2) lies in the disc's transparent corner.
    const QRgb bright = widget.grab().toImage().pixel(2, 2);
    widget.setEnabled(false);
    const QImage g = widget.grab().toImage();
    g.save(grabs_dir() + "/tint_wheel_disabled.png");
    EXPECT_LT(qGray(g.pixel(2, 2)), qGray(bright) - 40);
    // The parent is a local and would delete the fixture's widget when destroyed, so the widget is
    // detached first.
    widget.setParent(nullptr);
}

} // namespace

namespace {

// The compiled-in artwork: presses on the crescent land between y 26 and 133, and the rim
// under a marker near the edge has the marker's hue.
TEST(tint_wheel_artwork, crescent_band_and_rim_hues)
{
    tint_wheel widget;
    ASSERT_EQ(widget.image_wheel.size(), QSize(242, 242));
    ASSERT_EQ(widget.image_saturation.size(), QSize(150, 206));
    EXPECT_EQ(qAlpha(widget.image_wheel.pixel(2, 2)), 0);
    EXPECT_EQ(qAlpha(widget.image_wheel.pixel(121, 121)), 255);
    widget.hue = 120.0f;
    widget.factor = 0.8f;
    widget.saturation = 0.8f;
    widget.grab().save(grabs_dir() + "/tint_wheel_artwork.png");

    int top = 1000, bottom = -1;
    for (int y = 0; y < widget.height(); ++y)
        for (int x = 0; x < 30; ++x) {
            // A sentinel of -1 is reset before each press. Only a right press that lands on the
            // crescent sets it to 0.5, so the rows seen mark the band.
            widget.saturation = -1.0f;
            QMouseEvent e(QEvent::MouseButtonPress, QPointF(x, y), Qt::RightButton, Qt::RightButton, Qt::NoModifier);
            QApplication::sendEvent(&widget, &e);
            if (widget.saturation == 0.5f) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    EXPECT_EQ(top, 26);
    EXPECT_EQ(bottom, 133);

    for (float hue : {0.0f, 60.0f, 120.0f, 200.0f, 300.0f}) {
        SCOPED_TRACE(hue);
        const float a = float(hue * M_PI / 180.0);
        // Radius 113 about the centre (121, 121), using the same counterclockwise-from-up angle as
        // presses. Hue 0 gives (121, 8).
        const QPoint at(int(121 - 113 * std::sin(a)), int(121 - 113 * std::cos(a)));
        const int seen = QColor(widget.image_wheel.pixel(at)).hsvHue();
        // The difference is taken around the circle: seen 355 for hue 0 gives 355, then min(355,
        // 5) = 5.
        const int difference = std::abs(seen - int(hue)) % 360;
        EXPECT_LE(std::min(difference, 360 - difference), 8);
    }
}

} // namespace

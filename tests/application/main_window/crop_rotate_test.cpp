#include "main_window_fixture.h"

#include "ks/widgets/graphics_view.h"
#include "ks/widgets/view_widget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include <cmath>
#include <sstream>

namespace {

using namespace main_window_test;

// Mouse input on the image view's viewport, at view points (mapFromScene gives them).
struct view_mouse {
    ks::graphics_view* view;
    QWidget* viewport() const { return view->viewport(); }
    QPoint at(const QPointF& scene) const { return view->mapFromScene(scene); }
    void press(const QPoint& p, Qt::MouseButton button = Qt::LeftButton) const
    {
        QTest::mousePress(viewport(), button, Qt::NoModifier, p);
    }
    void release(const QPoint& p, Qt::MouseButton button = Qt::LeftButton) const
    {
        QTest::mouseRelease(viewport(), button, Qt::NoModifier, p);
    }
    void click(const QPoint& p, Qt::MouseButton button = Qt::LeftButton) const
    {
        press(p, button);
        release(p, button);
    }
    // QTest::mouseMove holds no button: a drag needs moves of its own.
    void move(const QPoint& p, Qt::MouseButtons held = Qt::NoButton) const
    {
        QMouseEvent e(QEvent::MouseMove, p, viewport()->mapToGlobal(p), Qt::NoButton, held, Qt::NoModifier);
        QApplication::sendEvent(viewport(), &e);
    }
    void drag(const QPoint& from, const QPoint& to) const
    {
        press(from);
        move((from + to) / 2, Qt::LeftButton);
        move(to, Qt::LeftButton);
        release(to);
    }
};

// Captures standard output (the scope timers' reports) while alive.
struct stdout_capture {
    stdout_capture() : previous(std::cout.rdbuf(text.rdbuf())), state(std::cout.rdstate()) { std::cout.clear(); }
    ~stdout_capture()
    {
        std::cout.rdbuf(previous);
        std::cout.setstate(state);
    }
    // Developments reported since the last call.
    int developments()
    {
        const std::string all = text.str();
        text.str(std::string());
        int n = 0;
        const std::string mark = "\t<- update_image";
        for (size_t at = all.find(mark); at != std::string::npos; at = all.find(mark, at + 1))
            n += at + mark.size() == all.size() || all[at + mark.size()] == '\n' || all[at + mark.size()] == ' ';
        return n;
    }
    std::ostringstream text;
    std::streambuf* previous;
    std::ios::iostate state;
};

QString write_picture(const QString& path, int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    EXPECT_TRUE(image.save(path));
    return path;
}

class crop_rotate : public window_test {
protected:
    void SetUp() override
    {
        window_test::SetUp();
        folder = test_support::scratch_dir("crop_rotate");
        picture = write_picture(folder + "/picture.png", 1000, 800, QColor(150, 110, 80));
        window = make_window({picture});
        window->resize(1050, 897);
        window->show();
        settle();
        mouse.view = window->widget_image_area->view_widget->view;
    }
    void TearDown() override { window.reset(); }

    // Zoom 1 with the image's top-left corner at the view's top-left corner.
    void zoom_one_at_origin()
    {
        window->widget_image_area->view_widget->set_zoom_level(1.0f);
        mouse.view->horizontalScrollBar()->setValue(mouse.view->horizontalScrollBar()->minimum());
        mouse.view->verticalScrollBar()->setValue(mouse.view->verticalScrollBar()->minimum());
        settle();
        ASSERT_EQ(mouse.at(QPointF(0, 0)), QPoint(0, 0));
    }

    Qt::CursorShape cursor() const { return window->widget_image_area->cursor().shape(); }
    QRect& crop() { return window->pipeline.crop_rect; }

    QString folder, picture;
    std::unique_ptr<MainWindow> window;
    view_mouse mouse{nullptr};
};

TEST_F(crop_rotate, crop_frame_cursors_drags_and_panning)
{
    window->button_crop->click();
    ASSERT_TRUE(window->button_crop->isChecked());
    zoom_one_at_origin();
    stdout_capture output;

    // Frame edges at x 100 and 497, y 100 and 397.
    crop() = QRect(QPoint(100, 100), QPoint(500, 400));
    struct {
        const char* name;
        QPointF at;
        Qt::CursorShape cursor;
    } const cursors[] = {
        {"top-left corner", {100, 100}, Qt::SizeFDiagCursor},  {"top-right corner", {497, 100}, Qt::SizeBDiagCursor},
        {"bottom-left corner", {100, 397}, Qt::SizeBDiagCursor}, {"bottom-right corner", {497, 397}, Qt::SizeFDiagCursor},
        {"top edge", {300, 104}, Qt::SizeVerCursor},           {"bottom edge", {300, 392}, Qt::SizeVerCursor},
        {"left edge", {95, 250}, Qt::SizeHorCursor},           {"right edge", {505, 250}, Qt::SizeHorCursor},
        {"inside", {300, 250}, Qt::OpenHandCursor},
    };
    for (const auto& c : cursors) {
        mouse.move(mouse.at(c.at));
        EXPECT_EQ(cursor(), c.cursor) << c.name;
    }

    // A press in the top-left corner zone grabs left and top, and the drag moves both.
    mouse.press(mouse.at({102, 102}));
    EXPECT_TRUE(window->crop_drag_left && window->crop_drag_top);
    EXPECT_FALSE(window->crop_drag_right || window->crop_drag_bottom);
    mouse.move(mouse.at({130, 120}), Qt::LeftButton);
    mouse.move(mouse.at({150, 130}), Qt::LeftButton);
    mouse.release(mouse.at({150, 130}));
    EXPECT_EQ(crop(), QRect(QPoint(150, 130), QPoint(500, 400)));

    // Edges dragged past the image stop at its borders.
    mouse.drag(mouse.at({150, 250}), mouse.at({-40, 250}));
    EXPECT_EQ(crop().left(), 0);
    mouse.drag(mouse.at({497, 250}), mouse.at({1300, 250}));
    EXPECT_EQ(crop().right(), 999);
    mouse.drag(mouse.at({300, 130}), mouse.at({300, -25}));
    EXPECT_EQ(crop(), QRect(QPoint(0, 0), QPoint(999, 400)));

    // Dragged inside out: crossed while dragging, in order after the release.
    crop() = QRect(QPoint(100, 100), QPoint(500, 400));
    mouse.press(mouse.at({100, 250}));
    mouse.move(mouse.at({600, 250}), Qt::LeftButton);
    EXPECT_EQ(crop().left(), 600);
    EXPECT_EQ(crop().right(), 500);
    mouse.release(mouse.at({600, 250}));
    EXPECT_EQ(crop(), QRect(QPoint(500, 100), QPoint(600, 400)));

    // Moving the mouse over the frame and dragging its edges developed nothing.
    settle();
    EXPECT_EQ(output.developments(), 0);

    // A press inside away from the edges grabs nothing: the drag pans the view.
    crop() = QRect(QPoint(100, 100), QPoint(500, 400));
    const int scrolled_x = mouse.view->horizontalScrollBar()->value();
    const int scrolled_y = mouse.view->verticalScrollBar()->value();
    mouse.move(mouse.at({300, 250}));
    mouse.press(mouse.at({300, 250}));
    EXPECT_FALSE(window->crop_drag_left || window->crop_drag_right || window->crop_drag_top || window->crop_drag_bottom);
    const QPoint start = mouse.at({300, 250});
    mouse.move(start - QPoint(15, 10), Qt::LeftButton);
    mouse.move(start - QPoint(30, 20), Qt::LeftButton);
    mouse.release(start - QPoint(30, 20));
    EXPECT_EQ(crop(), QRect(QPoint(100, 100), QPoint(500, 400)));
    // The image follows the mouse (the scroll-bar allowance leaves a pixel either way).
    EXPECT_NEAR(mouse.view->horizontalScrollBar()->value(), scrolled_x + 30, 1);
    EXPECT_NEAR(mouse.view->verticalScrollBar()->value(), scrolled_y + 20, 1);

    // Leaving crop mode develops the crop.
    window->button_crop->click();
    EXPECT_EQ(window->pipeline.image_rotated_cropped.width(), 401);
    EXPECT_EQ(window->pipeline.image_rotated_cropped.height(), 301);
}

TEST_F(crop_rotate, the_frame_is_drawn_in_white_dashes_over_black_ones)
{
    window->button_crop->click();
    window->widget_image_area->view_widget->fit_image(true);
    settle();
    EXPECT_EQ(crop(), QRect(QPoint(0, 0), QPoint(999, 799)));
    const QRect frame = mouse.view->mapFromScene(QRectF(0, 0, 996, 796)).boundingRect();
    const QImage shot = mouse.view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    shot.save(test_support::scratch_dir("crop_frame") + "/frame.png");
    ASSERT_TRUE(shot.rect().contains(frame));

    auto count_along = [&](int y, int left, int right, bool want_white) {
        int n = 0;
        for (int x = left; x <= right; ++x) {
            const QColor c = shot.pixelColor(x, y);
            n += want_white ? (c.red() > 170 && c.green() > 170 && c.blue() > 170)
                            : (c.red() < 60 && c.green() < 60 && c.blue() < 60);
        }
        return n;
    };
    const int length = frame.width() - 20;
    const int top = frame.top(), bottom = frame.bottom(), left = frame.left() + 10, right = frame.right() - 10;
    // Dashes of 8 and gaps of 16 pixels: about a third of either line is white (three-quarters
    // opaque over the black dashes).
    for (int y : {top, bottom}) {
        EXPECT_GT(count_along(y, left, right, true), length / 5) << y;
        EXPECT_LT(count_along(y, left, right, true), length / 2) << y;
        EXPECT_GT(count_along(y + (y == top ? -2 : 2), left, right, false), length / 5) << y;
    }
    // Away from the frame the picture shows.
    EXPECT_EQ(count_along((top + bottom) / 2, left, right, true), 0);
}

TEST_F(crop_rotate, rotate_mode_draws_the_line_from_the_start_point_to_the_cursor_with_its_angle)
{
    window->button_rotate->click();
    mouse.click(QPoint(200, 100));
    QWidget* viewport = mouse.viewport();
    QCursor::setPos(viewport->mapToGlobal(QPoint(260, 400)));
    ASSERT_EQ(mouse.view->mapFromGlobal(QCursor::pos()), QPoint(260, 400));
    const QImage shot = viewport->grab().toImage().convertToFormat(QImage::Format_RGB32);
    shot.save(test_support::scratch_dir("rotate_line") + "/line.png");

    auto light = [&](QPoint p) { return qGray(shot.pixel(p)) > 200; };
    // The light line runs from the start through the middle to the cursor; the ring lies 20
    // pixels around the start, empty inside beside the line.
    EXPECT_TRUE(light(QPoint(230, 250)) || light(QPoint(231, 250)) || light(QPoint(229, 250)));
    EXPECT_TRUE(light(QPoint(200, 80)) || light(QPoint(200, 81)));
    EXPECT_FALSE(light(QPoint(190, 100)));
    // The label's dark box starts at (cursor + (15, 8)) and holds light text.
    const QColor box = shot.pixelColor(277, 410);
    EXPECT_LT(box.value(), 90);
    int text_pixels = 0;
    for (int y = 410; y < 425; ++y)
        for (int x = 280; x < 330; ++x)
            text_pixels += light(QPoint(x, y));
    EXPECT_GT(text_pixels, 10);
}

TEST_F(crop_rotate, two_clicks_turn_the_line_vertical_or_horizontal)
{
    // At zoom 100 these scene points lie on whole view pixels, so the clicks hit them exactly.
    struct {
        const char* name;
        double value_before;
        QPointF start, end;
        double expected;
    } const cases[] = {
        {"leaning 3 degrees", 0, {0, 0}, {5.23, 99.86}, 3.00},
        {"the same line, other way round", 0, {5.23, 99.86}, {0, 0}, 3.00},
        {"mirrored", 0, {0, 0}, {-5.23, 99.86}, -3.00},
        {"equal x", 0, {20, 10}, {20, 90}, 0.00},
        {"equal y", 0, {10, 20}, {90, 20}, 0.00},
    };
    for (const auto& c : cases) {
        window->spinbox_rotation->setValue(c.value_before);
        window->button_rotate->click();
        ASSERT_TRUE(window->spinbox_rotation->isVisible()) << c.name;
        window->widget_image_area->view_widget->set_zoom_level(100.0f);
        mouse.view->centerOn(QPointF(0, 50));
        mouse.click(mouse.at(c.start));
        EXPECT_TRUE(window->button_rotate->isChecked()) << c.name;
        mouse.click(mouse.at(c.end));
        EXPECT_DOUBLE_EQ(window->spinbox_rotation->value(), c.expected) << c.name;
        EXPECT_FALSE(window->button_rotate->isChecked()) << c.name;
        EXPECT_FALSE(window->spinbox_rotation->isVisible()) << c.name;
    }

    // At 10 degrees a line that looks vertical on the screen keeps the value.
    window->spinbox_rotation->setValue(10.0);
    window->button_rotate->click();
    mouse.click(QPoint(200, 100));
    mouse.click(QPoint(200, 400));
    EXPECT_DOUBLE_EQ(window->spinbox_rotation->value(), 10.0);
}

TEST_F(crop_rotate, a_right_click_aborts_and_escape_keeps_the_start_point)
{
    window->spinbox_rotation->setValue(2.0);
    window->button_rotate->click();
    mouse.click(QPoint(200, 100));
    EXPECT_TRUE(window->rotate_start_set);
    mouse.click(QPoint(260, 400), Qt::RightButton);
    EXPECT_FALSE(window->rotate_start_set);
    EXPECT_FALSE(window->button_rotate->isChecked());
    EXPECT_DOUBLE_EQ(window->spinbox_rotation->value(), 2.0);

    // Escape leaves rotate mode with the start point kept; the next visit finishes the line.
    window->button_rotate->click();
    mouse.click(QPoint(200, 100));
    QApplication::setActiveWindow(window.get());
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_FALSE(window->button_rotate->isChecked());
    EXPECT_TRUE(window->rotate_start_set);
    window->button_rotate->click();
    mouse.click(QPoint(200, 400));
    EXPECT_DOUBLE_EQ(window->spinbox_rotation->value(), 2.0);
    EXPECT_FALSE(window->rotate_start_set);

    // Crop mode takes over from rotate mode, and rotate mode from crop mode.
    window->button_rotate->click();
    window->button_crop->click();
    EXPECT_FALSE(window->button_rotate->isChecked());
    EXPECT_FALSE(window->button_auto_align->isVisible());
    window->button_rotate->click();
    EXPECT_FALSE(window->button_crop->isChecked());
    EXPECT_TRUE(window->button_auto_align->isVisible());
}

TEST_F(crop_rotate, zoom_scroll_and_resize_develop_at_the_next_paint)
{
    settle();
    stdout_capture output;
    auto paint = [&] {
        mouse.view->viewport()->repaint();
        settle();
    };
    paint();
    EXPECT_EQ(output.developments(), 0) << "a paint with nothing changed";

    window->widget_image_area->view_widget->set_zoom_level(2.0f);
    paint();
    EXPECT_EQ(output.developments(), 1) << "zoom";

    mouse.view->horizontalScrollBar()->setValue(mouse.view->horizontalScrollBar()->value() + 40);
    paint();
    EXPECT_EQ(output.developments(), 1) << "scroll";

    window->resize(window->width() - 60, window->height());
    settle();
    paint();
    EXPECT_EQ(output.developments(), 1) << "resize";

    // Mouse moves in crop mode repaint the frame only.
    window->button_crop->click();
    settle();
    output.developments();
    for (int x = 100; x < 300; x += 20)
        mouse.move(QPoint(x, 200));
    paint();
    EXPECT_EQ(output.developments(), 0) << "mouse moves in crop mode";
}

// A bright frame turned by 3 degrees on a dark ground, drawn in a 32-bit picture.
QImage tilted_frame(double degrees)
{
    QImage image(900, 600, QImage::Format_RGB32);
    image.fill(QColor(25, 25, 25));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(450, 300);
    painter.rotate(degrees);
    painter.fillRect(QRectF(-330, -210, 660, 420), QColor(225, 225, 225));
    painter.fillRect(QRectF(-250, -150, 500, 300), QColor(140, 150, 160));
    return image;
}

// The first column from the left where the row turns bright.
int left_border(const QImage& image, int y)
{
    for (int x = 0; x < image.width(); ++x)
        if (qGray(image.pixel(x, y)) > 125)
            return x;
    return -1;
}

TEST_F(crop_rotate, auto_align_straightens_a_tilted_frame_and_survives_a_refused_image)
{
    const QString path = folder + "/tilted.png";
    ASSERT_TRUE(tilted_frame(3.0).save(path));
    window.reset();
    window = make_window({path});
    window->show();
    settle();

    window->button_rotate->click();
    ASSERT_TRUE(window->button_auto_align->isVisible());
    const QImage before = window->pipeline.image_rotated_cropped.impl.copy();
    const int tilt_before = left_border(before, 150) - left_border(before, 450);
    EXPECT_GT(std::abs(tilt_before), 10);

    {
        stdout_capture output;
        QTest::mouseClick(window->button_auto_align, Qt::LeftButton);
        EXPECT_NE(output.text.str().find("calculated_angle: "), std::string::npos);
    }
    EXPECT_NEAR(std::abs(window->spinbox_rotation->value()), 3.0, 0.3);
    const QImage& after = window->pipeline.image_rotated_cropped.impl;
    after.save(test_support::scratch_dir("auto_align") + "/straightened.png");
    EXPECT_LE(std::abs(left_border(after, 150) - left_border(after, 450)), 2)
        << left_border(after, 150) << " " << left_border(after, 450);

    // A 24-bit source is refused by the edge finder: the rotation stays, one warning, no crash.
    const double angle = window->spinbox_rotation->value();
    window->widget_image_area->image_source.impl.set_bytes_per_pixel(3);
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtWarningMsg)
            warnings << text;
    });
    QTest::mouseClick(window->button_auto_align, Qt::LeftButton);
    qInstallMessageHandler(previous);
    EXPECT_DOUBLE_EQ(window->spinbox_rotation->value(), angle);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains("automatic alignment")) << warnings[0].toStdString();
}

} // namespace

/*
 * Exercises the crop helpers through case tables: validation, the frame, grab bands with their
 * cursors, drags, ordering, and rotation from a drawn line. A last test checks one refusal by
 * auto_align_angle. Each table runs every row and attaches the row name to a failure, so one bad
 * row does not hide the others.
 */
#include "auto_align.h"
#include "crop_geometry.h"

#include <QImage>

#include <gtest/gtest.h>

TEST(crop_geometry, validation_keeps_a_crop_inside_the_image_and_resets_the_rest)
{
    const QSize image(1000, 800);
    // Corners are inclusive, so right 999 and bottom 799 are the last pixels of the 1000x800
    // image.
    const QRect whole(QPoint(0, 0), QPoint(999, 799));
    struct {
        const char* name;
        QRect crop, expected;
    } const cases[] = {
        {"null", QRect(), whole},
        {"inside", QRect(QPoint(10, 20), QPoint(500, 600)), QRect(QPoint(10, 20), QPoint(500, 600))},
        {"whole", whole, whole},
        {"past the right edge", QRect(QPoint(10, 20), QPoint(1000, 600)), whole},
        {"negative", QRect(QPoint(-1, 20), QPoint(500, 600)), whole},
        {"inside out but inside", QRect(QPoint(500, 600), QPoint(10, 20)), QRect(QPoint(500, 600), QPoint(10, 20))},
    };
    // A crop reaching past the image or below zero is reset to the whole image, not clipped; an
    // inside-out crop within bounds is returned unchanged.
    for (const auto& c : cases)
        EXPECT_EQ(validated_crop(c.crop, image), c.expected) << c.name;
    EXPECT_EQ(crop_frame(whole), QRectF(0, 0, 996, 796));
}

TEST(crop_geometry, grab_bands_and_cursors)
{
    // Frame from (100, 100) to (500, 400): edges at x 100 and 497, y 100 and 397.
    const QRect crop(QPoint(100, 100), QPoint(500, 400));
    // The bands reach 10/zoom image units inclusive on both sides of an edge. The left-edge rows
    // show this: 110 counts at zoom 1, 105 but not 106 at zoom 2, 80 at zoom 0.5. On the top edge,
    // y 91 counts and 89 does not. Corners give diagonal cursors, single edges give straight ones,
    // and inside gives the open hand.
    struct {
        const char* name;
        QPointF p;
        float zoom;
        bool left, right, top, bottom;
        Qt::CursorShape cursor;
    } const cases[] = {
        {"top-left corner", {102, 98}, 1, true, false, true, false, Qt::SizeFDiagCursor},
        {"top-right corner", {495, 105}, 1, false, true, true, false, Qt::SizeBDiagCursor},
        {"bottom-left corner", {95, 400}, 1, true, false, false, true, Qt::SizeBDiagCursor},
        {"bottom-right corner", {505, 390}, 1, false, true, false, true, Qt::SizeFDiagCursor},
        {"top edge", {300, 91}, 1, false, false, true, false, Qt::SizeVerCursor},
        {"left edge", {110, 250}, 1, true, false, false, false, Qt::SizeHorCursor},
        {"inside", {300, 250}, 1, false, false, false, false, Qt::OpenHandCursor},
        {"beyond the end of the top band", {300, 89}, 1, false, false, false, false, Qt::OpenHandCursor},
        {"zoom 2: 5 units", {105, 250}, 2, true, false, false, false, Qt::SizeHorCursor},
        {"zoom 2: 6 units", {106, 250}, 2, false, false, false, false, Qt::OpenHandCursor},
        {"zoom 0.5: 20 units", {80, 250}, 0.5f, true, false, false, false, Qt::SizeHorCursor},
    };
    for (const auto& c : cases) {
        const crop_edges hit = crop_hit(crop, c.p, c.zoom);
        EXPECT_EQ(hit.left, c.left) << c.name;
        EXPECT_EQ(hit.right, c.right) << c.name;
        EXPECT_EQ(hit.top, c.top) << c.name;
        EXPECT_EQ(hit.bottom, c.bottom) << c.name;
        EXPECT_EQ(crop_cursor(hit), c.cursor) << c.name;
    }
    // A frame narrower than the bands: right wins over left, top over bottom.
    const crop_edges narrow = crop_hit(QRect(QPoint(100, 100), QPoint(108, 108)), QPointF(102, 102), 1);
    EXPECT_TRUE(narrow.right && narrow.top);
    EXPECT_FALSE(narrow.left || narrow.bottom);
}

TEST(crop_geometry, drags_stay_in_the_image_and_end_in_order)
{
    const QSize image(1000, 800);
    const QRect crop(QPoint(100, 100), QPoint(500, 400));
    crop_edges left_top;
    left_top.left = left_top.top = true;
    // Fractional points are truncated (150.7 to 150). Points outside the image are clamped to 0 or
    // to the last pixel, 999 and 799.
    EXPECT_EQ(drag_crop(crop, left_top, {150.7, 120.2}, image), QRect(QPoint(150, 120), QPoint(500, 400)));
    EXPECT_EQ(drag_crop(crop, left_top, {-40, -3}, image), QRect(QPoint(0, 0), QPoint(500, 400)));
    crop_edges right_bottom;
    right_bottom.right = right_bottom.bottom = true;
    EXPECT_EQ(drag_crop(crop, right_bottom, {5000, 900}, image), QRect(QPoint(100, 100), QPoint(999, 799)));

    // Dragged past the opposite edges: crossed while dragging, in order afterwards.
    const QRect crossed = drag_crop(crop, left_top, {700, 600}, image);
    EXPECT_EQ(crossed.left(), 700);
    EXPECT_EQ(crossed.right(), 500);
    EXPECT_EQ(ordered_crop(crossed), QRect(QPoint(500, 400), QPoint(700, 600)));
    EXPECT_EQ(ordered_crop(QRect(QPoint(501, 100), QPoint(500, 400))), QRect(QPoint(500, 100), QPoint(501, 400)));
    EXPECT_EQ(ordered_crop(crop), crop);
}

// The lean is taken from the line's direction: 5.23 across over 99.86 down is about 3 degrees.
// Reversing the points keeps the sign and mirroring flips it. A line with equal x or equal y
// returns the current rotation unchanged (10 and -20 in the last rows).
TEST(crop_geometry, rotation_from_two_points)
{
    struct {
        const char* name;
        QPointF start, end;
        double current;
        float expected;
    } const cases[] = {
        {"leaning line", {0, 0}, {5.23, 99.86}, 0, 3.00f},
        {"reverse order", {5.23, 99.86}, {0, 0}, 0, 3.00f},
        {"mirrored", {0, 0}, {-5.23, 99.86}, 0, -3.00f},
        {"equal x", {10, 10}, {10, 300}, 0, 0.0f},
        {"equal y", {10, 10}, {300, 10}, 0, 0.0f},
        {"vertical on screen keeps V", {10, 10}, {10, 300}, 10, 10.0f},
        {"horizontal on screen keeps V", {10, 10}, {300, 10}, -20, -20.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(rotation_from_line(c.start, c.end, c.current), c.expected, 0.01f) << c.name;
    EXPECT_NEAR(line_fold({0, 0}, {5.23, 99.86}), 3.00f, 0.01f);
}

TEST(auto_align, a_refused_image_gives_the_reason_and_leaves_the_angle)
{
    QImage grey(64, 48, QImage::Format_ARGB32);
    grey.fill(Qt::gray);
    ks::image_unified<ks::image_freeimage> loaded(grey);
    // The image is forced to 3 bytes per pixel; the assertion confirms the change took before the
    // call.
    loaded.impl.set_bytes_per_pixel(3);
    ASSERT_EQ(loaded.bytes_per_pixel(), 3);

    float angle = 7.0f;
    QString reason;
    // On refusal the call returns false, writes a reason starting with ERROR, and leaves the angle
    // at 7.
    EXPECT_FALSE(auto_align_angle(loaded, &angle, &reason));
    EXPECT_EQ(angle, 7.0f);
    EXPECT_TRUE(reason.startsWith("ERROR")) << reason.toStdString();
}

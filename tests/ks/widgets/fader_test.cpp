/*
 * Tests the fader widgets. The value tests cover clamping, notification and the logarithmic
 * position scale, where positions run from 0 to 200000. Drag and click tests check when the
 * on_value_changed and on_release_deferred hooks fire: synchronously, or later from the event
 * loop. Picture tests grab rendered faders and compare pixels with the mark and knob positions,
 * with frames of the vertical image strip, and with caption colours. The helper send_mouse
 * delivers mouse events synchronously, so effects can be checked straight after each call.
 */
#include "ks/widgets/fader.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QStyleOptionSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

struct set_value_case {
    const char* name;
    bool logarithmic;
    double minimum, maximum, start;
    float value;
    bool notify;
    int position;
    std::vector<float> notified;
};

TEST(fader, set_value)
{
    // Logarithmic positions are 100000 * log10(value) for the 1..100 range: 10 maps to 100000, 100
    // to 200000, 10.4 to 101703 and 11 to 104139. A linear value outside the range is clamped and
    // reported. A logarithmic one outside the range leaves the position alone and reports nothing.
    // A value with the same whole-number position as before is not reported, but a fraction that
    // moves the position is passed on unrounded.
    const set_value_case cases[] = {
        {"same whole number", false, 0, 400, 100, 100.7f, true, 100, {}},
        {"above the range is clamped", false, 0, 400, 100, 500.0f, true, 400, {400.0f}},
        {"below the range is clamped", false, 0, 400, 100, -3.0f, true, 0, {0.0f}},
        {"fraction passed on", false, 0, 400, 100, 250.5f, true, 250, {250.5f}},
        {"without notification", false, 0, 400, 100, 300.0f, false, 300, {}},
        {"logarithmic 10.4 is restored", true, 1, 100, 10, 10.4f, true, 101703, {10.4f}},
        {"logarithmic 11", true, 1, 100, 10, 11.0f, true, 104139, {11.0f}},
        {"logarithmic current value", true, 1, 100, 10, 10.0f, true, 100000, {}},
        {"logarithmic below the range", true, 1, 100, 10, 0.5f, true, 100000, {}},
        {"logarithmic above the range", true, 1, 100, 10, 120.0f, true, 100000, {}},
        {"logarithmic top", true, 1, 100, 10, 100.0f, true, 200000, {100.0f}},
    };
    for (const set_value_case& c : cases) {
        ks::fader f(c.minimum, c.maximum, c.start, c.logarithmic, QString());
        if (c.logarithmic) {
            EXPECT_EQ(f.minimum(), 0) << c.name;
            EXPECT_EQ(f.maximum(), 200000) << c.name;
        }
        std::vector<float> notified;
        f.on_value_changed = [&](float v) { notified.push_back(v); };
        f.set_value(c.value, c.notify);
        EXPECT_EQ(f.value(), c.position) << c.name;
        // set_value keeps last_position equal to the slider position.
        EXPECT_EQ(f.last_position, c.position) << c.name;
        EXPECT_EQ(notified, c.notified) << c.name;
    }
}

// Reaches the slider's handle rectangle, which only the slider's own style option knows.
class probe : public ks::fader_long_round {
public:
    using ks::fader_long_round::fader_long_round;
    QRect handle() const
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    }
};

void send_mouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, pos, w->mapToGlobal(pos), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

TEST(fader, drag_notifies_once_from_the_event_loop_with_the_final_value)
{
    probe f(false, "Hi-Color: %1%", 2, 0, 400, 100, 0, 0, 0);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    // Lets the first paint settle before the drag starts.
    QTest::qWait(20);
    std::vector<float> notified;
    f.on_value_changed = [&](float v) { notified.push_back(v); };

    const QPoint start = f.handle().center();
    // The press lands on the handle's centre, so the moves drag the handle instead of paging the
    // slider.
    send_mouse(&f, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    for (int dx : {10, 30, 60, 90})
        send_mouse(&f, QEvent::MouseMove, start + QPoint(dx, 0), Qt::NoButton, Qt::LeftButton);
    EXPECT_GT(f.value(), 100) << "the drag moved the slider";
    EXPECT_TRUE(notified.empty()) << "nothing before the repaint";
    // QTRY_COMPARE spins the event loop until the deferred notification arrives. The extra wait
    // then shows that four moves still produce a single call, carrying the final value.
    QTRY_COMPARE(notified.size(), size_t(1));
    QTest::qWait(30);
    ASSERT_EQ(notified.size(), size_t(1));
    EXPECT_EQ(notified[0], float(f.value()));

    // The release notifies synchronously, without waiting for the event loop.
    send_mouse(&f, QEvent::MouseButtonRelease, start + QPoint(90, 0), Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(notified.size(), size_t(2)) << "the release reports too";
    EXPECT_EQ(notified[1], float(f.value()));
}

TEST(fader, right_click_resets_and_notifies)
{
    struct reset_case {
        const char* name;
        bool logarithmic;
        double minimum, maximum, value;
        int moved_to, reset_to;
    };
    // Both cases reset to the position of the construction value. In the logarithmic case the move
    // is a single position, about 10.00002, which must still count as a change.
    const reset_case cases[] = {
        {"linear", false, 0, 400, 100, 300, 100},
        {"logarithmic just above the default", true, 1, 100, 10, 100001, 100000},
    };
    for (const reset_case& c : cases) {
        ks::fader f(c.minimum, c.maximum, c.value, c.logarithmic, QString());
        f.resize(200, 30);
        f.setValue(c.moved_to);
        std::vector<float> notified;
        f.on_value_changed = [&](float v) { notified.push_back(v); };
        QTest::mouseClick(&f, Qt::RightButton);
        EXPECT_EQ(f.value(), c.reset_to) << c.name;
        // The first call comes from resetting through set_value with the default, the second from
        // the button release with the current value.
        ASSERT_EQ(notified.size(), size_t(2)) << c.name << ": through set_value and the release";
        EXPECT_FLOAT_EQ(notified[0], float(c.value)) << c.name;
        EXPECT_FLOAT_EQ(notified[1], f.current_value()) << c.name;
    }

    ks::fader f(0, 400, 100, false, QString());
    f.setValue(300);
    int right_clicks = 0;
    // Setting on_right_click takes over the right button completely, so no reset happens.
    f.on_right_click = [&] { ++right_clicks; };
    QTest::mouseClick(&f, Qt::RightButton);
    EXPECT_EQ(right_clicks, 1);
    EXPECT_EQ(f.value(), 300) << "the owner's right click replaces the reset";
}

TEST(fader, deferred_calls_skip_a_hook_emptied_before_they_fire)
{
    ks::fader_long_round f(false, "Black Point: %1", 2, 0, 200, 100, 0, 0, 0);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    int deferred = 0, changed = 0;
    f.on_release_deferred = [&](float) { ++deferred; };
    f.on_value_changed = [&](float) { ++changed; };
    f.setValue(150);
    f.repaint();
    // The middle-button click is sent only for its release, which reports at once and schedules
    // on_release_deferred.
    QTest::mouseClick(&f, Qt::MiddleButton);
    EXPECT_EQ(changed, 1) << "the release notification is immediate";
    // Both hooks are emptied before the event loop runs, so the queued call must find them empty
    // and do nothing.
    f.on_release_deferred = nullptr;
    f.on_value_changed = nullptr;
    QTest::qWait(30);
    EXPECT_EQ(deferred, 0);
    EXPECT_EQ(changed, 1);

    std::vector<float> later;
    f.on_release_deferred = [&](float v) { later.push_back(v); };
    // Only the hook is set again, so the deferred call fires once, after the event loop runs, with
    // the current value.
    QTest::mouseClick(&f, Qt::MiddleButton);
    EXPECT_TRUE(later.empty());
    QTRY_COMPARE(later.size(), size_t(1));
    EXPECT_EQ(later[0], f.current_value());
}

// Columns of a grabbed row where the mark colour shows.
std::vector<int> marked_columns(const QImage& image, int y, QRgb mark)
{
    std::vector<int> columns;
    for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, y) == mark)
            columns.push_back(x);
    return columns;
}

TEST(fader, default_mark_and_knob_in_the_picture)
{
    struct mark_case {
        const char* name;
        bool logarithmic;
        const char* caption;
        double minimum, maximum, value;
        int mark;
    };
    // The expected marks fit a track that starts at x 9 and is 238 pixels long: a quarter of
    // 0..400 gives 9 + 59.5, truncated to 68; the middle gives 128; an empty range stays at 9.
    const mark_case cases[] = {
        {"Hi-Color", false, "Hi-Color: %1%", 0, 400, 100, 68},
        {"Gamma", true, "Gamma: %1", 1, 100, 10, 128},
        {"empty range", false, "Empty: %1", 5, 5, 5, 9},
        {"no caption", false, "", 0, 200, 100, 128},
    };
    const QRgb mark = qRgb(255, 0, 0);
    for (const mark_case& c : cases) {
        ks::fader_long_round f(c.logarithmic, c.caption, 2, c.minimum, c.maximum, c.value, 0, 0, 0);
        f.color_mark = QColor(mark);
        f.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f)) << c.name;
        EXPECT_EQ(f.mark_x(), c.mark) << c.name;
        QImage grab = f.grab().toImage();
        const bool captioned = *c.caption != 0;
        // The caption adds 20 pixels above the 24-pixel fader, which is also why the knob starts
        // at y 20.
        EXPECT_EQ(grab.height(), captioned ? 44 : 24) << c.name;
        // below the groove (17 pixels from y = c + 1) the mark stands alone
        const int below = grab.height() - 2;
        // The mark is two pixels wide, ending at mark_x.
        EXPECT_EQ(marked_columns(grab, below, mark), std::vector<int>({c.mark - 1, c.mark})) << c.name;
        // the knob: the whole picture scaled into a square of 19 at the position's x
        QImage knob = QImage(":/gui/fader/slider_knob.png");
        ASSERT_FALSE(knob.isNull());
        const int knob_top = captioned ? 20 : 0;
        // Samples the centre of the 19-pixel knob.
        QRgb knob_centre = grab.pixel(f.knob_x() + 9, knob_top + 9);
        EXPECT_GT(qRed(knob_centre), 100) << c.name << ": the light knob";
    }
}

TEST(fader, vertical_shows_the_frame_of_its_position)
{
    const QImage strip = QImage(":/gui/fader/fader_normal_center_mark_vertical.png").convertToFormat(QImage::Format_ARGB32);
    // The strip holds 121 frames, each 40 pixels wide; the value picks the frame index, e.g. 33 of
    // 0..100 gives 39.6, truncated to 39.
    ASSERT_EQ(strip.width(), 4840);
    struct frame_case {
        const char* name;
        double value;
        int frame;
    };
    const frame_case cases[] = {{"maximum", 100, 120}, {"minimum", 0, 0}, {"middle", 50, 60}, {"third", 33, 39}};
    for (const frame_case& c : cases) {
        ks::fader_normal_vertical f(0, 100, c.value, false, true);
        EXPECT_EQ(f.size(), QSize(22, 230));
        EXPECT_EQ(f.frame(), c.frame) << c.name;
        QImage grab = f.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        int compared = 0, differing = 0;
        for (int y = 0; y < 230; ++y)
            for (int x = 0; x < 22; ++x) {
                // Inside each frame the widget's picture starts 9 pixels in and 10 down. Only
                // fully opaque strip pixels are compared, and alpha is ignored.
                QRgb want = strip.pixel(40 * c.frame + 9 + x, 10 + y);
                if (qAlpha(want) != 255)
                    continue;
                ++compared;
                differing += (grab.pixel(x, y) & 0xffffffu) != (want & 0xffffffu);
            }
        // This guards against a comparison that passes because almost nothing was compared.
        EXPECT_GT(compared, 500) << c.name;
        EXPECT_EQ(differing, 0) << c.name;
    }
    // The last frame read starts at 4809, and 4809 + 22 stays within the 4840-pixel strip.
    EXPECT_EQ(40 * 120 + 9, 4809);
}

TEST(fader, caption_colours_and_shown_number)
{
    ks::fader_long_round gamma(true, "Gamma: %1", 2, 1, 100, 10, 0, 0, 0);
    EXPECT_FLOAT_EQ(gamma.shown_number(), 10.0f);
    gamma.display_value = [](float v) { return v * 2.0f; };
    EXPECT_FLOAT_EQ(gamma.shown_number(), 20.0f);

    ks::fader_long_round mapped(false, "Mapped: %1", 1, 0, 100, 25, -1.0f, 0.0f, 3.0f);
    // The three extra numbers act as shown values at the minimum, middle and maximum: 25 lies
    // halfway from -1 to 0, and 75 halfway from 0 to 3.
    EXPECT_FLOAT_EQ(mapped.shown_number(), -0.5f);
    mapped.set_value(75, false);
    EXPECT_FLOAT_EQ(mapped.shown_number(), 1.5f);

    // two colours: the part after the colon in the value colour; without a colon the whole
    // caption in the caption colour
    struct caption_case {
        const char* caption;
        bool value_colour_shown;
    };
    for (const caption_case& c : {caption_case{"Gamma: %1", true}, caption_case{"Gamma %1", false}}) {
        ks::fader_long_round f(false, c.caption, 0, 0, 100, 50, 0, 0, 0);
        f.color_caption = QColor(0, 255, 0);
        f.color_value = QColor(0, 0, 255);
        QImage grab = f.grab().toImage();
        bool green = false, blue = false;
        // Only the top 18 rows are scanned, the caption band above the fader.
        for (int y = 0; y < 18; ++y)
            for (int x = 0; x < 200; ++x) {
                QColor p(grab.pixel(x, y));
                green = green || (p.green() > 200 && p.blue() < 60);
                blue = blue || (p.blue() > 200 && p.green() < 60);
            }
        EXPECT_TRUE(green) << c.caption;
        EXPECT_EQ(blue, c.value_colour_shown) << c.caption;
    }
}

} // namespace

namespace {

TEST(fader, vertical_with_texts_stacks_labels_around_the_fader)
{
    struct texts_case {
        const char* name;
        const char* top;
        const char* bottom;
        int height, fader_top;
    };
    const texts_case cases[] = {
        {"two texts", "+", "-", 270, 20},
        {"top only", "High", "", 250, 20},
        {"bottom only", "", "Low", 250, 0},
        {"none", "", "", 230, 0},
    };
    for (const texts_case& c : cases) {
        ks::fader_normal_vertical_texts w(0, 100, 50, false, true, c.top, c.bottom);
        // Each non-empty text adds a 20-pixel label to the 230-pixel fader, which moves down by 20
        // only when there is a top text.
        EXPECT_EQ(w.size(), QSize(22, c.height)) << c.name;
        EXPECT_EQ(w.frame_rect, QRectF(0, 0, 22, c.height)) << c.name;
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w)) << c.name;
        ASSERT_NE(w.vertical_fader, nullptr);
        EXPECT_EQ(w.vertical_fader->geometry(), QRect(0, c.fader_top, 22, 230)) << c.name;
        QStringList texts;
        for (QLabel* label : w.findChildren<QLabel*>()) {
            texts << label->text();
            EXPECT_EQ(label->height(), 20) << c.name;
        }
        QStringList expected;
        for (const char* t : {c.top, c.bottom})
            if (*t)
                expected << t;
        // Both lists are sorted, so the child order from findChildren does not matter.
        std::sort(texts.begin(), texts.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(texts, expected) << c.name;
    }
}

} // namespace

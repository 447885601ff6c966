/*
 * Tests widget_fold, a panel whose button folds its content. A click sets the enclosing layout's
 * row height to 25, changes the button text only when the panel made its own button, and emits
 * folded. A second click restores the row's original height. The content cell at (0,1) spans two
 * columns and gets the enclosing row's height from an adjustment that runs later, so the test
 * waits after showing. A fold that sits in no layout cell ignores clicks.
 */
#include "ks/qt/widget_fold.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace p = ks::qt::property;
using ks::qt::layout;
using ks::qt::widget_fold;

namespace {

class wide_button : public QPushButton {
public:
    using QPushButton::QPushButton;
    // A supplied button with a fixed 120 by 25 hint; the test expects the fold's first column to
    // stay at 100 even so.
    QSize sizeHint() const override { return {120, 25}; }
};

} // namespace

TEST(widget_fold, folds_and_restores_its_row)
{
    const struct {
        const char* name;
        int row_height; // of the enclosing row; 0 = flexible
        bool given_button;
        std::vector<QString> texts; // button text after construction, one click, two clicks
    } cases[] = {
        {"own button, fixed row", 200, false, {"fold", "unfold", "fold"}},
        {"given button keeps its text, flexible row", 0, true, {"mine", "mine", "mine"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.resize(300, 400);
        auto* enclosing = new layout(&window, 1, false);
        auto* fold = new widget_fold("Caption", c.given_button ? new wide_button("mine") : nullptr);
        enclosing->add(fold, p::row_height = c.row_height);
        enclosing->add(new QWidget);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(10); // the deferred content height adjustment

        // The content area takes the enclosing row's height (0: it fills its cell).
        EXPECT_EQ(fold->main_layout->cells.at({0, 1}).content_height, float(c.row_height));
        EXPECT_EQ(fold->main_layout->cells.at({0, 1}).column_span, 2);
        if (c.given_button) {
            EXPECT_EQ(fold->main_layout->column_widths[0], 100);
        }
        QSignalSpy folded(fold, &widget_fold::folded);
        EXPECT_EQ(fold->button->text(), c.texts[0]);

        fold->button->click();
        EXPECT_TRUE(fold->is_folded);
        // Folding sets the enclosing row to 25, and after the next layout the panel itself is 25
        // high.
        EXPECT_EQ(enclosing->row_heights[0], 25);
        EXPECT_EQ(fold->button->text(), c.texts[1]);
        QTest::qWait(10);
        EXPECT_EQ(fold->height(), 25);

        fold->button->click();
        EXPECT_FALSE(fold->is_folded);
        // Unfolding puts back the row height the fold was placed with, 200 or 0.
        EXPECT_EQ(enclosing->row_heights[0], c.row_height);
        EXPECT_EQ(fold->button->text(), c.texts[2]);

        ASSERT_EQ(folded.count(), 2);
        // The signal carries false on the folding click and true on the restoring one, the
        // opposite of is_folded at that moment.
        EXPECT_EQ(folded.at(0).at(0).toBool(), false);
        EXPECT_EQ(folded.at(1).at(0).toBool(), true);
    }
}

TEST(widget_fold, a_panel_without_a_cell_ignores_clicks)
{
    widget_fold fold("Caption");
    QSignalSpy folded(&fold, &widget_fold::folded);
    QTest::qWait(10); // the deferred adjustment finds no cell either
    fold.button->click();
    EXPECT_FALSE(fold.is_folded);
    EXPECT_EQ(fold.button->text(), "fold");
    EXPECT_EQ(folded.count(), 0);
    // With no cell to read a row height from, the content keeps a height of 400.
    EXPECT_EQ(fold.main_layout->cells.at({0, 1}).content_height, 400.0f);
}

/*
 * Checks that two clicks on the about button leave exactly one visible ks::dialog_about, centred
 * on the window within one pixel of Manhattan distance.
 */
#include "main_window_fixture.h"

#include "ks/widgets/dialog_about.h"

#include <QTest>

namespace {

using namespace main_window_test;

class about : public window_test {};

TEST_F(about, the_info_button_shows_one_box_centred_over_the_window)
{
    auto window = make_window();
    // Inside the offscreen screen of 800 x 600, so the centred box fits.
    window->setMinimumSize(0, 0);
    window->setGeometry(20, 20, 760, 560);
    window->show();
    settle();
    for (int click = 0; click < 2; ++click)
        QTest::mouseClick(window->button_about, Qt::LeftButton);
    int boxes = 0;
    ks::dialog_about* box = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<ks::dialog_about*>(w)) {
            ++boxes;
            box = found;
        }
    }
    ASSERT_EQ(boxes, 1);
    EXPECT_TRUE(box->isVisible());
    EXPECT_LE((box->geometry().center() - window->geometry().center()).manhattanLength(), 1);
    box->hide();
}

} // namespace

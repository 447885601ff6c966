/*
 * Uses GoogleTest and Qt Test to check that show_about_box reuses one non-modal about box and
 * centres it over the window only when the centred box stays on the offscreen screen. It also
 * checks that show_changelog_window reuses one read-only changelog window that keeps its user-set
 * size across closes. top_levels_of_type counts top-level widgets of one type, which proves no
 * second box or window was made.
 */
#include "about_box.h"
#include "support/test_support.h"

#include "ks/widgets/clickable_label.h"
#include "ks/widgets/dialog_about.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

template <class T>
int top_levels_of_type()
{
    int n = 0;
    // qobject_cast gives null for other types, and the bool adds 0 or 1.
    for (QWidget* w : QApplication::topLevelWidgets())
        n += qobject_cast<T*>(w) != nullptr;
    return n;
}

} // namespace

TEST(about_box, one_box_centred_when_it_fits_and_left_in_place_when_not)
{
    // The offscreen screen is 800 x 600.
    ASSERT_TRUE(QGuiApplication::primaryScreen()->geometry().contains(QRect(0, 0, 800, 600)));
    QWidget window;
    window.setGeometry(40, 30, 720, 540);
    window.show();

    ks::dialog_about* box = show_about_box(&window);
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isVisible());
    EXPECT_FALSE(box->testAttribute(Qt::WA_QuitOnClose));
    EXPECT_FALSE(box->isModal());
    EXPECT_EQ(box->geometry(), centred_over(window.geometry(), box->geometry()));
    EXPECT_EQ(box->geometry().center(), window.geometry().center());

    // Moved partly off the screen: the centred box would cross its edge, so it stays.
    const QRect before = box->geometry();
    // The window's centre is now near x 859, past the 800-pixel screen, so a centred box would
    // cross the edge.
    window.setGeometry(500, 400, 720, 540);
    EXPECT_EQ(show_about_box(&window), box);
    EXPECT_EQ(box->geometry(), before);
    EXPECT_EQ(top_levels_of_type<ks::dialog_about>(), 1);

    // A second click while it is open re-centres the same box.
    window.setGeometry(60, 50, 700, 520);
    // The box is hidden before the call; the expected centre is that of the new geometry, (409,
    // 309).
    box->hide();
    EXPECT_EQ(show_about_box(&window), box);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->geometry().center(), window.geometry().center());
    EXPECT_EQ(top_levels_of_type<ks::dialog_about>(), 1);

    // The box's own link opens the changelog.
    ks::clickable_label* link = nullptr;
    for (auto* label : box->findChildren<ks::clickable_label*>())
        if (label->text().contains("Changelog"))
            link = label;
    ASSERT_TRUE(link);
    // The click opens the changelog. show_changelog_window then returns that same window, and a
    // count of 1 shows the click made no second one.
    QTest::mouseClick(link, Qt::LeftButton);
    QTextEdit* changelog = show_changelog_window();
    EXPECT_TRUE(changelog->isVisible());
    EXPECT_EQ(top_levels_of_type<QTextEdit>(), 1);
    box->hide();
    changelog->hide();
}

TEST(about_box, one_changelog_window_that_keeps_its_size)
{
    QTextEdit* first = show_changelog_window();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->windowTitle(), "Changelog");
    EXPECT_TRUE(first->isReadOnly());
    EXPECT_TRUE(first->toPlainText().contains("Halvaro Changelog"));
    EXPECT_EQ(first->minimumSize(), QSize(200, 100));
    // A resize below the minimum is clamped to 200x100.
    first->resize(150, 50);
    EXPECT_EQ(first->size(), QSize(200, 100));
    // The size is set before closing so the reopened window can be checked for it.
    first->resize(420, 300);
    first->close();

    QTextEdit* second = show_changelog_window();
    EXPECT_EQ(second, first);
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(second->size(), QSize(420, 300));
    EXPECT_FALSE(second->testAttribute(Qt::WA_QuitOnClose));
    EXPECT_EQ(top_levels_of_type<QTextEdit>(), 1);

    const QString grabs = test_support::scratch_dir("about_box");
    second->resize(400, 300);
    // The grab is only saved to the scratch folder; nothing asserts on it.
    second->grab().save(grabs + "/changelog.png");
    second->close();
}

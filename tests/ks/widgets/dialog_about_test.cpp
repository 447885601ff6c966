/*
 * Tests the about dialog. The pure logo_label_size calculation is checked over a table of sizes,
 * and a live dialog's credits link is checked to do nothing until default_3rdparty_libs installs a
 * library list. The helper credits_shown queues a zero-delay timer and then emits the click. The
 * timer runs inside the modal credits dialog's event loop, where it reads the library headings and
 * rejects the dialog.
 */
#include "widget_test_support.h"

#include "ks/foundation/git_version.h"
#include "ks/widgets/clickable_label.h"
#include "ks/widgets/dialog_3rd_part_lib_info.h"
#include "ks/widgets/dialog_about.h"

#include <QDate>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace widget_test;

namespace {

// First case: the height is 97 - 10 = 87 and the width is 458 * 87 / 140 = 284.6, truncated to
// 284. When there is no room, or the margin exceeds the height, the size is empty rather than
// negative. The very wide strip gets a capped width of 999999.
TEST(dialog_about, logo_label_size_is_finite_for_any_logo)
{
    const struct {
        const char* name;
        QSize logo;
        int height, margin;
        QSize label;
    } cases[] = {
        {"compiled_in_logo", {458, 140}, 97, 10, {284, 87}},
        {"logo_not_loaded", {0, 0}, 97, 10, {0, 87}},
        {"no_room", {458, 140}, 10, 10, {0, 0}},
        {"margin_above_height", {458, 140}, 5, 10, {0, 0}},
        {"one_pixel_high_strip", {4000000, 1}, 97, 10, {999999, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ks::dialog_about::logo_label_size(c.logo, c.height, c.margin), c.label);
    }
}

// Runs the credits link and reads the names of the credits dialog it opens, closing it.
QStringList credits_shown(ks::dialog_about& about)
{
    QStringList names;
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* credits = qobject_cast<ks::dialog_3rd_part_lib_info*>(modal);
        if (!credits)
            return;
        save_grab(credits->grab(), "credits");
        // Library headings are recognised only by this exact stylesheet, so changing their style
        // in the credits dialog breaks the match.
        for (QLabel* l : credits->findChildren<QLabel*>())
            if (l->styleSheet() == "font-size:14px; font-weight:bold;")
                names << l->text();
        // Rejecting ends the modal loop, which lets the emit below return with the names already
        // collected.
        credits->reject();
    });
    emit about.findChild<ks::clickable_label*>()->clicked();
    return names;
}

TEST(dialog_about, credits_link_lists_the_libraries_once_installed)
{
    ks::dialog_about about(nullptr, true, "#logobg{ background-image:url(:/images/Head.png);}", 97, 10);
    ASSERT_NE(about.findChild<ks::clickable_label*>(), nullptr);
    emit about.findChild<ks::clickable_label*>()->clicked();
    // The link opens nothing before any library list is installed.
    EXPECT_EQ(about.findChildren<ks::dialog_3rd_part_lib_info*>().size(), 0) << "the link is inert at first";

    const struct {
        bool exiftool, freeimage_lcms;
        QStringList names;
    } cases[] = {
        {true, true, {QString("Qt ") + qVersion(), "Exiftool", "FreeImage", "Little CMS"}},
        {false, true, {QString("Qt ") + qVersion(), "FreeImage", "Little CMS"}},
        {true, false, {QString("Qt ") + qVersion(), "Exiftool"}},
    };
    for (const auto& c : cases) {
        // The same dialog is reused, so each call must replace the earlier list, as the dropped
        // Exiftool in the third case shows.
        about.default_3rdparty_libs(c.exiftool, c.freeimage_lcms);
        EXPECT_EQ(credits_shown(about), c.names);
    }

    // The upper year follows the clock, so the expected text is built from the current date.
    const QString notice = QString::fromUtf8("© 2013–%1 Kestrova (%2)")
                               .arg(QDate::currentDate().year())
                               .arg(QString::fromStdString(git_version::version()));
    bool found = false;
    for (QLabel* l : about.findChildren<QLabel*>())
        found |= l->text() == notice;
    EXPECT_TRUE(found) << notice.toStdString();
    const QImage g = save_grab(about.grab(), "about");
    EXPECT_EQ(g.width(), about.width());
}

} // namespace

/*
 * Tests the static forms of ks::message_box. A repeating timer finds each box once it shows,
 * records its icon, buttons, default button, captions and icon label style, then clicks the chosen
 * button or rejects the box. Each case compares the return value and what was recorded with its
 * expectations. A second test installs a message handler to catch the debug line written when
 * verbose is set.
 */
#include "ks/widgets/message_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using SB = QMessageBox::StandardButton;

// What the test saw of the box while it was up.
struct seen_box {
    bool seen = false;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    std::vector<SB> buttons;
    SB default_button = QMessageBox::NoButton;
    // Keyed by standard button, so captions can be checked whatever order the buttons come in.
    std::map<SB, QString> texts;
    QString icon_label_sheet;
};

// Waits for the next message box to show, records it, then clicks `answer` (or rejects the box
// when `answer` is NoButton), so that the static call under test returns.
void answer_next_box(SB answer, seen_box& seen)
{
    // The static call blocks in its own event loop, so the box can only be answered from a timer
    // made beforehand; it polls every 5 ms and deletes itself after the first visible box.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, answer, &seen] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            // Boxes that are not yet shown are skipped until a later tick.
            if (!box || !box->isVisible())
                continue;
            timer->stop();
            timer->deleteLater();
            seen.seen = true;
            seen.icon = box->icon();
            for (QAbstractButton* b : box->buttons()) {
                seen.buttons.push_back(box->standardButton(b));
                seen.texts[box->standardButton(b)] = b->text();
            }
            // Sorted so the comparison ignores the order in which the box lays out its buttons.
            std::sort(seen.buttons.begin(), seen.buttons.end());
            if (QPushButton* d = box->defaultButton())
                seen.default_button = box->standardButton(d);
            // The icon label is found by object name; if none is found the sheet stays empty and
            // the style check fails.
            if (auto* label = box->findChild<QLabel*>("qt_msgboxex_icon_label"))
                seen.icon_label_sheet = label->styleSheet();
            // NoButton means the box is rejected, as Escape would, instead of clicked.
            if (answer == QMessageBox::NoButton)
                box->reject();
            else
                box->button(answer)->click();
            return;
        }
    });
    timer->start();
}

// Filled by capture_debug and cleared before each case.
std::vector<std::string> captured_debug;

void capture_debug(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    // Only debug messages are kept; every other type is dropped.
    if (type == QtDebugMsg)
        captured_debug.push_back(text.toStdString());
}

} // namespace

TEST(message_box, static_forms_buttons_defaults_and_answers)
{
    // With three captions the buttons are Yes, No and Cancel; with four they are Yes, No, YesToAll
    // and NoToAll; a rejected warning returns Cancel even though it shows only Ok.
    const QString t = "Title", x = "Text";
    const struct {
        const char* name;
        std::function<SB()> call;
        SB answer; // NoButton: the box is rejected
        SB expected;
        QMessageBox::Icon icon;
        std::vector<SB> buttons;
        SB default_button;
        std::map<SB, QString> texts;
    } cases[] = {
        {"information Ok", [&] { return ks::message_box::information(nullptr, t, x, QMessageBox::Ok, QMessageBox::NoButton); },
         QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Information, {QMessageBox::Ok}, QMessageBox::Ok, {}},
        {"question Yes|No has no default", [&] { return ks::message_box::question(nullptr, t, x, QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton); },
         QMessageBox::No, QMessageBox::No, QMessageBox::Question, {QMessageBox::Yes, QMessageBox::No}, QMessageBox::NoButton, {}},
        {"Save|Discard|Cancel defaults to Save", [&] { return ks::message_box::question(nullptr, t, x, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::NoButton); },
         QMessageBox::Discard, QMessageBox::Discard, QMessageBox::Question,
         {QMessageBox::Save, QMessageBox::Discard, QMessageBox::Cancel}, QMessageBox::Save, {}},
        {"Yes|No with default No", [&] { return ks::message_box::question(nullptr, t, x, QMessageBox::Yes | QMessageBox::No, QMessageBox::No); },
         QMessageBox::Yes, QMessageBox::Yes, QMessageBox::Question, {QMessageBox::Yes, QMessageBox::No}, QMessageBox::No, {}},
        {"two texts", [&] { return ks::message_box::question(nullptr, t, x, "Continue working", "Quit now", QMessageBox::Yes); },
         QMessageBox::No, QMessageBox::No, QMessageBox::Question, {QMessageBox::Yes, QMessageBox::No}, QMessageBox::Yes,
         {{QMessageBox::Yes, "Continue working"}, {QMessageBox::No, "Quit now"}}},
        {"three texts", [&] { return ks::message_box::question(nullptr, t, x, "A", "B", "C", QMessageBox::NoButton); },
         QMessageBox::Cancel, QMessageBox::Cancel, QMessageBox::Question,
         {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}, QMessageBox::NoButton,
         {{QMessageBox::Yes, "A"}, {QMessageBox::No, "B"}, {QMessageBox::Cancel, "C"}}},
        {"four texts", [&] { return ks::message_box::question(nullptr, t, x, "A", "B", "C", "D", QMessageBox::YesToAll); },
         QMessageBox::NoToAll, QMessageBox::NoToAll, QMessageBox::Question,
         {QMessageBox::Yes, QMessageBox::YesToAll, QMessageBox::No, QMessageBox::NoToAll}, QMessageBox::YesToAll,
         {{QMessageBox::Yes, "A"}, {QMessageBox::No, "B"}, {QMessageBox::YesToAll, "C"}, {QMessageBox::NoToAll, "D"}}},
        {"warning rejected answers Cancel", [&] { return ks::message_box::warning(nullptr, t, x, QMessageBox::Ok, QMessageBox::NoButton); },
         QMessageBox::NoButton, QMessageBox::Cancel, QMessageBox::Warning, {QMessageBox::Ok}, QMessageBox::Ok, {}},
        {"critical Ok|Cancel", [&] { return ks::message_box::critical(nullptr, t, x, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel); },
         QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Critical, {QMessageBox::Ok, QMessageBox::Cancel}, QMessageBox::Cancel, {}},
        {"critical two texts", [&] { return ks::message_box::critical(nullptr, t, x, "Retry it", "Leave it", QMessageBox::No); },
         QMessageBox::Yes, QMessageBox::Yes, QMessageBox::Critical, {QMessageBox::Yes, QMessageBox::No}, QMessageBox::No,
         {{QMessageBox::Yes, "Retry it"}, {QMessageBox::No, "Leave it"}}},
    };
    // Save|Discard|Cancel with no default given gets Save as default, while Yes|No with none given
    // has no default.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        seen_box seen;
        answer_next_box(c.answer, seen);
        EXPECT_EQ(c.call(), c.expected);
        ASSERT_TRUE(seen.seen);
        EXPECT_EQ(seen.icon, c.icon);
        // The expected buttons are sorted the same way as the seen ones.
        std::vector<SB> buttons = c.buttons;
        std::sort(buttons.begin(), buttons.end());
        EXPECT_EQ(seen.buttons, buttons);
        EXPECT_EQ(seen.default_button, c.default_button);
        for (const auto& [button, text] : c.texts)
            EXPECT_EQ(seen.texts[button], text);
        // Every form must give the icon label the same dark style sheet.
        EXPECT_EQ(seen.icon_label_sheet, "background: none; background-color: rgb(47,47,47); color: rgb(184,196,191);");
    }
}

TEST(message_box, verbose_line_names_title_text_and_answer)
{
    const struct {
        const char* name;
        bool verbose;
        SB answer;
        std::vector<std::string> lines;
    } cases[] = {
        {"clicked", true, QMessageBox::No, {"MessageBox \"Language\" \"Restart?\": Quit now"}},
        {"rejected", true, QMessageBox::NoButton, {"MessageBox \"Language\" \"Restart?\": Cancel"}},
        {"quiet", false, QMessageBox::Yes, {}},
    };
    // When verbose, the line quotes the title and text and then names the clicked caption; a
    // rejection logs "Cancel", and a quiet box logs nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        captured_debug.clear();
        ks::message_box::verbose = c.verbose;
        // The handler is installed only around the call and then restored, and verbose is reset,
        // so other tests neither log nor capture.
        QtMessageHandler previous = qInstallMessageHandler(capture_debug);
        seen_box seen;
        answer_next_box(c.answer, seen);
        ks::message_box::question(nullptr, "Language", "Restart?", "Continue working", "Quit now", QMessageBox::Yes);
        qInstallMessageHandler(previous);
        ks::message_box::verbose = false;
        EXPECT_EQ(captured_debug, c.lines);
    }
}

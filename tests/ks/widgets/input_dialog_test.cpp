/*
 * Tests the ks::input_dialog helpers by letting on_next_dialog catch each QInputDialog they open,
 * record how it looks, then fill and accept it or reject it. The checks cover the returned value
 * and ok flag after accept and cancel, the start text, the missing help button, button captions
 * and the two style sheets chosen by new_flat_style, and the free styling functions.
 */
#include "ks/widgets/input_dialog.h"

#include "next_dialog.h"

#include <QVariant>
#include <gtest/gtest.h>

namespace {

// help_button starts true, so a check that it is false only passes if the hook really saw the hint
// cleared.
struct seen_dialog {
    bool seen = false;
    bool help_button = true;
    QString sheet;
    QString start_text;
    QString ok_text, cancel_text;
};

// Records the dialog, then lets `answer` fill it and accept it, or rejects it when `answer` is empty.
void answer_next(seen_dialog& seen, std::function<void(QInputDialog&)> answer)
{
    // The lambda copies answer but holds seen by reference, so seen must outlive the dialog call
    // that follows.
    on_next_dialog<QInputDialog>([&seen, answer](QInputDialog& d) {
        seen.seen = true;
        seen.help_button = d.windowFlags().testFlag(Qt::WindowContextHelpButtonHint);
        seen.sheet = d.styleSheet();
        seen.start_text = d.textValue();
        seen.ok_text = d.okButtonText();
        seen.cancel_text = d.cancelButtonText();
        if (answer) {
            answer(d);
            // Accepting ends the dialog as Accepted, so the helper returns the value just set.
            d.accept();
        } else {
            d.reject();
        }
    });
}

} // namespace

TEST(input_dialog, values_and_cancel_fallbacks)
{
    using ks::input_dialog;
    // For the item cases, a current index of -1, or 2 in a two-item list, gives an empty start
    // text and an empty result on cancel; index 1 cancelled gives "b".
    const struct {
        const char* name;
        std::function<QVariant(bool*)> call;
        std::function<void(QInputDialog&)> answer; // empty: cancel
        QVariant expected;
        bool expected_ok;
        QString start_text;
    } cases[] = {
        {"int cancelled gives the value passed in", [](bool* ok) { return QVariant(input_dialog::get_int(nullptr, "T", "L", 5, 0, 10, 1, ok)); },
         nullptr, 5, false, ""},
        {"int entered", [](bool* ok) { return QVariant(input_dialog::get_int(nullptr, "T", "L", 5, 0, 10, 1, ok)); },
         [](QInputDialog& d) { d.setIntValue(7); }, 7, true, ""},
        {"double entered", [](bool* ok) { return QVariant(input_dialog::get_double(nullptr, "T", "L", 1.5, 0, 10, 3, ok)); },
         [](QInputDialog& d) {
             // Before answering, this case checks that the dialog got the decimals (3) and start
             // value (1.5) that were passed in.
             EXPECT_EQ(d.doubleDecimals(), 3);
             EXPECT_EQ(d.doubleValue(), 1.5);
             d.setDoubleValue(2.125);
         },
         2.125, true, ""},
        {"double cancelled", [](bool* ok) { return QVariant(input_dialog::get_double(nullptr, "T", "L", 1.5, 0, 10, 3, ok)); },
         nullptr, 1.5, false, ""},
        {"item before the list starts empty", [](bool* ok) { return QVariant(input_dialog::get_item(nullptr, "T", "L", {"a", "b"}, -1, true, ok)); },
         nullptr, QString(""), false, ""},
        {"item past the end starts empty", [](bool* ok) { return QVariant(input_dialog::get_item(nullptr, "T", "L", {"a", "b"}, 2, true, ok)); },
         nullptr, QString(""), false, ""},
        {"item cancelled gives the current one", [](bool* ok) { return QVariant(input_dialog::get_item(nullptr, "T", "L", {"a", "b"}, 1, false, ok)); },
         nullptr, QString("b"), false, "b"},
        {"item chosen", [](bool* ok) { return QVariant(input_dialog::get_item(nullptr, "T", "L", {"a", "b", "c"}, 0, false, ok)); },
         [](QInputDialog& d) { d.setTextValue("c"); }, QString("c"), true, "a"},
        {"multi-line text entered", [](bool* ok) { return QVariant(input_dialog::get_multi_line_text(nullptr, "T", "L", "one", ok)); },
         [](QInputDialog& d) { d.setTextValue("one\ntwo"); }, QString("one\ntwo"), true, "one"},
        {"text entered", [](bool* ok) { return QVariant(input_dialog::get_text(nullptr, "T", "L", QLineEdit::Normal, "x", ok)); },
         [](QInputDialog& d) { d.setTextValue("abc"); }, QString("abc"), true, "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        seen_dialog seen;
        answer_next(seen, c.answer);
        // ok starts as the opposite of the expected value, so each case proves the helper wrote to
        // it.
        bool ok = !c.expected_ok;
        EXPECT_EQ(c.call(&ok), c.expected);
        EXPECT_EQ(ok, c.expected_ok);
        ASSERT_TRUE(seen.seen);
        EXPECT_FALSE(seen.help_button);
        EXPECT_EQ(seen.start_text, c.start_text);
    }
}

// Each dialog here is rejected; the text helpers then return a null QString, not just an empty
// one.
TEST(input_dialog, cancelled_texts_are_null)
{
    seen_dialog seen;
    answer_next(seen, nullptr);
    EXPECT_TRUE(ks::input_dialog::get_text(nullptr, "T", "L", QLineEdit::Normal, "x").isNull());
    answer_next(seen, nullptr);
    EXPECT_TRUE(ks::input_dialog::get_multi_line_text(nullptr, "T", "L", "x").isNull());
    // A null ok pointer is allowed.
    answer_next(seen, nullptr);
    // Cancelled with no ok pointer, get_int still returns the value passed in, 3.
    EXPECT_EQ(ks::input_dialog::get_int(nullptr, "T", "L", 3), 3);
}

TEST(input_dialog, button_captions_and_styles)
{
    // A plain QInputDialog supplies the default captions that the empty ok and cancel texts should
    // fall back to.
    QInputDialog plain;
    const struct {
        const char* name;
        bool flat;
        QString ok_text, cancel_text;
        QString expected_ok, expected_cancel;
        const char* style_mark;
    } cases[] = {
        {"default captions, normal look", false, "", "", plain.okButtonText(), plain.cancelButtonText(),
         "border-image:url(:/gui/button/dark_normal.png) 3 stretch;"},
        {"own captions, flat look", true, "Go", "Stop", "Go", "Stop",
         "QAbstractButton::pressed{border-style:none;border:none;}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // new_flat_style is static and shared by every call, so it is reset right after the call
        // to keep later cases on the default look.
        ks::input_dialog::new_flat_style = c.flat;
        seen_dialog seen;
        answer_next(seen, nullptr);
        ks::input_dialog::get_text(nullptr, "T", "L", QLineEdit::Normal, "", nullptr, Qt::WindowFlags(), Qt::ImhNone,
                                   c.ok_text, c.cancel_text);
        ks::input_dialog::new_flat_style = false;
        EXPECT_EQ(seen.ok_text, c.expected_ok);
        EXPECT_EQ(seen.cancel_text, c.expected_cancel);
        // Both looks share the same dark opening rule and differ only in the mark checked next.
        EXPECT_TRUE(seen.sheet.startsWith("* {background: none;background-color: rgb(47,47,47);"));
        EXPECT_TRUE(seen.sheet.contains(c.style_mark));
    }

    // The free functions style any dialog the same way.
    QInputDialog dialog(nullptr, Qt::Dialog | Qt::WindowContextHelpButtonHint);
    // style_dialog_flat clears the context help hint and leaves out the dark_normal.png border
    // image, which style_dialog then adds.
    ks::style_dialog_flat(dialog);
    EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
    EXPECT_FALSE(dialog.styleSheet().contains("dark_normal.png"));
    ks::style_dialog(dialog);
    EXPECT_TRUE(dialog.styleSheet().contains("dark_normal.png"));
}

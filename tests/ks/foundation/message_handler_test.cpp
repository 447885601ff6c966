/*
 * Drives the handler that ks::install_qt_message_handler installs and checks it for each message
 * type. It checks which stream gets the line, when the source location is appended, which text is
 * swallowed and what ks::log_message_hook receives. handle() reads back the installed function and
 * calls it with a made-up context. The fixture's "[%{message}]" pattern shows up as brackets in
 * stream output but never in hook text. TearDown uninstalls the handler and clears the pattern so
 * other tests see Qt's defaults.
 */
#include "ks/foundation/message_handler.h"

#include <QString>
#include <QtGlobal>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

struct handled {
    std::string out, err;
    std::vector<std::string> hook_calls;
};

// Runs the installed handler on a worker thread (so a fatal message shows no dialog) and
// collects both streams and the hook calls.
handled handle(bool verbose, QtMsgType type, const QString& text, const char* file, const char* function)
{
    ks::install_qt_message_handler(true, verbose);
    // qInstallMessageHandler returns the previous handler, so installing null reads back the ks
    // handler, and the next line puts it back.
    QtMessageHandler handler = qInstallMessageHandler(nullptr);
    qInstallMessageHandler(handler);

    handled result;
    // The hook captures result by reference, so it is cleared before result goes out of scope.
    ks::log_message_hook = [&](const std::string& text) { result.hook_calls.push_back(text); };
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    std::thread worker([&] {
        QMessageLogContext context(file, 12, function, "default");
        handler(type, context, text);
    });
    worker.join();
    result.err = testing::internal::GetCapturedStderr();
    result.out = testing::internal::GetCapturedStdout();
    ks::log_message_hook = nullptr;
    return result;
}

class message_handler : public testing::Test {
protected:
    void SetUp() override { qSetMessagePattern("[%{message}]"); }
    void TearDown() override
    {
        ks::install_qt_message_handler(false, false);
        qSetMessagePattern(QString());
    }
};

} // namespace

TEST_F(message_handler, type_prefix_stream_location_and_hook)
{
    const char* file = "a.cpp";
    const char* function = "void f()";
    const QString suppressed = "libpng warning: iCCP: known incorrect sRGB profile";
    const struct {
        const char* name;
        bool verbose;
        QtMsgType type;
        QString text;
        const char* file;
        const char* function;
        std::string out, err, hook;
    } rows[] = {
        {"debug", false, QtDebugMsg, "d", file, function, "Debug: [d]\n", "", "Debug: d\n"},
        {"info", false, QtInfoMsg, "i", file, function, "Info: [i]\n", "", "Info: i\n"},
        {"warning goes to standard output, no location", false, QtWarningMsg, "w", file, function, "Warning: [w]\n", "", "Warning: w\n"},
        {"critical", false, QtCriticalMsg, "c", file, function, "", "Critical: [c]\n", "Critical: c\n"},
        {"fatal carries its location", false, QtFatalMsg, "f", file, function, "", "Fatal: [f] (a.cpp:12, void f())\n", "Fatal: f\n"},
        {"fatal without function", false, QtFatalMsg, "f", file, nullptr, "", "Fatal: [f]\n", "Fatal: f\n"},
        {"fatal without file", false, QtFatalMsg, "f", nullptr, function, "", "Fatal: [f]\n", "Fatal: f\n"},
        {"verbose debug carries its location", true, QtDebugMsg, "d", file, function, "Debug: [d] (a.cpp:12, void f())\n", "", "Debug: d\n"},
        {"verbose without file", true, QtWarningMsg, "w", nullptr, function, "Warning: [w]\n", "", "Warning: w\n"},
        {"suppressed libpng warning", true, QtWarningMsg, suppressed, file, function, "", "", ""},
        {"suppressed text only exact: case", false, QtWarningMsg, "libpng warning: iCCP: known incorrect sRGB Profile", nullptr, nullptr,
         "Warning: [libpng warning: iCCP: known incorrect sRGB Profile]\n", "", "Warning: libpng warning: iCCP: known incorrect sRGB Profile\n"},
        {"suppressed text only exact: extra character", false, QtCriticalMsg, suppressed + ".", nullptr, nullptr, "",
         "Critical: [libpng warning: iCCP: known incorrect sRGB profile.]\n", "Critical: libpng warning: iCCP: known incorrect sRGB profile.\n"},
        {"zero character cuts the stream line, not the hook text", false, QtDebugMsg, QString::fromUtf8("ab\0cd", 5), nullptr, nullptr,
         "Debug: [ab\n", "", std::string("Debug: ab\0cd\n", 13)},
    };
    // Debug, info and warning go to standard output, critical and fatal to standard error.
    // "(file:line, function)" is appended for fatal messages or in verbose mode, and only when
    // both file and function are present.
    for (const auto& r : rows) {
        handled h = handle(r.verbose, r.type, r.text, r.file, r.function);
        EXPECT_EQ(h.out, r.out) << r.name;
        EXPECT_EQ(h.err, r.err) << r.name;
        // An empty expected hook marks a swallowed message: the exact libpng text, matched
        // case-sensitively and with no extra characters, yields no output and no hook call.
        if (r.hook.empty()) {
            EXPECT_TRUE(h.hook_calls.empty()) << r.name;
        } else {
            ASSERT_EQ(h.hook_calls.size(), 1u) << r.name;
            // For the zero-character row the hook gets all 13 bytes, while the stream line stops
            // at the zero and loses its closing bracket.
            EXPECT_EQ(h.hook_calls[0], r.hook) << r.name;
        }
    }
}

TEST_F(message_handler, installed_handler_receives_qt_messages_and_uninstall_restores_qt)
{
    // A real qWarning reaches the installed handler through Qt and is written with the fixture's
    // pattern.
    ks::install_qt_message_handler(true, false);
    testing::internal::CaptureStdout();
    qWarning("%s: could not start", "void g()");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Warning: [void g(): could not start]\n");

    // Passing false uninstalls the handler, after which Qt's own handler writes the bracketed text
    // to standard error instead.
    ks::install_qt_message_handler(false, false);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    qWarning("plain");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[plain]"), std::string::npos);
}

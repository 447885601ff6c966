/*
 * Exercises the display-profile helper and the X11 property reader. It covers text fields read
 * from Little CMS profiles, including profiles saved to memory and reopened the way embedded
 * profiles are, and a hand-built description tag whose UTF-16 text ends in NUL padding. It also
 * covers a widget whose screen has no profile and, when Xlib headers exist, the root window ICC
 * property read from a private Xvfb server. Each profile is closed by the test that opened it or,
 * for profile_changed, by the connected slot.
 */
#include "ks/image/display_profile.h"
#include "ks/platform/core_graphics.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#if __has_include(<X11/Xlib.h>)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#define HAVE_XLIB 1
#endif

namespace {

// An sRGB profile with its description, manufacturer and model texts replaced.
cmsHPROFILE profile_with_texts(const std::wstring& description, const std::wstring& maker, const std::wstring& model)
{
    // Starts from the built-in sRGB profile and overwrites three text tags with single-locale
    // en/US multi-localised units; each local unit is freed right after it is written.
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    auto put = [&](cmsTagSignature tag, const std::wstring& text) {
        cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
        cmsMLUsetWide(mlu, "en", "US", text.c_str());
        cmsWriteTag(profile, tag, mlu);
        cmsMLUfree(mlu);
    };
    put(cmsSigProfileDescriptionTag, description);
    put(cmsSigDeviceMfgDescTag, maker);
    put(cmsSigDeviceModelDescTag, model);
    return profile;
}

} // namespace

TEST(display_profile, profile_texts)
{
    using helper = ks::monitor_profile_helper;
    // A null profile gives an empty description rather than failing.
    EXPECT_TRUE(helper::get_profile_description(nullptr).isEmpty());

    cmsHPROFILE profile = profile_with_texts(L"Studio monitor \u00e9", L"Kestrova", L"KV-27");
    EXPECT_EQ(helper::get_profile_description(profile), QString::fromWCharArray(L"Studio monitor \u00e9"));
    EXPECT_EQ(helper::get_profile_manufacturer(profile), "Kestrova");
    EXPECT_EQ(helper::get_profile_model(profile), "KV-27");
    EXPECT_EQ(helper::get_profile_copyright(profile), helper::get_profile_description(profile));

    // Round trip through bytes, as loading sees embedded profiles.
    cmsUInt32Number size = 0;
    // The first call, with a null buffer, only reports the size needed; the second call fills a
    // buffer of that size.
    ASSERT_TRUE(cmsSaveProfileToMem(profile, nullptr, &size));
    std::vector<char> bytes(size);
    ASSERT_TRUE(cmsSaveProfileToMem(profile, bytes.data(), &size));
    cmsCloseProfile(profile);
    cmsHPROFILE reopened = cmsOpenProfileFromMem(bytes.data(), size);
    EXPECT_EQ(helper::get_profile_description(reopened), QString::fromWCharArray(L"Studio monitor \u00e9"));
    cmsCloseProfile(reopened);

    // A placeholder profile has no description tag, so its description is empty.
    cmsHPROFILE bare = cmsCreateProfilePlaceholder(nullptr);
    EXPECT_TRUE(helper::get_profile_description(bare).isEmpty());
    cmsCloseProfile(bare);
}

TEST(display_profile, trailing_nuls_are_cut)
{
    // A multi-localised description ('mluc') whose UTF-16 text is padded with NULs, as some
    // profile makers store it; written raw, saved and reopened like an embedded profile.
    const char16_t text[] = u"Scanner RGB\0\0\0";
    // 14 UTF-16 units (11 letters and three NULs) at two bytes each.
    const int text_bytes = 14 * 2;
    QByteArray tag("mluc\0\0\0\0", 8);
    auto be32 = [&](quint32 v) { for (int s = 24; s >= 0; s -= 8) tag.append(char((v >> s) & 0xFF)); };
    be32(1);          // records
    be32(12);         // record size
    tag.append("enUS");
    be32(text_bytes); // length
    // The text starts after 28 header bytes: 8 for the type and reserved field, 4 for the record
    // count, 4 for the record size and 12 for the one record.
    be32(28);         // offset from the tag's start
    for (int i = 0; i < 14; ++i) {
        // Each unit is written high byte first, because the tag format is big-endian.
        tag.append(char(text[i] >> 8));
        tag.append(char(text[i] & 0xFF));
    }
    cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr); // a cooked tag must not be replaced raw
    cmsSetDeviceClass(profile, cmsSigDisplayClass);
    cmsSetColorSpace(profile, cmsSigRgbData);
    cmsSetPCS(profile, cmsSigXYZData);
    ASSERT_TRUE(cmsWriteRawTag(profile, cmsSigProfileDescriptionTag, tag.constData(), cmsUInt32Number(tag.size())));
    cmsUInt32Number size = 0;
    ASSERT_TRUE(cmsSaveProfileToMem(profile, nullptr, &size));
    std::vector<char> bytes(size);
    ASSERT_TRUE(cmsSaveProfileToMem(profile, bytes.data(), &size));
    cmsCloseProfile(profile);
    cmsHPROFILE reopened = cmsOpenProfileFromMem(bytes.data(), size);
    ASSERT_NE(reopened, nullptr);
    // Guards the premise: Little CMS must still report more than 11 characters plus a terminator,
    // or the trimming checked below would pass without being exercised.
    ASSERT_GT(cmsGetProfileInfo(reopened, cmsInfoDescription, "en", "US", nullptr, 0), 12 * sizeof(wchar_t)) << "padding kept by Little CMS";
    EXPECT_EQ(ks::monitor_profile_helper::get_profile_description(reopened), "Scanner RGB");
    cmsCloseProfile(reopened);
}

TEST(display_profile, offscreen_display_has_no_profile_and_moves_are_remembered)
{
    QWidget widget;
    widget.resize(50, 40);
    bool found = false;
    // The widget is never shown, so no profile is found and found stays false.
    EXPECT_EQ(ks::monitor_profile_helper::get_display_profile(&widget, &found), nullptr);
    EXPECT_FALSE(found);
    EXPECT_EQ(ks::monitor_profile_helper::get_primary_display_profile(), nullptr);

    ks::monitor_profile_helper helper;
    int emitted = 0;
    // The slot takes each profile it receives and closes it.
    QObject::connect(&helper, &ks::monitor_profile_helper::profile_changed, [&](cmsHPROFILE p, QString) {
        ++emitted;
        cmsCloseProfile(p);
    });
    // last_screen starts at -1, and window_moved records the widget's screen index, 0. A second
    // move to the same screen, and a move after forcing the value to 3, both end at 0 with no
    // signal.
    EXPECT_EQ(helper.last_screen, -1);
    helper.window_moved(&widget);
    EXPECT_EQ(helper.last_screen, 0);
    helper.window_moved(&widget);
    helper.last_screen = 3; // as if it had been on another screen: no ICC data here, nothing emitted
    helper.window_moved(&widget);
    EXPECT_EQ(helper.last_screen, 0);
    EXPECT_EQ(emitted, 0);
}

#ifdef HAVE_XLIB
// Reads the root window property from a real X server (Xvfb), set the way colour managers do.
TEST(display_profile, reads_x11_root_window_icc_profile)
{
    const QString xvfb = QStandardPaths::findExecutable("Xvfb");
    if (xvfb.isEmpty())
        GTEST_SKIP() << "Xvfb not installed";
    int number = 0;
    // Picks the first display number from 87 to 119 that has neither a socket nor a lock file, so
    // the test does not attach to a running server.
    for (int n = 87; n < 120 && !number; ++n) {
        if (!QFileInfo::exists(QString("/tmp/.X11-unix/X%1").arg(n)) && !QFileInfo::exists(QString("/tmp/.X%1-lock").arg(n)))
            number = n;
    }
    ASSERT_NE(number, 0);
    const QByteArray name = ":" + QByteArray::number(number);
    QProcess server;
    server.start(xvfb, {QString::fromLatin1(name), "-nolisten", "tcp", "-screen", "0", "64x64x24"});
    ASSERT_TRUE(server.waitForStarted(5000));
    Display* display = nullptr;
    QElapsedTimer clock;
    clock.start();
    // Xvfb accepts connections only some time after it starts, so the test retries every 50 ms for
    // up to 10 s.
    while (!display && clock.elapsed() < 10000) {
        display = XOpenDisplay(name.constData());
        if (!display)
            QThread::msleep(50);
    }
    ASSERT_NE(display, nullptr);

    EXPECT_TRUE(ks::platform::x11_root_icc_profile(name.constData(), 0).isEmpty());
    // 300 bytes following i × 7 wrapped to a byte, an arbitrary pattern that is compared back byte
    // for byte.
    QByteArray icc(300, '\0');
    for (int i = 0; i < icc.size(); ++i)
        icc[i] = char(i * 7);
    const Atom atom = XInternAtom(display, "_ICC_PROFILE", False);
    XChangeProperty(display, DefaultRootWindow(display), atom, XA_CARDINAL, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(icc.constData()), icc.size());
    // Flushes the property change to the server before x11_root_icc_profile, which is given only
    // the display name, reads it.
    XSync(display, False);
    EXPECT_EQ(ks::platform::x11_root_icc_profile(name.constData(), 0), icc);
    // Screen 1 yields an empty result.
    EXPECT_TRUE(ks::platform::x11_root_icc_profile(name.constData(), 1).isEmpty());
    XCloseDisplay(display);
    server.terminate();
    server.waitForFinished(5000);
}
#endif

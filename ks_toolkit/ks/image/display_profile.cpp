/*
 * Looks up the ICC data of the display a widget sits on through the platform layer, opens it as a
 * Little CMS profile and reads the profile's texts. Each static getter opens a new profile whose
 * handle the caller must close. window_moved keeps the last screen index; once the widget lands on
 * another screen, it emits profile_changed with a newly opened profile, or closes that profile
 * when the signal is not emitted.
 */
#include "ks/image/display_profile.h"

#include "ks/platform/core_graphics.h"

#include <QDebug>
#include <QGuiApplication>
#include <QMetaMethod>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace ks {

namespace {

// Returns null when the display has no ICC bytes or Little CMS cannot parse them. *found is set
// only once ICC bytes came back, so a null result with found still false means the display had no
// data at all.
cmsHPROFILE open_display_profile(platform::display_id display, bool* found)
{
    const QByteArray icc = platform::display_icc_data(display);
    if (icc.isEmpty()) {
        qDebug() << "Requested screen has no ICC profile assocciated";
        return nullptr;
    }
    cmsHPROFILE profile = cmsOpenProfileFromMem(icc.constData(), cmsUInt32Number(icc.size()));
    if (!profile)
        qDebug() << "cmsOpenProfileFromMem failed";
    if (found)
        *found = true;
    return profile;
}

} // namespace

QString get_profile_info(void* profile, cmsInfoType info)
{
    if (!profile)
        return {};
    // This first call passes no buffer and only asks for the text's size in bytes; zero means the
    // profile holds no such text.
    const cmsUInt32Number bytes = cmsGetProfileInfo(profile, info, "en", "US", nullptr, 0);
    if (bytes == 0)
        return {};
    // The buffer has one element more than the byte count needs, all zero, so a terminator always
    // lies inside it: 20 bytes with a 4-byte wchar_t give 6 elements, and the last one stays 0.
    std::vector<wchar_t> buffer(bytes / sizeof(wchar_t) + 1, 0);
    if (cmsGetProfileInfo(profile, info, "en", "US", buffer.data(), bytes) == 0)
        return {};
    // Stored texts often carry trailing NULs: cut at the first one.
    const auto end = std::find(buffer.begin(), buffer.end(), wchar_t(0));
    return QString::fromWCharArray(buffer.data(), int(end - buffer.begin()));
}

monitor_profile_helper::monitor_profile_helper(QObject* parent) : QObject(parent) {}

QString monitor_profile_helper::get_profile_description(void* profile) { return get_profile_info(profile, cmsInfoDescription); }
QString monitor_profile_helper::get_profile_manufacturer(void* profile) { return get_profile_info(profile, cmsInfoManufacturer); }
QString monitor_profile_helper::get_profile_model(void* profile) { return get_profile_info(profile, cmsInfoModel); }
QString monitor_profile_helper::get_profile_copyright(void* profile) { return get_profile_info(profile, cmsInfoDescription); }

cmsHPROFILE monitor_profile_helper::get_display_profile(QWidget* widget, bool* found)
{
    if (!widget)
        return nullptr;
    const QRect rect = widget->geometry();
    qDebug() << "Rect is" << rect;
    const std::vector<platform::display_id> displays = platform::displays_with_rect(QRectF(rect));
    qDebug() << "The requested widget is displayed on" << displays.size() << "displays";
    if (displays.empty()) {
        qDebug() << "Window is not displayed on any displays...?";
        return nullptr;
    }
    // If the widget's rect reaches the main display, that display wins even when others also show
    // part of the widget; otherwise the first display the platform lists is used.
    const platform::display_id main = platform::main_display_id();
    const bool on_main = std::find(displays.begin(), displays.end(), main) != displays.end();
    return open_display_profile(on_main ? main : displays.front(), found);
}

cmsHPROFILE monitor_profile_helper::get_display_profile(QWidget* widget)
{
    return get_display_profile(widget, nullptr);
}

cmsHPROFILE monitor_profile_helper::get_primary_display_profile()
{
    return open_display_profile(platform::main_display_id(), nullptr);
}

void monitor_profile_helper::window_moved(QWidget* widget)
{
    if (!widget)
        return;
    const int screen = QGuiApplication::screens().indexOf(widget->screen());
    // The first call only records a screen, so nothing is emitted for the screen the widget starts
    // on.
    if (last_screen == -1) {
        last_screen = screen;
        return;
    }
    if (screen == last_screen)
        return;
    last_screen = screen;
    bool found = false;
    cmsHPROFILE profile = get_display_profile(widget, &found);
    const QMetaMethod signal_meta = QMetaMethod::fromSignal(&monitor_profile_helper::profile_changed);
    if (!signal_meta.isValid())
        qWarning() << "signal_meta is invalid";
    // The profile is emitted only when ICC bytes were found and a slot is connected, and this
    // method does not close an emitted handle; in every other case it is closed below.
    if (found && isSignalConnected(signal_meta)) {
        emit profile_changed(profile, get_profile_info(profile, cmsInfoDescription));
        return;
    }
    qDebug() << "Profile not changed or nobody cares about it...";
    if (profile)
        cmsCloseProfile(profile);
}

} // namespace ks

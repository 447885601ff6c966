/*
 * Answers display queries through Qt, numbering displays by their position in
 * QGuiApplication::screens(); every query gives an empty or zero answer when no QGuiApplication
 * exists. ICC data comes only on the xcb platform, where the display number is passed as the X
 * screen number to x11_root_icc_profile, which opens its own X connection for each call and closes
 * it before returning.
 */
#include "ks/platform/core_graphics.h"

#include <QGuiApplication>
#include <QScreen>

#include <climits>
#include <string>

#ifdef KS_HAVE_X11
// After every Qt header: Xlib defines macros (None, Bool, Status) that Qt's names collide with.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace ks::platform {

std::vector<display_id> displays_with_rect(const QRectF& rect)
{
    std::vector<display_id> result;
    if (!qGuiApp)
        return result;
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (int i = 0; i < screens.size(); ++i) {
        if (QRectF(screens[i]->geometry()).intersects(rect))
            result.push_back(display_id(i));
    }
    return result;
}

display_id main_display_id()
{
    if (!qGuiApp)
        return 0;
    const int index = QGuiApplication::screens().indexOf(QGuiApplication::primaryScreen());
    return index < 0 ? 0 : display_id(index);
}

QByteArray display_icc_data(display_id display)
{
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return {};
    return x11_root_icc_profile(nullptr, int(display));
}

QByteArray x11_root_icc_profile(const char* display_name, int screen)
{
#ifdef KS_HAVE_X11
    Display* x_display = XOpenDisplay(display_name);
    if (!x_display)
        return {};
    const std::string atom_name = screen == 0 ? "_ICC_PROFILE" : "_ICC_PROFILE_" + std::to_string(screen);
    QByteArray result;
    // With only_if_exists set, XInternAtom returns 0 when no client has ever created the atom, so
    // a missing profile costs no property request.
    const Atom atom = XInternAtom(x_display, atom_name.c_str(), True);
    if (atom != 0) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, remaining = 0;
        unsigned char* data = nullptr;
        // The length is counted in 32-bit units, so LONG_MAX / 4 asks for the whole property in
        // one read; with format 8 the item count is the byte count.
        const int status = XGetWindowProperty(x_display, DefaultRootWindow(x_display), atom, 0, LONG_MAX / 4, False,
                                              AnyPropertyType, &type, &format, &items, &remaining, &data);
        if (status == Success && data && format == 8)
            result = QByteArray(reinterpret_cast<const char*>(data), int(items));
        if (data)
            XFree(data);
    }
    XCloseDisplay(x_display);
    return result;
#else
    (void)display_name;
    (void)screen;
    return {};
#endif
}

} // namespace ks::platform

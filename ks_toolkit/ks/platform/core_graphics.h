#pragma once
#include <QByteArray>
#include <QRectF>

#include <cstdint>
#include <vector>

// What the display-profile helper needs of the desktop's display services: which displays
// show a rectangle, which one is the main display, and the ICC data of a display's colour
// space. On X11 (Qt platform "xcb") the data is the root window's _ICC_PROFILE property as
// colour managers set it (ICC Profiles in X); other platforms report none.
namespace ks::platform {

using display_id = uint32_t;

// Displays whose geometry intersects the rectangle (global coordinates), in screen order.
std::vector<display_id> displays_with_rect(const QRectF& rect);
display_id main_display_id();
// The display's ICC profile bytes; empty when it has none.
QByteArray display_icc_data(display_id display);

// The _ICC_PROFILE (screen 0) or _ICC_PROFILE_<n> property of the root window of an X
// display (null name: $DISPLAY). Empty when there is no X11 support, display or property.
QByteArray x11_root_icc_profile(const char* display_name, int screen);

} // namespace ks::platform

#pragma once
#include <QImage>
#include <QString>

#include <vector>

namespace skin_art {

// One compiled-in picture: its path below resources/ and its pixels (32-bit ARGB, not
// premultiplied; the checkerboard is opaque RGB).
struct art_file {
    QString path;
    QImage image;
};

// Draws every skin picture, icon and logo. The drawing is pure arithmetic and Qt's raster
// painter (the logo text comes from the FreeSans outline file), so the same build draws the
// same pixels every time: the committed files are compared against it.
std::vector<art_file> draw_all();

// The resource files listing the pictures: (file name below resources/, contents).
std::vector<std::pair<QString, QByteArray>> resource_files(const std::vector<art_file>& files);

} // namespace skin_art

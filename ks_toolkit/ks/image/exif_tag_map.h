#pragma once
#include <QString>

#include <map>

namespace ks {

// Metadata of an image as ExifTool names it: tag name to value, both as ExifTool prints them.
// The key order is the order in which tags are written back.
using exif_tag_map = std::map<QString, QString>;

} // namespace ks

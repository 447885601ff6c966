#pragma once
#include <QString>

#include <vector>

// Sorts paths in natural order (img2 before img10) by the default locale's collation, or by
// ks::compare_qstring_naturally where that collation ignores numbers (the C locale). Names the
// order cannot tell apart (img01, img1) keep a fixed order among themselves, so equal paths end
// up side by side.
void sort_naturally(std::vector<QString>& paths);

// Appends the absolute paths of folder's image files (suffix in
// ks::freeimage_file_extensions::list_all(), compared lower-cased; no hidden files, no
// folders); when any was appended, sorts the whole list naturally and removes repeated paths.
// Returns whether any was appended. An empty folder path lists nothing.
bool append_folder_images(const QString& folder, std::vector<QString>& paths);

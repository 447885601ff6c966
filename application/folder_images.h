#pragma once
#include <QString>

#include <vector>

// Sorts paths in natural order (img2 before img10) by the default locale's collation, or by
// ks::compare_qstring_naturally where that collation ignores numbers (the C locale). Names the
// order cannot tell apart (img01, img1) keep a fixed order among themselves, so equal paths end
// up side by side.
void sort_naturally(std::vector<QString>& paths);

// Lists folder's image files (suffix in ks::freeimage_file_extensions::list_all(), compared
// lower-cased; no hidden files, no folders) and adds the absolute paths that paths lacks; when
// any was added, sorts the whole list naturally and removes repeated paths. paths must be as this
// function left it (or empty). Returns whether the folder had any image file at all. An empty
// folder path lists nothing.
bool append_folder_images(const QString& folder, std::vector<QString>& paths);

class QWidget;

// Whether a row of ks::widget_thumbnail tiles already shows exactly these paths in this order,
// so that the strip need not be rebuilt.
bool tiles_show_paths(const std::vector<QWidget*>& tiles, const std::vector<QString>& paths);

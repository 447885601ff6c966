#pragma once
#include "ks/qt/property_list.h"

// The layout properties: process-wide objects whose ids follow this declaration order. A caller
// writes a value and passes the object in a list to ks::qt::layout::add.
namespace ks::qt::property {

extern ks::property_type<int, 4> margin; // top, right, bottom, left
extern ks::property_type<int, 1> margin_top;
extern ks::property_type<int, 1> margin_bottom;
extern ks::property_type<int, 1> margin_left;
extern ks::property_type<int, 1> margin_right;
extern ks::property_type<int, 4> padding; // top, right, bottom, left
extern ks::property_type<int, 1> padding_top;
extern ks::property_type<int, 1> padding_bottom;
extern ks::property_type<int, 1> padding_left;
extern ks::property_type<int, 1> padding_right;
extern ks::property_type<int, 1> width;
extern ks::property_type<int, 1> height;
extern ks::property_type<int, 2> size; // width, height
extern ks::property_type<QString, 1> style_sheet;
extern ks::property_type<QString, 1> background_style_sheet;
extern ks::property_type<void, 1> background_disable;
extern ks::property_type<int, 1> row_height;
extern ks::property_type<int, 1> row_span;
extern ks::property_type<int, 1> column_span;
extern ks::property_type<int, 1> column_width;
extern ks::property_type<void, 1> hide;
extern ks::property_type<void, 1> disable;
extern ks::property_type<int, 1> cell_column_width;
extern ks::property_type<void, 1> newline;
extern ks::property_type<int, 1> offset_x;
extern ks::property_type<int, 1> offset_y;
extern ks::property_type<int, 2> offset; // x, y
extern ks::property_type<void, 1> widget_size;
extern ks::property_type<void, 1> widget_size_as_cell_column_width;

} // namespace ks::qt::property

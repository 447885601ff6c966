/*
 * Defines the process-wide layout property objects declared in properties.h and the static members
 * of layout. Each property constructor takes the next type_counter value, so an object's id
 * depends on its place in this list; inserting or reordering a definition changes the id of every
 * object defined after it.
 */
#include "ks/qt/layout.h"
#include "ks/qt/properties.h"

// One initialiser, so the ids follow the declaration order.
namespace ks::qt::property {

// Holds four ints; a shorter list written to it repeats its last value, as assign in
// property_list.h does.
ks::property_type<int, 4> margin;
ks::property_type<int, 1> margin_top;
ks::property_type<int, 1> margin_bottom;
ks::property_type<int, 1> margin_left;
ks::property_type<int, 1> margin_right;
ks::property_type<int, 4> padding;
ks::property_type<int, 1> padding_top;
ks::property_type<int, 1> padding_bottom;
ks::property_type<int, 1> padding_left;
ks::property_type<int, 1> padding_right;
ks::property_type<int, 1> width;
ks::property_type<int, 1> height;
ks::property_type<int, 2> size;
ks::property_type<QString, 1> style_sheet;
ks::property_type<QString, 1> background_style_sheet;
ks::property_type<void, 1> background_disable;
ks::property_type<int, 1> row_height;
ks::property_type<int, 1> row_span;
ks::property_type<int, 1> column_span;
ks::property_type<int, 1> column_width;
ks::property_type<void, 1> hide;
ks::property_type<void, 1> disable;
ks::property_type<int, 1> cell_column_width;
ks::property_type<void, 1> newline;
ks::property_type<int, 1> offset_x;
ks::property_type<int, 1> offset_y;
ks::property_type<int, 2> offset;
ks::property_type<void, 1> widget_size;
ks::property_type<void, 1> widget_size_as_cell_column_width;

} // namespace ks::qt::property

namespace ks::qt {

// Starts empty; widget_fold looks itself up here to find the cell that holds it.
std::map<QWidget*, cell*> layout::widgets_in_cells;
// Null until a click handler set up by layout::add points it at the clicked button's stored cell.
cell* layout::current_cell = nullptr;

} // namespace ks::qt

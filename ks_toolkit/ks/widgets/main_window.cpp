/*
 * Out-of-line constructor and destructor of a QMainWindow subclass that adds no state.
 */
#include "ks/widgets/main_window.h"

namespace ks {

main_window::main_window(QWidget* parent)
    : QMainWindow(parent)
{
}

main_window::~main_window() = default;

} // namespace ks

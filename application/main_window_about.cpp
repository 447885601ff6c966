#include "main_window.h"

// The about box arrives with its own dialog; until then the button does nothing.
void MainWindow::show_about()
{
}

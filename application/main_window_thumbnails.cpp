#include "main_window.h"

// The thumbnail strip of the current folder. It lists nothing yet: the strip's tiles and
// their worker jobs arrive with the strip itself.
void MainWindow::update_thumbnails()
{
}

#include "main_window.h"

// The Photoshop issue fills these three actions.
void MainWindow::get_from_photoshop()
{
}

void MainWindow::send_image_to_photoshop()
{
}

void MainWindow::send_lut_to_photoshop()
{
}

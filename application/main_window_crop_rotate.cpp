#include "main_window.h"

#include "ks/widgets/button_dark.h"
#include "ks/widgets/spinbox.h"
#include "ks/widgets/widget_image_area.h"

#include <QMouseEvent>

// Crop and rotate modes and the automatic alignment. For now the modes only switch what the
// working image is; the frame, the alignment line and their mouse handling come with the
// modes themselves.

void MainWindow::on_crop_clicked()
{
    update_image();
}

void MainWindow::on_rotate_clicked()
{
    const bool on = button_rotate->isChecked();
    spinbox_rotation->setVisible(on);
    button_auto_align->setVisible(on);
    rotate_start_point = QPointF();
    widget_image_area->update();
}

void MainWindow::on_auto_align_clicked()
{
}

void MainWindow::view_mouse_press(QMouseEvent*)
{
}

void MainWindow::view_mouse_move(QMouseEvent*, bool&)
{
}

void MainWindow::view_click(QMouseEvent*)
{
}

void MainWindow::view_mouse_release(QMouseEvent*)
{
}

void MainWindow::view_space_drag(int, int)
{
}

void MainWindow::view_paint_after(QPainter&)
{
}

/*
 * Shows the about box through ks::guarded_call, labelled with this method's signature.
 */
#include "main_window.h"
#include "about_box.h"

#include "ks/foundation/guarded_call.h"

void MainWindow::show_about()
{
    ks::guarded_call(__PRETTY_FUNCTION__, [this] { show_about_box(this); });
}

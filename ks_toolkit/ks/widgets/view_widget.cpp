/*
 * Builds the image view: a scene holding one scene_image item, a graphics_view on it with dark
 * scroll bars, and optionally a button bar of three stretch-separated groups above it. The widget
 * owns the item and the two empty images it starts on. Images passed to set_image stay the
 * caller's. Zoom is read and written through the view's transform, with its m11 element taken as
 * the zoom.
 */
#include "ks/widgets/view_widget.h"

#include "ks/widgets/graphics_view.h"
#include "ks/widgets/scene_image.h"
#include "ks/widgets/style_scrollbars.h"
#include "ks/foundation/guarded_call.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QImage>
#include <QPushButton>
#include <QVBoxLayout>

#include <iostream>

namespace ks {

view_widget::view_widget(QWidget* parent, bool with_buttons)
    : QWidget(parent)
    , with_buttons(with_buttons)
    , style("border:none;")
{
    layout_main = new QVBoxLayout;
    layout_main->setContentsMargins(0, 0, 0, 0);
    layout_main->setSpacing(0);
    setLayout(layout_main);

    // Empty QImage objects, so the item's constructor has a non-null image to size its rect from.
    initial_image = new QImage;
    background_image = new QImage;
    scene_item = new scene_image(initial_image, background_image);

    scene = new QGraphicsScene(this);
    // One item whose size changes with the image: no index to keep in step with it.
    scene->setItemIndexMethod(QGraphicsScene::NoIndex);
    scene->addItem(scene_item);

    // Created without a parent; addWidget at the end of the constructor reparents it into this
    // widget.
    view = new graphics_view(nullptr, true);
    view->setObjectName("view");
    view->setScene(scene);
    view->setDragMode(QGraphicsView::ScrollHandDrag);
    view->setFrameStyle(0);
    style_scrollbars(view);

    // Replaced by set_background_grayscale below; style keeps the base text that the #view rule is
    // built from.
    setStyleSheet(style);

    if (with_buttons) {
        QWidget* bar = new QWidget;
        bar->setObjectName("buttons");
        bar->setStyleSheet("#buttons{background-color:rgb(14,14,14);}");
        QHBoxLayout* bar_layout = new QHBoxLayout(bar);
        bar_layout->setContentsMargins(14, 6, 14, 6);
        bar_layout->setSpacing(0);
        layout_main->addWidget(bar, 0);
        const auto group = [] {
            QHBoxLayout* l = new QHBoxLayout;
            l->setContentsMargins(0, 0, 0, 0);
            l->setSpacing(6);
            return l;
        };
        // Left keeps its stretch last, the centre has two stretches, and the right keeps its
        // stretch first. With add_button's insertion points, two centre buttons end up as
        // [stretch, b1, b2, stretch].
        layout_buttons_left = group();
        layout_buttons_left->addStretch(1);
        layout_buttons_center = group();
        layout_buttons_center->addStretch(1);
        layout_buttons_center->addStretch(1);
        layout_buttons_right = group();
        layout_buttons_right->addStretch(1);
        bar_layout->addLayout(layout_buttons_left);
        bar_layout->addLayout(layout_buttons_center);
        bar_layout->addLayout(layout_buttons_right);
    }

    // Gives "#view{border:none;background:rgb(0,0,0);}".
    set_background_grayscale(0);
    layout_main->addWidget(view, 1);
}

view_widget::~view_widget()
{
    // The item points at the two images: it goes first.
    if (scene)
        scene->removeItem(scene_item);
    // removeItem hands ownership back from the scene. The scene, a child of this widget, is
    // deleted after this body, so the item is deleted exactly once, here.
    delete scene_item;
    scene_item = nullptr;
    delete initial_image;
    initial_image = nullptr;
    delete background_image;
    background_image = nullptr;
}

void view_widget::set_background_grayscale(float grey)
{
    // Qt re-reads a changed sheet only for a polished widget; before the first show it would
    // keep the first background.
    ensurePolished();
    // A grey of 127.9 gives rgb(127,127,127).
    setStyleSheet("#view{" + style + QString("background:rgb(%1,%1,%1);").arg(int(grey)) + "}");
}

void view_widget::set_image(QImage* image, bool fit)
{
    scene_item->set_image(image);
    if (fit)
        fit_image(true);
}

void view_widget::fit_image(bool fit)
{
    if (!scene_item->image)
        return;
    const QRectF r(0, 0, scene_item->image->width(), scene_item->image->height());
    // The scene may be shown by several views; only the first two are touched.
    const QList<QGraphicsView*> views = scene->views();
    if (!views.isEmpty()) {
        if (fit)
            views[0]->fitInView(r, Qt::KeepAspectRatio);
        views[0]->setSceneRect(r);
        views[0]->update();
    }
    if (views.size() >= 2) {
        views[1]->fitInView(r, Qt::KeepAspectRatio);
        views[1]->setSceneRect(r);
        views[1]->update();
    }
    // on_zoom gets the horizontal scale after the fit, for instance 0.5 for an image fitted at
    // half size.
    if (view->on_zoom)
        view->on_zoom(float(view->transform().m11()));
}

float view_widget::get_zoom_level() const
{
    return float(view->transform().m11());
}

void view_widget::set_zoom_level(float zoom)
{
    QTransform t = view->transform();
    // When the scale is already equal, the transform is left alone.
    if (t.m11() != double(zoom)) {
        // Only m11 and m22 change; shear and translation stay. Neither zoom_level_changed nor
        // on_zoom is emitted here.
        t.setMatrix(zoom, t.m12(), t.m13(), t.m21(), zoom, t.m23(), t.dx(), t.dy(), t.m33());
        view->setTransform(t, false);
    }
}

void view_widget::add_button(QPushButton* button, button_slot slot)
{
    if (!with_buttons) {
        std::cerr << "This view_widget has buttons disabled... you can't do this." << std::endl;
        return;
    }
    QHBoxLayout* group = slot == Right ? layout_buttons_right : slot == Center ? layout_buttons_center : layout_buttons_left;
    // Left and centre insert before the group's trailing stretch; right appends after its leading
    // one.
    group->insertWidget(slot == Right ? group->count() : group->count() - 1, button);
}

void view_widget::dragEnterEvent(QDragEnterEvent* event)
{
    // Accepting every drag lets drops reach dropEvent.
    event->acceptProposedAction();
}

void view_widget::dropEvent(QDropEvent* event)
{
    // Without on_drop, the base QWidget handling applies.
    guarded_call(__PRETTY_FUNCTION__, [&] {
        if (on_drop)
            on_drop(event);
        else
            QWidget::dropEvent(event);
    });
}

} // namespace ks

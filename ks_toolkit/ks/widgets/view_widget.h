#pragma once
#include <QString>
#include <QWidget>

#include <functional>

class QDropEvent;
class QGraphicsScene;
class QHBoxLayout;
class QImage;
class QPushButton;
class QVBoxLayout;

namespace ks {

class graphics_view;
class scene_image;

// The image view packaged for a window: a scene with one image item, the graphics view on
// it and, optionally, a dark button bar above with a left, a centre and a right group.
class view_widget : public QWidget {
    Q_OBJECT
public:
    enum button_slot { Left = 0, Center = 1, Right = 2 };

    view_widget(QWidget* parent, bool with_buttons);
    ~view_widget() override;

    // Style sheet "#view{<style>background:rgb(g,g,g);}", g truncated, no clamp.
    void set_background_grayscale(float grey);
    // Points the item at the image (not copied, not owned); fits when asked. The caller repaints.
    void set_image(QImage* image, bool fit);
    // Fits the first view when asked, sets the scene rectangle of both views; a second view
    // (an overview) is always fitted. Nothing while the item shows no image.
    void fit_image(bool fit);
    float get_zoom_level() const;
    // Sets both scale elements, no clamp and no re-centring.
    void set_zoom_level(float zoom);
    void add_button(QPushButton* button, button_slot slot);

    QImage* background_image = nullptr;
    QImage* initial_image = nullptr;
    bool with_buttons;
    QVBoxLayout* layout_main = nullptr;
    QHBoxLayout* layout_buttons_left = nullptr;
    QHBoxLayout* layout_buttons_center = nullptr;
    QHBoxLayout* layout_buttons_right = nullptr;
    graphics_view* view = nullptr;
    QGraphicsScene* scene = nullptr;
    QString style;
    scene_image* scene_item = nullptr;
    std::function<void(QDropEvent*)> on_drop;

signals:
    void zoom_level_changed(float new_zoom);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

} // namespace ks

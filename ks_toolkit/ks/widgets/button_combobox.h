#pragma once
#include <QComboBox>
#include <QPointer>

#include <functional>

class QVBoxLayout;

namespace ks {

// A combo box painted entirely by its owner that opens a free-form panel instead of a list:
// the first click hangs the panel from the box's bottom-left corner, the next hides it.
class button_combobox : public QComboBox {
    Q_OBJECT
public:
    // The panel: hidden, fixed size, a vertical layout (margin 10, spacing 0) for the owner's
    // widgets; its Qt parent is the window the caller names.
    class combo_box_widget : public QWidget {
    public:
        combo_box_widget(button_combobox* owner, int width, int height, QWidget* parent);

        QVBoxLayout* layout;
    };

    button_combobox(const QString& text, int panel_width, int panel_height, QWidget* panel_parent,
                    QWidget* parent = nullptr);
    // Deletes the panel unless its window has already done so.
    ~button_combobox() override;

    std::function<void(QPainter&)> custom_paint;
    QString text;
    bool skip_next_popup = false;
    // Lives on the heap: the box and the panel's window may be destroyed in either order.
    QPointer<combo_box_widget> panel;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showPopup() override;
};

} // namespace ks

#pragma once
#include "ks/qt/layout.h"

#include <QPushButton>
#include <QWidget>

namespace ks::qt {

// A foldable panel: a button row with a caption over a content area. A click folds the row of
// the enclosing grid layout that holds the panel to the button row's height, or restores it.
// The panel must sit in a ks::qt::layout cell; a click on a panel that no cell holds is ignored.
class widget_fold : public QWidget {
    Q_OBJECT
public:
    ks::qt::layout* main_layout;
    bool own_button = false;
    bool is_folded = false;
    int folded_height;
    int saved_height = 25;
    cell* own_cell = nullptr;
    ks::qt::layout* caption_layout = nullptr;
    ks::qt::layout* content_layout = nullptr;
    double resize_value;
    QPushButton* button;

    // A null button makes the panel create its own, reading "fold" and "unfold".
    explicit widget_fold(const QString& caption, QPushButton* button = nullptr, double resize = 0.0,
                         int folded_height = 25);

signals:
    // After each click: true when the panel is open afterwards.
    void folded(bool open);

private:
    cell* find_own_cell() const;
    int enclosing_row_height(cell* own) const;
    void adjust_content_height();
    void toggle();
};

} // namespace ks::qt

#pragma once
#include <QRect>
#include <QWidget>

#include <functional>

class QPainter;

namespace ks {

// A histogram pane: a dark framed plot area with a fixed grid; the owner's function draws
// the curves into the plot rectangle. The widget holds no histogram data.
class histogram : public QWidget {
    Q_OBJECT
public:
    explicit histogram(QWidget* parent = nullptr) : QWidget(parent) {}

    // The plot rectangle of a pane of that size: 5 px free left and bottom, 10 px right.
    static QRect plot_rect(int width, int height) { return QRect(5, 0, width - 15, height - 5); }

    std::function<void(QPainter&, QRect)> draw_function;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace ks

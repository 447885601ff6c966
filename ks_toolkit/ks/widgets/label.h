#pragma once
#include <QLabel>

#include <functional>

class QPainter;

namespace ks {

// A QLabel whose painting a function can take over.
class label : public QLabel {
public:
    explicit label(const QString& text = QString(), QWidget* parent = nullptr);

    std::function<void(QPainter&)> paint_function;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace ks

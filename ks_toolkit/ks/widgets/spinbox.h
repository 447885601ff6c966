#pragma once
#include <QDoubleSpinBox>
#include <QSpinBox>

namespace ks {

// With ignore_wheel the wheel goes to the panel around the box (a scroll area scrolls)
// instead of changing the value.
class spinbox : public QSpinBox {
    Q_OBJECT
public:
    explicit spinbox(QWidget* parent = nullptr) : QSpinBox(parent) {}

    bool ignore_wheel = false;

protected:
    void wheelEvent(QWheelEvent* event) override;
};

class spinbox_double : public QDoubleSpinBox {
    Q_OBJECT
public:
    explicit spinbox_double(QWidget* parent = nullptr);

    bool ignore_wheel = true;

protected:
    void wheelEvent(QWheelEvent* event) override;
};

} // namespace ks

#pragma once
#include <QColor>
#include <QComboBox>
#include <QLineEdit>

namespace ks {

// A combo box in the dark skin that reports clicks; with ignore_wheel the wheel does nothing
// at all (it does not reach the panel around it either).
class combobox : public QComboBox {
    Q_OBJECT
public:
    explicit combobox(bool ignore_wheel = false, QWidget* parent = nullptr);

    bool ignore_wheel;

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
};

// A line edit that selects its whole text when it gets the focus.
class combobox_lineedit : public QLineEdit {
    Q_OBJECT
public:
    explicit combobox_lineedit(QWidget* parent = nullptr) : QLineEdit(parent) {}

protected:
    void focusInEvent(QFocusEvent* event) override;
};

// A line edit in the dark skin with a border colour its owner may change.
class lineedit : public QLineEdit {
    Q_OBJECT
public:
    explicit lineedit(QWidget* parent = nullptr);

    // Applies the sheet with the current border_color.
    void update_style();

    QColor border_color_default = QColor(99, 99, 99);
    QColor border_color = QColor(99, 99, 99);
};

} // namespace ks

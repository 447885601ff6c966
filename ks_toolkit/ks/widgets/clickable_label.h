#pragma once
#include <QLabel>

namespace ks {

// A QLabel that emits clicked() on a left press; when clickable it shows the pointing hand
// and underlines itself under the mouse.
class clickable_label : public QLabel {
    Q_OBJECT
public:
    clickable_label(const QString& text, bool clickable, QWidget* parent = nullptr);
    explicit clickable_label(QWidget* parent = nullptr) : QLabel(parent) { apply_style(false); }

    void apply_style(bool underline);

    bool clickable = false;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
};

} // namespace ks

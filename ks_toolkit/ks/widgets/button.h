#pragma once
#include <QPushButton>
#include <QRect>

#include <functional>
#include <memory>
#include <vector>

class QDropEvent;
class QPainter;

namespace ks {

// A push button that flashes a light frame for 200 ms after each click: drawn into
// highlight_rect when that is valid, otherwise through its style sheet.
class button : public QPushButton {
    Q_OBJECT
public:
    bool highlight = false;
    QRect highlight_rect;

    explicit button(const QString& text, QWidget* parent = nullptr);
    // The frame is drawn into rect.adjusted(4, 4, 1, 1).
    button(QWidget* parent, QRect rect);

public slots:
    void deaktivate_highlight();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

// A button showing a piece of rich text rendered into its icon.
class button_html : public button {
    Q_OBJECT
public:
    explicit button_html(const QString& html, QWidget* parent = nullptr);
    explicit button_html(QWidget* parent = nullptr);
};

// A button painted wholly by its owner; drops go to on_drop.
class button_custom : public QPushButton {
    Q_OBJECT
public:
    std::function<void(QPainter&)> custom_paint;
    std::function<void(QDropEvent*)> on_drop;

    explicit button_custom(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

// A checkable button in a group where at most one is checked, or exactly one when exclusive.
// Each button starts in a group of its own; set_group joins a shared one. A destroyed button
// leaves its group.
class button_toggle : public QPushButton {
    Q_OBJECT
public:
    using group_type = std::vector<button_toggle*>;
    std::shared_ptr<group_type> group;
    bool exclusive = false;
    bool last_checked = false;
    QRect frame_rect;
    bool draw_frame = false;
    bool frame_follows_checked = false;

    explicit button_toggle(const QString& text = QString(), QWidget* parent = nullptr);
    ~button_toggle() override;

    void set_group(std::shared_ptr<group_type> shared);
    // Hides QAbstractButton::setChecked so that the group rules apply.
    void setChecked(bool checked);

public slots:
    void group_integrity_check(bool);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    void leave_group();
    bool other_checked() const;
};

// A toggle button showing one of two background images by its checked state.
class button_toggle_switch : public button_toggle {
    Q_OBJECT
public:
    QString image_unchecked;
    QString image_checked;
    bool toggle_on_press = false;

    button_toggle_switch(const QString& image_unchecked, const QString& image_checked, QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void apply_switch_style();
};

} // namespace ks

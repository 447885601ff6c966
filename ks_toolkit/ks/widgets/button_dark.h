#pragma once
#include "ks/image/pixel.h"

#include <QImage>
#include <QPushButton>

#include <functional>
#include <memory>

class QDragEnterEvent;
class QDropEvent;

namespace ks {

// A push button in the dark skin: a 9 x 9 skin picture stretched as a border image, a style
// sheet composed from skin type, text alignment, padding and text colour, and up to three
// tinted icons (normal, checked, pressed) drawn over it.
class button_dark : public QPushButton {
    Q_OBJECT
public:
    using paint_function = std::function<void(QPainter&, QPushButton*)>;

    // Turns one icon file into its normal, highlighted (hover) and disabled pictures.
    class img_highlighter {
    public:
        pixel_argb color;
        pixel_argb color_highlight;
        QString path;
        std::unique_ptr<QImage> image_normal;
        std::unique_ptr<QImage> image_highlight;
        std::unique_ptr<QImage> image_disabled;
        int width = 0;
        bool multicolor = false;

        // Reloads the pictures from `path` and recolours them; nothing while the path is empty.
        void update();
        void create_images(QImage* normal, QImage* highlight, QImage* disabled) const;
        // A painter for a button_dark that draws this icon at (x, y); -1 centres on that axis.
        paint_function get_custom_paint_ex(int x, int y);
        void load(const QString& path);
    };

    // Read by the constructor only: whether the base rule carries "padding: 0.25em 1em;".
    static bool enable_padding;

    explicit button_dark(QWidget* parent = nullptr);
    button_dark(const QString& text, QWidget* parent = nullptr);

    void set_type(const QString& type);
    void set_text_align(const QString& align);
    void set_style(bool frame_when_checked, bool use_checked_style, bool highlight_when_checked, bool use_pressed_style);
    void set_extra_padding(int pixels);
    void set_text_color(const pixel_argb& color);
    void reset_text_color();
    void update_stylesheet();

    void set_icon(const QString& path, int x, int y, const pixel_argb& color_highlight, const pixel_argb& color);
    void set_checked_icon(const QString& path, int x, int y, const pixel_argb& color_highlight, const pixel_argb& color);
    void set_pressed_icon(const QString& path, int x, int y, const pixel_argb& color_highlight, const pixel_argb& color);
    void set_multicolor_icon(const QString& path, int x, int y, const pixel_argb& color_highlight, const pixel_argb& color);
    void set_multicolor_checked_icon(const QString& path, int x, int y, const pixel_argb& color_highlight,
                                     const pixel_argb& color);
    void set_multicolor_pressed_icon(const QString& path, int x, int y, const pixel_argb& color_highlight,
                                     const pixel_argb& color);
    void adjust_width_to_icon(int left, int right);
    int modifiers() const { return last_modifiers; }

    QString style_base;
    QString style_disabled = QStringLiteral("QPushButton::disabled{color:rgba(129,136,133,50%);}");
    QString style_disabled_colored = QStringLiteral("QPushButton::disabled{color:rgba(%1,%2,%3,50%);}");
    QString style_checked = QStringLiteral(
        "QPushButton::checked{border-style:none;border-width:3px;border-image:url(:/gui/button/%1_pressed.png) 3 "
        "stretch;}");
    QString style_pressed = QStringLiteral(
        "QPushButton::pressed{border-style:none;border-width:3px;border-image:url(:/gui/button/%1_pressed.png) 3 "
        "stretch;}");
    QString style_padding = QStringLiteral("padding-left: %1px; padding-right: %1px;");
    QString default_type = QStringLiteral("dark");
    QString default_text_align = QStringLiteral("center");
    QString type = QStringLiteral("dark");
    QString text_align = QStringLiteral("center");
    img_highlighter icon;
    img_highlighter checked_icon;
    img_highlighter pressed_icon;
    bool frame_when_checked = false;
    bool highlight_when_checked = true;
    bool use_checked_style = true;
    bool use_pressed_style = true;
    bool uncheck_in_exclusive_group = false;
    int extra_padding = 0;
    pixel_argb text_color = 0xff000000u;
    bool text_color_set = false;
    bool checked_while_held = false;
    int last_modifiers = 0;
    std::function<void(QPainter&)> paint_after;
    paint_function custom_paint;
    std::function<void(QDropEvent*)> on_drop;
    std::function<void(QMouseEvent*)> on_release;
    bool scale_icon = false;
    int scaled_icon_width = 0;
    bool paint_base = true;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void set_icon_on(img_highlighter& target, const QString& path, const pixel_argb& color_highlight,
                     const pixel_argb& color);
    void install_two_state_painter(img_highlighter& special, int x, int y, bool pressed);
};

// Transparent button in the secondary text colour; its sheet has no placeholders, so type,
// alignment, padding and text colour do not change it (only the disabled rule follows the
// text colour).
class button_dark_flat : public button_dark {
public:
    explicit button_dark_flat(const QString& text = QString(), QWidget* parent = nullptr);
};

// Solid rounded box with the flat button's checked rules.
class button_dark_round : public button_dark_flat {
public:
    explicit button_dark_round(const QString& text = QString(), QWidget* parent = nullptr);
};

} // namespace ks

#pragma once
#include <QCheckBox>
#include <QColor>
#include <QImage>
#include <QRadioButton>

namespace ks {

// A check box in the dark skin: the default indicator pictures, a caller's pictures, or a
// square of one colour.
class checkbox : public QCheckBox {
    Q_OBJECT
public:
    explicit checkbox(const QString& text = QString(), QWidget* parent = nullptr, bool checked = false);

    // Composes and applies the sheet: indicator spacing, indicator colour (transparent black
    // for pictures), checked and unchecked pictures (empty for the defaults), text colour.
    void init(int spacing, const QColor& indicator_color, const QString& checked_image,
              const QString& unchecked_image, const QColor& text_color);
};

// A check box that also draws one of three pictures over its indicator, 14 pixels high.
class checkbox_flat : public checkbox {
    Q_OBJECT
public:
    explicit checkbox_flat(const QString& text = QString(), QWidget* parent = nullptr, bool checked = false);

    // The picture's rectangle for the current images and height (empty without a checked image).
    QRect picture_rect() const;

    QImage image_checked;
    QImage image_unchecked;
    QImage image_disabled;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class radio : public QRadioButton {
    Q_OBJECT
public:
    explicit radio(const QString& text = QString(), QWidget* parent = nullptr) : QRadioButton(text, parent) {}
};

} // namespace ks

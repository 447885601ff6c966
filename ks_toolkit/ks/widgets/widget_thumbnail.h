#pragma once
#include <QImage>
#include <QString>
#include <QWidget>

class QVBoxLayout;

namespace ks {

class clickable_label;
class label;

// A fixed-size tile: the preview fitted into the middle label's area, an empty label above,
// a caption below. The middle label reports clicks.
class widget_thumbnail : public QWidget {
    Q_OBJECT
public:
    widget_thumbnail(int width, int height);
    ~widget_thumbnail() override;

    // The rectangle the preview is drawn into, for an image of that size in that area.
    static QRect fitted_rect(const QSize& image, const QRect& area);

    QVBoxLayout* inner_layout = nullptr;
    label* label_top = nullptr;
    clickable_label* label_image = nullptr;
    label* label_caption = nullptr;
    QString path;
    QImage image;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace ks

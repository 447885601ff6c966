/*
 * Styles check boxes with a sheet built from spacing and text colour plus one of four indicator
 * rule sets. Which set applies depends on which of an indicator colour, a checked picture and an
 * unchecked picture are given. checkbox_flat lets the base class paint, then draws one of three
 * member images at the left edge, sized by the checked image's aspect ratio.
 */
#include "checkbox.h"

#include <QPainter>

#include <cmath>

namespace ks {

checkbox::checkbox(const QString& text, QWidget* parent, bool checked) : QCheckBox(text, parent)
{
    // A fully transparent colour and no pictures select the resource-picture indicators.
    init(4, QColor(0, 0, 0, 0), QString(), QString(), QColor(198, 213, 210));
    setChecked(checked);
}

void checkbox::init(int spacing, const QColor& indicator_color, const QString& checked_image,
                    const QString& unchecked_image, const QColor& text_color)
{
    QString sheet = QStringLiteral(
        "QCheckBox{spacing:%1px;color:rgb(%2,%3,%4);background:transparent;margin: 2px 0px 2px "
        "2px;}QToolTip{border:1px solid rgb(99,99,99);background-image:none;background-color:rgb(47,47,47);}");
    sheet.replace(QLatin1String("%1"), QString::number(spacing))
        .replace(QLatin1String("%2"), QString::number(text_color.red()))
        .replace(QLatin1String("%3"), QString::number(text_color.green()))
        .replace(QLatin1String("%4"), QString::number(text_color.blue()));
    QString indicator;
    // A colour other than transparent black, without a checked picture, draws plain squares: 14 px
    // with a 1 px border unchecked and 10 px with a 3 px border checked, both 16 px across.
    if (checked_image.isEmpty() && indicator_color != QColor(0, 0, 0, 0)) {
        indicator = QStringLiteral(
            "QCheckBox::indicator:unchecked{background-color:rgba(%2,%3,%4,%5);border:1px solid "
            "rgb(99,99,99);width:14px;height:14px;}QCheckBox::indicator:checked{background-color:rgba(%2,%3,%4,%5);"
            "border:3px solid rgb(255,255,255);width:10px;height:10px;}");
        indicator.replace(QLatin1String("%2"), QString::number(indicator_color.red()))
            .replace(QLatin1String("%3"), QString::number(indicator_color.green()))
            .replace(QLatin1String("%4"), QString::number(indicator_color.blue()))
            .replace(QLatin1String("%5"), QString::number(indicator_color.alpha()));
    } else if (checked_image.isEmpty()) {
        // With no checked picture and the transparent colour, the resource pictures are used, one
        // per enabled and checked state; any unchecked picture is ignored.
        indicator = QStringLiteral(
            "QCheckBox::indicator:enabled:unchecked{image:url(:/gui/checkbox/unchecked.png);}QCheckBox::indicator:"
            "enabled:checked{image:url(:/gui/checkbox/checked.png);}QCheckBox::indicator:!enabled:unchecked{image:url(:/"
            "gui/checkbox/disabled_unchecked.png);}QCheckBox::indicator:!enabled:checked{image:url(:/gui/checkbox/"
            "disabled_checked.png);}");
    } else if (unchecked_image.isEmpty()) {
        // With only a checked picture, it replaces the checked indicator in both enabled states,
        // while the unchecked states keep the resource pictures.
        indicator = QStringLiteral(
            "QCheckBox::indicator:enabled:unchecked{image:url(:/gui/checkbox/unchecked.png);}QCheckBox::indicator:"
            "enabled:checked{image:url(%2);border:3px solid "
            "rgb(255,255,255);width:10px;height:10px;}QCheckBox::indicator:!enabled:unchecked{image:url(:/gui/checkbox/"
            "disabled_unchecked.png);}QCheckBox::indicator:!enabled:checked{image:url(%2);border:3px solid "
            "rgb(255,255,255);width:10px;height:10px;}");
        indicator.replace(QLatin1String("%2"), checked_image);
    } else {
        indicator = QStringLiteral(
            "QCheckBox::indicator:enabled:unchecked{image:url(%3);border:1px solid "
            "rgb(99,99,99);width:14px;height:14px;}QCheckBox::indicator:enabled:checked{image:url(%2);border:3px solid "
            "rgb(255,255,255);width:10px;height:10px;}QCheckBox::indicator:!enabled:unchecked{image:url(%3);border:1px "
            "solid rgb(99,99,99);width:14px;height:14px;}QCheckBox::indicator:!enabled:checked{image:url(%2);border:3px "
            "solid rgb(255,255,255);width:10px;height:10px;}");
        // %3 first: a checked path holding "%3" must stay as given
        indicator.replace(QLatin1String("%3"), unchecked_image).replace(QLatin1String("%2"), checked_image);
    }
    setStyleSheet(sheet + indicator);
}

checkbox_flat::checkbox_flat(const QString& text, QWidget* parent, bool checked) : checkbox(text, parent, checked) {}

QRect checkbox_flat::picture_rect() const
{
    // Without a checked image there is no aspect ratio to size the picture by.
    if (image_checked.isNull())
        return QRect();
    const double a = double(image_checked.width()) / double(image_checked.height());
    int pw = 0, ph = 0;
    // Height is 14 with width from the aspect ratio, unless that width would pass 9999 (ratio
    // above about 714). Then width is 9999 and height shrinks. A 28 x 14 image gives 28 x 14; a
    // ratio of 1000 gives 9999 x 9.
    if (a <= 9999.0 / 14.0) {
        pw = int(std::trunc(14.0 * a));
        ph = 14;
    } else {
        pw = 9999;
        ph = int(std::trunc(9999.0 / a));
    }
    // The picture is centred vertically: a 40-high box and ph 14 give y = 13.
    return QRect(0, height() / 2 - ph / 2, pw, ph);
}

void checkbox_flat::paintEvent(QPaintEvent* event)
{
    QCheckBox::paintEvent(event);
    const QRect target = picture_rect();
    if (target.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Disabled wins over checked, and all three images are drawn into the rect sized by
    // image_checked.
    const QImage& picture = !isEnabled() ? image_disabled : isChecked() ? image_checked : image_unchecked;
    painter.drawImage(target, picture);
}

} // namespace ks

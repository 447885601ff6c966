/*
 * Provides Qt push buttons with a short click highlight, an HTML-rendered icon, caller-supplied
 * painting with drop handling, and toggle buttons kept in shared groups. button takes over release
 * handling: it emits the click signals itself and shows a highlight for 200 ms. The highlight is
 * either a stylesheet border or, when a highlight rect is set, a drawn frame. The toggle buttons
 * of a group share one vector of pointers. Checking one of them unchecks the others, and an
 * exclusive group keeps its last checked button checked.
 */
#include "ks/widgets/button.h"

#include "ks/foundation/guarded_call.h"
#include "ks/widgets/merge_stylesheet.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>

namespace ks {

namespace {

const char* const style_normal = "border:none;margin:2px 2px 2px 2px;";
const char* const style_highlighted = "margin:0px 0px 0px 0px;border:2px solid rgb(222,222,222);";

void draw_light_frame(QWidget* widget, const QRect& rect)
{
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(222, 222, 222), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect);
}

// A rect counts as set when its extent is not negative; a default QRect has right below left, so
// it does not count.
bool valid(const QRect& r) { return r.right() >= r.left() && r.bottom() >= r.top(); }

} // namespace

button::button(const QString& text, QWidget* parent) : QPushButton(text, parent)
{
    merge_stylesheet(this, style_normal);
    setFocusPolicy(Qt::NoFocus);
}

// Shrinks the rect by 4 at the top left and grows it by 1 at the bottom right; for example
// (0,0,50,30) ends with left 4, top 4, right 50, bottom 30.
button::button(QWidget* parent, QRect rect) : button(QString(), parent) { highlight_rect = rect.adjusted(4, 4, 1, 1); }

void button::deaktivate_highlight()
{
    // Only the stylesheet mode has a style to restore; the frame mode just stops drawing once
    // highlight is false.
    if (!valid(highlight_rect))
        merge_stylesheet(this, style_normal);
    highlight = false;
    repaint();
}

void button::mouseReleaseEvent(QMouseEvent*)
{
    if (!valid(highlight_rect))
        merge_stylesheet(this, style_highlighted);
    QTimer::singleShot(200, this, &button::deaktivate_highlight);
    highlight = true;
    // The release is not handed to QPushButton, so end the pressed look here.
    setDown(false);
    repaint();
    // Every release emits clicked, released and toggled, wherever the pointer is, and the checked
    // state is left unchanged here.
    emit clicked(false);
    emit released();
    emit toggled(isChecked());
}

void button::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);
    if (valid(highlight_rect) && highlight)
        draw_light_frame(this, highlight_rect);
}

button_html::button_html(const QString& html, QWidget* parent) : button(QString(), parent)
{
    // Top left (4,4) and bottom right (0,0) make valid() false, so this button highlights through
    // the stylesheet.
    highlight_rect = QRect(QPoint(4, 4), QPoint(0, 0));
    QTextDocument document;
    document.setHtml(html);
    QPixmap pixmap(static_cast<int>(document.size().width()), static_cast<int>(document.size().height()));
    // A zero width or height gives a null pixmap, and the button then gets no icon.
    if (pixmap.isNull())
        return;
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        // The painter is closed at the end of this block, before the pixmap becomes an icon.
        document.drawContents(&painter, QRectF(pixmap.rect()));
    }
    setIcon(QIcon(pixmap));
    setIconSize(pixmap.size());
}

button_html::button_html(QWidget* parent) : button_html(QString(), parent) {}

button_custom::button_custom(QWidget* parent) : QPushButton(parent) { setAcceptDrops(true); }

void button_custom::paintEvent(QPaintEvent*)
{
    // Without custom_paint nothing is drawn at all, not even the default button look.
    if (!custom_paint)
        return;
    QPainter painter(this);
    guarded_call(__PRETTY_FUNCTION__, [&] { custom_paint(painter); });
}

// Every proposed drag is accepted, so any drop reaches dropEvent.
void button_custom::dragEnterEvent(QDragEnterEvent* event) { event->acceptProposedAction(); }

void button_custom::dropEvent(QDropEvent* event)
{
    if (on_drop)
        guarded_call(__PRETTY_FUNCTION__, [&] { on_drop(event); });
    else
        QWidget::dropEvent(event);
}

button_toggle::button_toggle(const QString& text, QWidget* parent)
    : QPushButton(text, parent), group(std::make_shared<group_type>(1, this))
{
    setCheckable(true);
    // A click toggles through QAbstractButton; this puts the group right afterwards.
    connect(this, &QAbstractButton::toggled, this, &button_toggle::group_integrity_check);
}

button_toggle::~button_toggle() { leave_group(); }

void button_toggle::leave_group()
{
    // Removes this button from the shared vector; the other members keep the group.
    if (group)
        group->erase(std::remove(group->begin(), group->end(), this), group->end());
}

void button_toggle::set_group(std::shared_ptr<group_type> shared)
{
    leave_group();
    // A null group is replaced by a fresh empty one, and this button is then added to it once.
    group = shared ? std::move(shared) : std::make_shared<group_type>();
    if (std::find(group->begin(), group->end(), this) == group->end())
        group->push_back(this);
}

bool button_toggle::other_checked() const
{
    return std::any_of(group->begin(), group->end(),
                       [this](const button_toggle* b) { return b != this && b->isChecked(); });
}

void button_toggle::setChecked(bool checked)
{
    // The last checked button of an exclusive group stays checked.
    if (exclusive && isChecked() && !other_checked())
        return;
    QAbstractButton::setChecked(checked);
    // Unchecking another member runs that member's setChecked, which passes the exclusive guard
    // because this button is now checked.
    if (isChecked())
        for (button_toggle* other : *group)
            if (other != this)
                other->setChecked(false);
    if (frame_follows_checked)
        draw_frame = isChecked();
}

void button_toggle::group_integrity_check(bool)
{
    // Checks again a button that a click unchecked while it was the only checked member of an
    // exclusive group.
    if (exclusive && !isChecked() && !other_checked())
        setChecked(true);
    if (isChecked())
        for (button_toggle* other : *group)
            if (other != this)
                other->setChecked(false);
}

void button_toggle::mousePressEvent(QMouseEvent* event)
{
    // The frame is updated after QPushButton's handling, because that handling can change the
    // checked state.
    QPushButton::mousePressEvent(event);
    if (frame_follows_checked)
        draw_frame = isChecked();
    repaint();
}

void button_toggle::mouseReleaseEvent(QMouseEvent* event)
{
    QPushButton::mouseReleaseEvent(event);
    if (frame_follows_checked)
        draw_frame = isChecked();
    repaint();
}

// A double click is treated as a second press.
void button_toggle::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

bool button_toggle::hitButton(const QPoint& pos) const { return QAbstractButton::hitButton(pos); }

void button_toggle::paintEvent(QPaintEvent* event)
{
    // frame_rect is set once, from the widget size at the first paint; later resizes do not change
    // it.
    if (frame_rect.isNull())
        frame_rect = QRect(QPoint(1, 1), QPoint(width(), height()));
    if (frame_follows_checked)
        draw_frame = isChecked();
    last_checked = isChecked();
    QPushButton::paintEvent(event);
    if (draw_frame)
        draw_light_frame(this, frame_rect);
}

button_toggle_switch::button_toggle_switch(const QString& unchecked, const QString& checked, QWidget* parent)
    : button_toggle(QString(), parent), image_unchecked(unchecked), image_checked(checked)
{
    apply_switch_style();
}

void button_toggle_switch::apply_switch_style()
{
    // Picks the background image for the current checked state; the tooltip style never changes.
    const QString sheet = "QPushButton{background-image:url(" + (isChecked() ? image_checked : image_unchecked)
                          + ");}QToolTip{border:1px solid "
                            "rgb(99,99,99);background-image:none;background-color:rgb(47,47,47);}";
    // paintEvent calls this on every paint, so the sheet is set only when it differs, which avoids
    // restyling each time.
    if (sheet != styleSheet())
        setStyleSheet(sheet);
}

void button_toggle_switch::paintEvent(QPaintEvent* event)
{
    button_toggle::paintEvent(event);
    apply_switch_style();
}

void button_toggle_switch::mousePressEvent(QMouseEvent* event)
{
    button_toggle::mousePressEvent(event);
    apply_switch_style();
    // With toggle_on_press, a press flips the state, except a left press on a switch that is
    // already checked.
    if (toggle_on_press && !(event->button() == Qt::LeftButton && isChecked()))
        setChecked(!isChecked());
}

void button_toggle_switch::mouseReleaseEvent(QMouseEvent* event)
{
    button_toggle::mouseReleaseEvent(event);
    repaint();
    apply_switch_style();
}

} // namespace ks

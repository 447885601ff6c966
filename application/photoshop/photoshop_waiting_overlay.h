#pragma once
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace ks {

// Darkens the window while Photoshop works, with a headline whose dots count up.
class photoshop_waiting_overlay : public QWidget {
    Q_OBJECT
public:
    photoshop_waiting_overlay(bool animated, QWidget* parent);

    void set_text_top(const QString& text);
    void set_text_bot(const QString& text);

    // Shows the overlay and lets it paint before the blocking work starts; hides it again
    // when the last holder lets go.
    class auto_hider {
    public:
        explicit auto_hider(photoshop_waiting_overlay* overlay);
        ~auto_hider();
        auto_hider(const auto_hider&) = delete;
        auto_hider& operator=(const auto_hider&) = delete;

    private:
        QPointer<photoshop_waiting_overlay> overlay;
    };

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    void tick();

    QString text_top;
    QString text_bot;
    QString dots;
    // Also a child of the overlay, so its ticks can be driven without waiting on the clock.
    QTimer animation_timer{this};
    bool animated;
    int dot_count = 0;
};

} // namespace ks

#pragma once
#include <QWidget>

class QLineEdit;
class QPushButton;
class QTabWidget;
class QTextEdit;

namespace ks {

// The application log's window: a filter line that doubles as a command line, three buttons
// and one tab per named log. It holds no text of its own; ks::application_log fills it.
class log_window : public QWidget {
    Q_OBJECT
public:
    log_window();

    QLineEdit* filter_line() const { return filter_; }
    QPushButton* save_button() const { return save_; }
    QPushButton* clear_button() const { return clear_; }
    QPushButton* network_button() const { return network_; }
    QTabWidget* tabs() const { return tabs_; }

    // A read-only view for a tab (added with tabs()->addTab).
    QTextEdit* make_view();

    // Replaces a view's text (shown as plain text) and scrolls to its end.
    static void set_view_text(QTextEdit* view, const QString& text);
    // Adds text at a view's end as plain text; scrolls to the end unless the view has the focus.
    static void append_view_text(QTextEdit* view, const QString& text);
    static void scroll_to_end(QTextEdit* view);

private:
    QLineEdit* filter_;
    QPushButton* save_;
    QPushButton* clear_;
    QPushButton* network_;
    QTabWidget* tabs_;
};

} // namespace ks

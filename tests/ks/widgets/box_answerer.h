#pragma once
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

// Answers every modal message box that opens while it lives: records its title and text and
// clicks the button with the given text (or the given standard button).
class box_answerer {
public:
    explicit box_answerer(QMessageBox::StandardButton button) : button_(button) { start(); }
    explicit box_answerer(const QString& button_text) : text_(button_text) { start(); }

    QStringList titles, texts;
    QList<QWidget*> parents;

private:
    void start()
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || box == last_)
                return;
            last_ = box;
            titles << box->windowTitle();
            texts << box->text();
            parents << box->parentWidget();
            QAbstractButton* target = text_.isEmpty() ? box->button(button_) : nullptr;
            for (QAbstractButton* b : box->buttons()) {
                if (!text_.isEmpty() && b->text() == text_)
                    target = b;
            }
            if (target)
                target->click();
            else
                box->reject();
        });
        timer_.start();
    }

    QMessageBox::StandardButton button_ = QMessageBox::NoButton;
    QString text_;
    QTimer timer_;
    QMessageBox* last_ = nullptr;
};

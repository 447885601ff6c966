#pragma once
#include <QMap>
#include <QString>

class QWidget;

namespace ks {

// A diagnostic summary (system, compiler, application, build and component revisions) that
// the user opens anywhere in the application with Ctrl+Shift+G.
class application_information_box {
public:
    // Binds the application-wide shortcut on parent; the box is parented to it and lists extras
    // after the component revisions.
    static void install(QWidget* parent, QMap<QString, QString> extras);
    static QString text(const QMap<QString, QString>& extras);
    static void show(QWidget* parent, const QMap<QString, QString>& extras);
};

} // namespace ks

#pragma once
#include "ks/foundation/exception.h"

#include <QCoreApplication>
#include <QString>

#include <exception>
#include <new>
#include <string>

// Runs part of an action the user started and returns the reason of a failure from deep inside
// (empty when it ran through), so the action can show one box and keep what was there.
template <class F>
QString failure_of(F&& action)
{
    try {
        action();
        return QString();
    } catch (const std::bad_alloc&) {
        return QCoreApplication::translate("MainWindow", "There is not enough memory.");
    } catch (...) {
        return QString::fromStdString(ks::failure_text(std::current_exception())).trimmed();
    }
}

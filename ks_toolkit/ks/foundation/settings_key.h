#pragma once
#include <QString>
#include <QVariant>

namespace ks::settings_key {

// One persistent setting: its key and the value it has when nothing is stored.
struct entry {
    QString key;
    QVariant default_value;
};

} // namespace ks::settings_key

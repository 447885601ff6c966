#pragma once
#include <QDialog>
#include <QString>

class QVBoxLayout;

namespace ks {

// One credit: a name, a text and optionally a licence text resource.
struct library_entry {
    QString name;
    QString text;
    QString license_resource;
};

// The dialog listing the open-source libraries the application uses; Qt always comes first.
class dialog_3rd_part_lib_info : public QDialog {
    Q_OBJECT
public:
    explicit dialog_3rd_part_lib_info(QWidget* parent = nullptr);

    inline void add_library(const library_entry& entry);

    QVBoxLayout* layout = nullptr;

public slots:
    // Fixes the size to the size hint, then runs modally.
    int exec() override;

private:
    QLayout* library_block(const library_entry& entry);
};

} // namespace ks

#include <QVBoxLayout>

inline void ks::dialog_3rd_part_lib_info::add_library(const library_entry& entry)
{
    layout->addLayout(library_block(entry), 0);
}

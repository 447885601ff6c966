#pragma once
#include "ks/foundation/settings_key.h"

#include <QString>
#include <QWidget>
#include <memory>

class QSettings;

namespace ks {

class lut_rgba_variable;
class photoshop_script_host;

// Drives Photoshop through its JavaScript: open a file, export the active document as PNG,
// add a look-up table as a Color Lookup layer. Every call is synchronous; success is the reply
// "undefined".
class photoshop_api {
public:
    enum ImageResolution { Reduced = 0, Full = 1 };

    // The version text and flag choose among installed Photoshops elsewhere; here the script
    // host comes from the environment.
    photoshop_api(const QString& version, bool flag);
    explicit photoshop_api(std::unique_ptr<photoshop_script_host> host);
    ~photoshop_api();
    photoshop_api(const photoshop_api&) = delete;
    photoshop_api& operator=(const photoshop_api&) = delete;

    bool available() const;
    void dump_js(bool on);
    void debug_js(bool on);
    QString prepare_js(const QString& script, bool wrap) const;
    QString eval_js(const QString& script, bool wrap);

    bool load_document(const QString& path);
    // The exported PNG's path, or a null string.
    QString save_active_layer(ImageResolution resolution);
    // The table's edge must be the ICC template's grid (17).
    bool apply_lut(const lut_rgba_variable& lut);

    static QWidget* create_version_selector(QSettings* settings, bool, bool, const settings_key::entry& entry, QWidget* parent);
    static const settings_key::entry default_ps_version_key;

    // Where the dump of the last script goes.
    static QString dump_path();

private:
    struct cell;
    std::unique_ptr<cell> application;
    bool dump_scripts = false;
    bool debug_scripts = false;
};

// A version chooser that this platform never shows.
class photoshop_version_selector : public QWidget {
    Q_OBJECT
public:
    photoshop_version_selector(QSettings* settings, bool, bool, const settings_key::entry& entry, QWidget* parent);

private:
    QSettings* settings;
    QString key;
    QVariant default_value;
};

} // namespace ks

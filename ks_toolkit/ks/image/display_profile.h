#pragma once
#include <QObject>
#include <QString>

#include <lcms2.h>

class QWidget;

namespace ks {

// Finds the ICC profile of the display that shows a widget and reads the texts of Little CMS
// profiles. Profiles it returns belong to the caller (cmsCloseProfile).
class monitor_profile_helper : public QObject {
    Q_OBJECT
public:
    explicit monitor_profile_helper(QObject* parent = nullptr);

    static cmsHPROFILE get_display_profile(QWidget* widget, bool* found);
    static cmsHPROFILE get_display_profile(QWidget* widget);
    static cmsHPROFILE get_primary_display_profile();

    static QString get_profile_description(void* profile);
    static QString get_profile_manufacturer(void* profile);
    static QString get_profile_model(void* profile);
    // Same text as the description (kept that way; nothing reads it).
    static QString get_profile_copyright(void* profile);

    // Emits profile_changed when the widget moved to another screen whose ICC data is known.
    void window_moved(QWidget* widget);

    int32_t last_screen = -1; // screen seen by the last window_moved; -1: none yet

signals:
    void profile_changed(cmsHPROFILE new_profile, QString profile_description);
};

QString get_profile_info(void* profile, cmsInfoType info);

} // namespace ks

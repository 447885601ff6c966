#pragma once
#include <QDialog>
#include <QSize>
#include <QString>

#include <functional>

class QVBoxLayout;

namespace ks {

// The toolkit's about box: logo, version, web site, a link to the library credits and the
// notice of rights. The owner may append widgets to `layout`.
class dialog_about : public QDialog {
    Q_OBJECT
public:
    // The bool has no effect.
    dialog_about(QWidget* parent, bool, const QString& logo_style, int logo_height, int logo_margin);

    // The credits of Qt and, when asked, of ExifTool and of FreeImage with Little CMS.
    void default_3rdparty_libs(bool exiftool, bool freeimage_lcms);
    // Centres the dialog on the widget (when that fits on the primary screen) and runs it modally.
    int exec_centered_on(QWidget* widget);

    // The logo label's size for a logo image in an area of that height less the margin; a logo
    // that did not load, or no room, gives a label 0 pixels wide.
    static QSize logo_label_size(const QSize& logo, int logo_height, int logo_margin);

    QVBoxLayout* layout = nullptr;
    std::function<void(QWidget*)> show_3rdparty_libs;
};

} // namespace ks

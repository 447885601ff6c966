/*
 * Builds the about box from top to bottom: a logo area of fixed height, a grid with version and
 * web site, a clickable line that opens the credits through show_3rdparty_libs, and the line of
 * rights with the current year. default_3rdparty_libs fills that hook with a function that builds
 * and runs a credits dialog. exec_centered_on positions and runs the box. The size is fixed at the
 * end of the constructor, so widgets the owner appends to layout later do not enlarge it.
 */
#include "ks/widgets/dialog_about.h"

#include "ks/foundation/git_version.h"
#include "ks/foundation/global_storage.h"
#include "ks/foundation/guarded_call.h"
#include "ks/widgets/clickable_label.h"
#include "ks/widgets/dialog_3rd_part_lib_info.h"
#include "ks/widgets/label.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace ks {

namespace {

const char* const web_site = "https://kestrova.example";

} // namespace

QSize dialog_about::logo_label_size(const QSize& logo, int logo_height, int logo_margin)
{
    // Worked example: a 400 x 100 logo with height 80 and margin 20 gives h = 60 and aspect 4, so
    // the label is 240 x 60.
    const int h = logo_height - logo_margin;
    if (h <= 0)
        return QSize(0, 0);
    if (logo.width() <= 0 || logo.height() <= 0)
        return QSize(0, h);
    const double a = double(logo.width()) / double(logo.height());
    // Very wide logos are capped at 999999 pixels, which keeps h * a inside an int; the height
    // then shrinks to keep the aspect ratio.
    if (a > 999999.0 / h)
        return QSize(999999, int(999999.0 / a));
    return QSize(int(h * a), h);
}

dialog_about::dialog_about(QWidget* parent, bool, const QString& logo_style, int logo_height, int logo_margin)
    : QDialog(parent)
{
    const QFont normal("FreeSans", 12);
    QFont bold("FreeSansBold", 14);
    bold.setWeight(75);
    setFont(normal);

    setObjectName("dialog_about");
    setStyleSheet("#dialog_about{ background-color:rgb(47,47,47); }*{ color:rgb(198,213,210); }");
    setWindowTitle(tr("About"));
    // Removes the minimise, maximise and context-help buttons from the title bar.
    setWindowFlags(windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowContextHelpButtonHint));

    layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    setLayout(layout);

    QWidget* logo_area = new QWidget;
    logo_area->setFixedHeight(logo_height);
    logo_area->setObjectName("logobg");
    logo_area->setStyleSheet(logo_style);
    QHBoxLayout* logo_layout = new QHBoxLayout(logo_area);
    logo_layout->setContentsMargins(0, 0, 0, 0);
    logo_layout->setSpacing(0);

    // Because the image is static, it is loaded once, from the path stored under "image_logo" or
    // the built-in default. Every later about box reuses that image even if the stored path
    // changes.
    static const QImage logo(global_storage<QString, QString>::get("image_logo", ":/images/logo.png"));
    label* logo_label = new label("");
    logo_label->setFixedSize(logo_label_size(logo.size(), logo_height, logo_margin));
    // Scales the whole image into the label's current size with smooth filtering; logo_label_size
    // has already made the label match the image's aspect ratio.
    logo_label->paint_function = [logo_label](QPainter& p) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(0, 0, logo_label->width(), logo_label->height()), logo, QRectF(logo.rect()));
    };
    logo_label->setStyleSheet("background-image:none; background-color:none;");
    // The stretches on both sides centre the logo horizontally.
    logo_layout->addStretch(1);
    logo_layout->addWidget(logo_label);
    logo_layout->addStretch(1);
    layout->addWidget(logo_area);

    QGridLayout* grid = new QGridLayout;
    grid->setContentsMargins(20, 0, 20, 0);
    QLabel* version_caption = new QLabel(tr("Version:"));
    version_caption->setFont(bold);
    grid->addWidget(version_caption, 0, 0);
    grid->addWidget(new QLabel(QCoreApplication::applicationVersion() + QString(" - %1 Bit %2").arg("64").arg("")), 0, 1,
                    Qt::AlignLeft);
    QLabel* site_caption = new QLabel(tr("Webseite:"));
    site_caption->setFont(bold);
    grid->addWidget(site_caption, 1, 0);
    QLabel* site = new QLabel(QString("<a style=\"color:#728a84;\" href=\"%1\">kestrova.example</a>").arg(web_site));
    site->setTextFormat(Qt::RichText);
    site->setOpenExternalLinks(true);
    grid->addWidget(site, 1, 1);
    layout->addLayout(grid, 1);
    layout->addSpacing(20);

    clickable_label* credits = new clickable_label(tr("Click here for 3rd party library information"), true);
    // With show_3rdparty_libs empty the click does nothing; otherwise the hook gets this dialog as
    // the parent of the credits.
    connect(credits, &clickable_label::clicked, this, [this] {
        if (show_3rdparty_libs)
            guarded_call(__PRETTY_FUNCTION__, [this] { show_3rdparty_libs(this); });
    });
    layout->addWidget(credits, 0, Qt::AlignCenter);

    const int year = QDateTime::currentDateTimeUtc().date().year();
    layout->addWidget(new QLabel(tr("© 2013–%1 Kestrova").arg(year) + " (" + QString::fromStdString(git_version::version()) + ")"),
                      0, Qt::AlignCenter);

    setFixedHeight(sizeHint().height());
    // The width gets 20 percent more than the hint, so a hint 300 wide gives a fixed width of 360.
    setFixedWidth(int(sizeHint().width() * 1.2));
}

void dialog_about::default_3rdparty_libs(bool exiftool, bool freeimage_lcms)
{
    // The flags are captured by value. Each call builds a new credits dialog with the given
    // parent, adds the chosen entries after Qt's and runs it modally through its exec.
    show_3rdparty_libs = [exiftool, freeimage_lcms](QWidget* parent) {
        dialog_3rd_part_lib_info* credits = new dialog_3rd_part_lib_info(parent);
        if (exiftool)
            credits->add_library({"Exiftool",
                                  "This application uses Exiftool by Phil Harvey\nFor more information visit https://exiftool.org",
                                  QString()});
        if (freeimage_lcms) {
            credits->add_library({"FreeImage",
                                  "This software uses the FreeImage open source image library.\n"
                                  "See https://freeimage.sourceforge.io for details.\n"
                                  "FreeImage is used under the FIPL, version 1.0.",
                                  QString()});
            credits->add_library({"Little CMS",
                                  "This software uses the Little CMS open source color management library.\n"
                                  "See https://www.littlecms.com for details.",
                                  QString()});
        }
        credits->exec();
    };
}

int dialog_about::exec_centered_on(QWidget* widget)
{
    const QRect g = widget->geometry();
    // Centres on the widget's middle: a widget from x 100 to 899 has its middle at 499, so a
    // dialog 300 wide starts at 499 - 149 = 350.
    const QPoint top_left((g.left() + g.right()) / 2 - (width() - 1) / 2, (g.top() + g.bottom()) / 2 - (height() - 1) / 2);
    const QRect target(top_left, size());
    const QScreen* screen = QGuiApplication::primaryScreen();
    // If there is no primary screen, or the target rectangle does not lie inside it, the geometry
    // is left unchanged.
    if (screen && screen->geometry().contains(target))
        setGeometry(target);
    setWindowModality(Qt::ApplicationModal);
    return exec();
}

} // namespace ks

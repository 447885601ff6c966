/*
 * Builds Photoshop scripts from resource templates and sends them through a script host. Each
 * operation reads its template, fills the %1 and %2 placeholders with escaped arguments and passes
 * the result to eval_js. eval_js wraps the text with prepare_js and hands it to the host kept in
 * the private cell. The reply "undefined" means success. save_active_layer reserves its output
 * file before the script runs, and apply_lut builds a .3dl text and an ICC profile in memory and
 * embeds both as escaped byte strings.
 */
#include "photoshop/photoshop_api.h"
#include "photoshop/js_string.h"
#include "photoshop/script_host.h"
#include "photoshop/temp_files.h"

#include "ks/icc/icc_profile.h"
#include "ks/lut/lut_rgba_variable.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

namespace ks {

namespace {

// A wrapped script that runs to its end without returning a value evaluates to undefined. The
// hosts' empty reply on failure never equals this.
const QString success_reply = QStringLiteral("undefined");

// A script resource, read anew on every call; a null string when it cannot be read.
QString read_script(const char* name)
{
    QFile f(QStringLiteral(":/photoshop_scripts/jsx/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    QByteArray bytes = f.readAll();
    // Everything from the first NUL byte onward is dropped before the bytes are decoded as UTF-8.
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return QString::fromUtf8(bytes);
}

// Each byte as "\x" and two lower-case hex digits: one string character per byte in the script.
QString escaped_bytes(const QByteArray& bytes)
{
    static const char digits[] = "0123456789abcdef";
    QString out;
    // Each input byte becomes four output characters.
    out.reserve(bytes.size() * 4);
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        out += QLatin1String("\\x");
        // Example: byte 0xA3 gives digits[10] = 'a' and digits[3] = '3', so the output is \xa3.
        out += QLatin1Char(digits[b >> 4]);
        out += QLatin1Char(digits[b & 15]);
    }
    return out;
}

} // namespace

// Keeps the host type out of the header; the API owns its host through this cell.
struct photoshop_api::cell {
    std::unique_ptr<photoshop_script_host> host;
};

const settings_key::entry photoshop_api::default_ps_version_key{QStringLiteral("photoshop_version"), QVariant(QString(""))};

// Both arguments are ignored; this constructor always takes its host from the environment.
photoshop_api::photoshop_api(const QString&, bool) : photoshop_api(photoshop_script_host::from_environment()) {}

photoshop_api::photoshop_api(std::unique_ptr<photoshop_script_host> host) : application(std::make_unique<cell>())
{
    // A null host is replaced by null_script_host, so application->host is never null and
    // available() and run() need no checks.
    application->host = host ? std::move(host) : std::make_unique<null_script_host>();
}

photoshop_api::~photoshop_api() = default;

bool photoshop_api::available() const
{
    return application->host->available();
}

void photoshop_api::dump_js(bool on)
{
    dump_scripts = on;
}

void photoshop_api::debug_js(bool on)
{
    debug_scripts = on;
}

// Null when the private folder cannot be made. Every dump overwrites this same file.
QString photoshop_api::dump_path()
{
    const QString folder = private_temp_folder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/psapi-script.jsx");
}

// Wrapping turns the script into an immediately invoked function, which keeps its top-level
// variables and return local. The debugger preamble goes inside the wrapper. With dumping on, the
// exact text sent is written atomically through QSaveFile; if the dump fails, the text is still
// returned.
QString photoshop_api::prepare_js(const QString& script, bool wrap) const
{
    QString text;
    if (wrap)
        text += QLatin1String("(function(){\n");
    if (debug_scripts)
        text += QLatin1String("$.level=2; debugger;\n");
    text += script;
    if (wrap)
        text += QLatin1String("\n})()");
    if (dump_scripts) {
        const QString path = dump_path();
        QSaveFile f(path);
        if (!path.isEmpty() && f.open(QIODevice::WriteOnly)) {
            f.write(text.toUtf8());
            f.commit();
        }
    }
    return text;
}

QString photoshop_api::eval_js(const QString& script, bool wrap)
{
    return application->host->run(prepare_js(script, wrap));
}

bool photoshop_api::load_document(const QString& path)
{
    const QString script = read_script("load_document.jsx");
    if (script.isNull())
        return false;
    // The path fills %1 as escaped literal content, so quotes or backslashes in a file name cannot
    // end the string.
    return eval_js(script.arg(js_string_content(path)), true) == success_reply;
}

QString photoshop_api::save_active_layer(ImageResolution resolution)
{
    const QString script = read_script("save_active_layer.jsx");
    if (script.isNull())
        return QString();
    // Spaces in the prefix become dashes. From here on the file exists and is empty until the
    // script writes the export to it.
    const QString path = temp_file_name(QStringLiteral("png"), QCoreApplication::applicationName().replace(QLatin1Char(' '), QLatin1Char('-')));
    if (path.isEmpty())
        return QString();
    // The path uses native separators, and %2 is the JavaScript boolean for a reduced export.
    const QString reply = eval_js(script.arg(js_string_content(QDir::toNativeSeparators(path)),
                                             resolution == Reduced ? QStringLiteral("true") : QStringLiteral("false")),
                                  true);
    if (reply == success_reply)
        return path;
    // The name was taken by an empty file; a failed export must not leave it for the strip.
    QFile::remove(path);
    return QString();
}

bool photoshop_api::apply_lut(const lut_rgba_variable& lut)
{
    const QString script = read_script("apply_lut.jsx");
    if (script.isNull())
        return false;

    // The .3dl text is written into memory. The inner scope ends the stream and buffer before
    // text_3dl is used below.
    QByteArray text_3dl;
    {
        QBuffer buffer(&text_3dl);
        buffer.open(QIODevice::WriteOnly);
        QTextStream stream(&buffer);
        lut_rgba_variable::write_3dl(lut, stream, QString::fromStdString(lut.title), QString(), QString());
        stream.flush();
    }

    icc::profile profile;
    profile.read(icc::template_data());
    if (!profile.description || !profile.copyright || !profile.a2b0 || profile.description->records.empty()
        || profile.copyright->records.empty()) {
        qWarning("%s: The LUT profile template lacks its description, copyright or A2B0 tag.", Q_FUNC_INFO);
        return false;
    }
    profile.header.cmm_type = 0;
    profile.header.primary_platform = 0;
    const std::u16string title = QString::fromStdString(lut.title).toStdU16String();
    profile.description->records.at(0).text = title + u".3dl";
    profile.copyright->records.at(0).text = title;
    profile.a2b0->replace_lut(lut);
    const std::vector<unsigned char> icc_bytes = profile.write();

    // %1 receives the ICC bytes and %2 the .3dl text, both as \x escapes, so every byte value
    // survives inside the string literal.
    const QString filled = script.arg(escaped_bytes(QByteArray(reinterpret_cast<const char*>(icc_bytes.data()), int(icc_bytes.size()))),
                                      escaped_bytes(text_3dl));
    return eval_js(filled, true) == success_reply;
}

// This platform has no selector, so callers always get null.
QWidget* photoshop_api::create_version_selector(QSettings*, bool, bool, const settings_key::entry&, QWidget*)
{
    return nullptr;
}

photoshop_version_selector::photoshop_version_selector(QSettings* settings, bool, bool, const settings_key::entry& entry, QWidget* parent)
    : QWidget(parent), settings(settings), key(entry.key), default_value(entry.default_value)
{
}

} // namespace ks

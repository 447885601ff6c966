/*
 * Helpers shared by the LUT writers: replacing a file as a whole, deriving and sanitising header
 * titles, and converting between grid indices, levels and 8-bit components.
 */
#include "lut_file_output.h"

#include <QSaveFile>

#include <algorithm>
#include <cmath>

namespace ks {

file_output_result write_file_replacing(const QString& path, const QByteArray& bytes)
{
    file_output_result result;
    QSaveFile file(path);
    auto fail = [&](file_output_result::stage stage) {
        result.failed_at = stage;
        result.error_string = file.errorString();
        result.error_code = int(file.error());
        file.cancelWriting();
        return result;
    };
    if (!file.open(QIODevice::WriteOnly))
        return fail(file_output_result::Open);
    qint64 done = 0;
    while (done < bytes.size()) {
        qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0) // an error, or a device that takes nothing: retrying would spin
            return fail(file_output_result::Write);
        done += n;
    }
    if (!file.commit()) {
        result.failed_at = file_output_result::Commit;
        result.error_string = file.errorString();
        result.error_code = int(file.error());
        return result;
    }
    result.ok = true;
    return result;
}

QString lut_title_from_path(const QString& path)
{
    int slash = path.lastIndexOf('/');
    int start = slash + 1;
    int dot = path.lastIndexOf('.');
    // A dot before the last slash belongs to a folder, so the name then runs to the end:
    // "/a.b/name" gives "name", as does "/a.b/name.cube".
    int end = dot > slash ? dot : path.size();
    return path.mid(start, end - start);
}

QString lut_header_safe(QString text, bool replace_quotes)
{
    // "\r\n" is replaced first, so a Windows line break becomes one blank, not two.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace('\r', ' ');
    text.replace('\n', ' ');
    if (replace_quotes)
        text.replace('"', '\'');
    return text;
}

int lut_level_32(int x)
{
    // E.g. L(0) = 0, L(1) = 8, L(16) = 132, L(31) = 255.
    const float factor = 255.0f / 31.0f;
    return std::min(255, int(std::lround(float(x) * factor)));
}

int lut_quantise_8bit(float v)
{
    float scaled = v * 255.0f + 0.5f;
    // NaN and values at or below zero give 0; e.g. 0.5 gives int(128.0) = 128.
    if (!(scaled > 0.0f))
        return 0;
    return std::min(255, int(scaled));
}

} // namespace ks

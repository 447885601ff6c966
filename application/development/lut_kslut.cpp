// The JSON LUT file of ks::lut_rgba_variable: everything the other formats lose (edge length,
// all four components, title) in one JSON object.
#include "ks/lut/lut_rgba_variable.h"

#include "ks/foundation/json.h"
#include "ks/foundation/scope_timer.h"
#include "lut_file_output.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QUuid>

#include <cstring>

namespace ks {

namespace {

// A 256-edge table has 256^3 = 16,777,216 entries, exactly 4096 x 4096 pixels.
constexpr uint64_t full_pixels = 256ull * 256 * 256;
constexpr int full_side = 4096;

} // namespace

bool lut_rgba_variable::save_as_kslut(QString path, QString name, QString program_name, QString author_name) const
{
    ks::scope_timer timer("save_as_kslut");
    json::value root = json::value::make_object();
    root.add("name", json::value(name.toStdString()));
    // A new UUID is made on every save, so saving the same table twice gives different files.
    root.add("uuid", json::value(QUuid::createUuid().toString().toStdString()));
    root.add("title", json::value(title));
    root.add("program_name", json::value(program_name.toStdString()));
    root.add("author_name", json::value(author_name.toStdString()));
    root.add("edge_length", json::value(int64_t(edge_length)));
    // The packed block is stored as a base64 PNG only for a 256-edge table whose block holds every
    // entry; any other table is written as one four-number array per entry in table order.
    if (edge_length == 256 && values_full.count == full_pixels) {
        // The image reads the packed block in place without copying, four bytes per pixel.
        QImage image(reinterpret_cast<const uchar*>(values_full.data), full_side, full_side, full_side * 4, QImage::Format_ARGB32);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // A PNG that cannot be encoded ends the save before any file is touched.
        if (!image.save(&buffer, "PNG"))
            return false;
        timer.lap("values_full create PNG");
        root.add("values_full", json::value(png.toBase64().toStdString()));
    } else {
        json::value list = json::value::make_array();
        list.array.reserve(values.size());
        for (const entry& e : values) {
            json::value element = json::value::make_array();
            element.array.reserve(4);
            for (int c = 0; c < 4; ++c)
                element.push(json::value(double(e[c])));
            list.push(std::move(element));
        }
        root.add("values", std::move(list));
        timer.lap("values");
    }
    std::string text = root.to_json(true, 0, "%f");
    timer.lap("print JSON");
    return write_file_replacing(path, QByteArray::fromStdString(text)).ok;
}

bool lut_rgba_variable::load_kslut(QString path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.readAll();
    json::value root = json::interpret(ks::string(bytes.toStdString()));
    if (root.type != json::Object)
        return false;

    // Everything is checked into a new table first; this one changes only when all is well.
    std::string new_title;
    const json::value* edge = nullptr;
    const json::value* list = nullptr;
    const json::value* full = nullptr;
    // For edge_length, values and values_full the first member wins; title is taken from the last
    // one, and a non-string title reads as empty.
    for (const auto& member : root.object) {
        if (member.first == "title")
            new_title = member.second.type == json::String ? member.second.string : std::string();
        else if (member.first == "edge_length" && !edge)
            edge = &member.second;
        else if (member.first == "values" && !list)
            list = &member.second;
        else if (member.first == "values_full" && !full)
            full = &member.second;
    }
    // Edges 2..256 are accepted; e.g. an edge of 33 needs 33^3 = 35937 entries.
    if (!edge || edge->type != json::Integer || edge->integer < 2 || edge->integer > 256)
        return false;
    const uint32_t n = uint32_t(edge->integer);
    const uint64_t count = uint64_t(n) * n * n;

    // The PNG is used only for edge 256 with a string values_full; a wrongly sized image fails the
    // load even when a values list is also present.
    if (n == 256 && full && full->type == json::String) {
        QImage image = QImage::fromData(QByteArray::fromBase64(QByteArray::fromStdString(full->string)));
        if (image.width() != full_side || image.height() != full_side)
            return false;
        // Converting to ARGB32 makes each scanline 4096 four-byte pixels, matching the row copy
        // below.
        image = image.convertToFormat(QImage::Format_ARGB32);
        lut_rgba_variable table(n, false);
        table.title = new_title;
        table.allocate_values_full(full_pixels);
        for (int y = 0; y < full_side; ++y)
            std::memcpy(table.values_full.data + size_t(y) * full_side, image.constScanLine(y), size_t(full_side) * 4);
        // The entries follow the packed block, so the readers see the same table.
        for (uint64_t i = 0; i < full_pixels; ++i) {
            // Components come from the low byte up, as blue, green, red and alpha, each divided by
            // 255.
            uint32_t p = table.values_full.data[i];
            table.values[size_t(i)] = entry {float(p & 0xFF) / 255.0f, float((p >> 8) & 0xFF) / 255.0f,
                float((p >> 16) & 0xFF) / 255.0f, float(p >> 24) / 255.0f};
        }
        *this = std::move(table);
        return true;
    }

    // The whole list is checked for count and shape before the new table is filled, so a bad
    // element leaves this table untouched.
    if (!list || list->type != json::Array || list->array.size() != count)
        return false;
    for (const json::value& element : list->array) {
        if (element.type != json::Array || element.array.size() != 4)
            return false;
        for (const json::value& number : element.array)
            if (number.type != json::Floating && number.type != json::Integer)
                return false;
    }
    lut_rgba_variable table(n, false);
    table.title = new_title;
    for (size_t i = 0; i < list->array.size(); ++i)
        for (size_t c = 0; c < 4; ++c) {
            const json::value& number = list->array[i].array[c];
            // Integer numbers are accepted and converted to float alongside floating ones.
            table.values[i][c] = number.type == json::Floating ? float(number.floating) : float(number.integer);
        }
    *this = std::move(table);
    return true;
}

} // namespace ks

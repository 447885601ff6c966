/*
 * Encodes and decodes records for the remote channel in big-endian QDataStream layout. Writing
 * goes through QDataStream; reading goes through a hand-written bounds-checked reader. A record
 * holds a kind string, a 32-bit id and a byte-array payload; a local record holds a command string
 * and a payload; a command payload holds a name followed by a variant map. take_record and
 * take_local_record parse from the front of a growing socket buffer and report Incomplete when
 * more bytes are needed, while the payload decoders treat any shortfall as Corrupt. The reader
 * keeps its first failure, caps declared lengths and counts before trusting them, and accepts only
 * listed variant types nested to a fixed depth.
 */
#include "remote/ipc_codec.h"

#include <QDataStream>
#include <QIODevice>
#include <QStringList>
#include <QtEndian>
#include <cstring>

namespace ks::ipc_codec {

namespace {

// A length of all ones marks a null string or byte array. It decodes as a zero length and a null
// value.
constexpr quint32 null_marker = 0xFFFFFFFFu;

// Smallest encoded sizes, used to check a declared count against the bytes that remain.
constexpr qint64 min_string_bytes = 4;
// A variant needs at least its 4-byte type and 1-byte null flag; a string needs at least its
// 4-byte length.
constexpr qint64 min_variant_bytes = 5;

QDataStream& prepare(QDataStream& s)
{
    // Both ends must use this stream version and big-endian order, which the reader's field layout
    // follows.
    s.setVersion(stream_version);
    s.setByteOrder(QDataStream::BigEndian);
    return s;
}

// Bounds-checked reader over one buffer. `truncation` is what running out of bytes means:
// Incomplete for the socket's buffer, Corrupt inside a payload whose length is known.
class reader {
public:
    reader(const char* data, qint64 size, status truncation) : data(data), size(size), truncation(truncation) {}

    qint64 remaining() const { return size - pos; }
    qint64 position() const { return pos; }
    status result() const { return state; }
    const QString& reason() const { return why; }

    // Only the first failure is kept, so a later, vaguer error cannot replace the precise one. It
    // always returns false, so callers can return its result directly.
    bool fail(status s, const QString& text)
    {
        if (state == status::Ok) {
            state = s;
            why = text;
        }
        return false;
    }
    bool need(qint64 n, const char* what)
    {
        if (n <= remaining())
            return true;
        return fail(truncation, QStringLiteral("%1 runs past the end of the data").arg(QLatin1String(what)));
    }

    bool u8(quint8& v)
    {
        if (!need(1, "a byte"))
            return false;
        v = static_cast<quint8>(data[pos++]);
        return true;
    }
    bool u32(quint32& v)
    {
        if (!need(4, "a 32-bit number"))
            return false;
        v = qFromBigEndian<quint32>(data + pos);
        pos += 4;
        return true;
    }
    bool u64(quint64& v)
    {
        if (!need(8, "a 64-bit number"))
            return false;
        v = qFromBigEndian<quint64>(data + pos);
        pos += 8;
        return true;
    }

    // A length-prefixed field; `limit` caps what a header may declare.
    bool length(quint32& n, bool& is_null, qint64 limit, const char* what)
    {
        if (!u32(n))
            return false;
        is_null = n == null_marker;
        if (is_null) {
            n = 0;
            return true;
        }
        // Checked before need(), so a declared length over the cap fails as Corrupt even while its
        // bytes have not yet arrived.
        if (qint64(n) > limit)
            return fail(status::Corrupt, QStringLiteral("%1 declares %2 bytes").arg(QLatin1String(what)).arg(n));
        return need(n, what);
    }

    bool string(QString& out, qint64 limit = max_record_bytes)
    {
        quint32 n = 0;
        bool is_null = false;
        if (!length(n, is_null, limit, "a text"))
            return false;
        if (is_null) {
            out = QString();
            return true;
        }
        // Text is stored as UTF-16 code units of two bytes each, so an odd count cannot be valid.
        // Example: 6 bytes give 3 characters.
        if (n % 2 != 0)
            return fail(status::Corrupt, QStringLiteral("a text has an odd byte count (%1)").arg(n));
        out.resize(int(n / 2));
        QChar* chars = out.data();
        for (quint32 i = 0; i < n / 2; ++i)
            chars[i] = QChar(qFromBigEndian<quint16>(data + pos + 2 * i));
        pos += n;
        return true;
    }

    bool bytes(QByteArray& out, qint64 limit = max_record_bytes)
    {
        quint32 n = 0;
        bool is_null = false;
        if (!length(n, is_null, limit, "a byte array"))
            return false;
        if (is_null) {
            out = QByteArray();
            return true;
        }
        out = QByteArray(data + pos, int(n));
        pos += n;
        return true;
    }

    bool count(quint32& n, qint64 min_element_bytes, const char* what)
    {
        if (!u32(n))
            return false;
        // Multiplying by the smallest element size refuses a count that cannot fit before any
        // memory is reserved. The product is 64-bit, so it cannot overflow. Example: 1000 strings
        // need at least 4000 bytes, so with 100 bytes left the count is refused.
        if (qint64(n) * min_element_bytes > remaining())
            return fail(status::Corrupt, QStringLiteral("%1 of %2 entries cannot fit in %3 bytes").arg(QLatin1String(what)).arg(n).arg(remaining()));
        return true;
    }

    bool variant(QVariant& out, int depth)
    {
        quint32 type = 0;
        quint8 null_flag = 0;
        // The null flag byte is consumed, but the decoded value depends only on the type.
        if (!u32(type) || !u8(null_flag))
            return false;
        // Types outside accepted_type are refused before any of their body is read.
        if (!accepted_type(type))
            return fail(status::Corrupt, QStringLiteral("a value of type %1 is not accepted").arg(type));
        switch (type) {
        case QMetaType::UnknownType:
            out = QVariant();
            return true;
        case QMetaType::Bool: {
            quint8 v = 0;
            if (!u8(v))
                return false;
            out = QVariant(v != 0);
            return true;
        }
        case QMetaType::Int:
        case QMetaType::UInt: {
            quint32 v = 0;
            if (!u32(v))
                return false;
            // Both types use the same 4 bytes; Int reinterprets them as signed.
            out = type == QMetaType::Int ? QVariant(qint32(v)) : QVariant(v);
            return true;
        }
        case QMetaType::LongLong:
        case QMetaType::ULongLong: {
            quint64 v = 0;
            if (!u64(v))
                return false;
            out = type == QMetaType::LongLong ? QVariant(qint64(v)) : QVariant(qulonglong(v));
            return true;
        }
        case QMetaType::Double: {
            quint64 v = 0;
            if (!u64(v))
                return false;
            // The 8 bytes, already converted to a host-order integer, are copied bit for bit into
            // the double.
            double d;
            std::memcpy(&d, &v, sizeof d);
            out = QVariant(d);
            return true;
        }
        case QMetaType::QString: {
            QString s;
            if (!string(s))
                return false;
            out = QVariant(s);
            return true;
        }
        case QMetaType::QByteArray: {
            QByteArray b;
            if (!bytes(b))
                return false;
            out = QVariant(b);
            return true;
        }
        case QMetaType::QStringList: {
            quint32 n = 0;
            if (!count(n, min_string_bytes, "a text list"))
                return false;
            QStringList list;
            // Safe to reserve, because count() has bounded n by the bytes that remain.
            list.reserve(int(n));
            for (quint32 i = 0; i < n; ++i) {
                QString s;
                if (!string(s))
                    return false;
                list.append(s);
            }
            out = QVariant(list);
            return true;
        }
        case QMetaType::QVariantList:
        case QMetaType::QVariantMap: {
            // Depth counts nested lists and maps from 0 at the top, so recursion stops at
            // max_nesting.
            if (depth >= max_nesting)
                return fail(status::Corrupt, QStringLiteral("lists and maps are nested deeper than %1").arg(max_nesting));
            const bool is_map = type == QMetaType::QVariantMap;
            quint32 n = 0;
            // A map entry needs at least a key and a value, 9 bytes; a list entry needs at least
            // 5.
            if (!count(n, is_map ? min_string_bytes + min_variant_bytes : min_variant_bytes, is_map ? "a map" : "a list"))
                return false;
            if (is_map) {
                QVariantMap map;
                for (quint32 i = 0; i < n; ++i) {
                    QString key;
                    QVariant value;
                    if (!string(key) || !variant(value, depth + 1))
                        return false;
                    // A repeated key keeps its last value.
                    map.insert(key, value);
                }
                out = QVariant(map);
            } else {
                QVariantList list;
                list.reserve(int(n));
                for (quint32 i = 0; i < n; ++i) {
                    QVariant value;
                    if (!variant(value, depth + 1))
                        return false;
                    list.append(value);
                }
                out = QVariant(list);
            }
            return true;
        }
        default:
            return fail(status::Corrupt, QStringLiteral("a value of type %1 is not accepted").arg(type));
        }
    }

private:
    const char* data;
    qint64 size;
    qint64 pos = 0;
    status truncation;
    status state = status::Ok;
    QString why;
};

status finish(const reader& r, QString* reason)
{
    if (reason && r.result() != status::Ok)
        *reason = r.reason();
    return r.result();
}

} // namespace

// Relies on QMetaType's numbering: one range runs from UnknownType to Double, the other from
// QVariantMap to QByteArray.
bool accepted_type(quint32 type)
{
    return type <= QMetaType::Double || (type >= QMetaType::QVariantMap && type <= QMetaType::QByteArray);
}

QByteArray encode_variant(const QVariant& value)
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    // QDataStream writes the variant as its type, a null flag and then the value, which is the
    // layout reader::variant parses.
    prepare(s) << value;
    return out;
}

QByteArray encode_command_payload(const QString& name, const QVariantMap& args)
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    // The arguments are written as a QVariant holding the map, so decode_command_payload reads
    // them back with variant().
    prepare(s) << name << QVariant(args);
    return out;
}

QByteArray encode_record(const QString& kind, qint32 id, const QByteArray& payload)
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    // The payload is written as a length-prefixed byte array after the kind and the id, in the
    // order take_record reads them.
    prepare(s) << kind << id << payload;
    return out;
}

QByteArray encode_local_record(const QString& command, const QByteArray& payload)
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    prepare(s) << command << payload;
    return out;
}

status take_record(const QByteArray& bytes, record& out, qint64& consumed, QString* reason)
{
    // Here, running out of bytes means Incomplete: the caller keeps its buffer and tries again
    // when more data arrives.
    reader r(bytes.constData(), bytes.size(), status::Incomplete);
    quint32 id = 0;
    // Each length is checked against the cap before waiting for its bytes, so a header that
    // declares gigabytes is refused at once instead of being waited for.
    if (!r.string(out.kind) || !r.u32(id))
        return finish(r, reason);
    // The payload's cap is what remains of the record limit after the fields already read and the
    // payload's own 4-byte length. Example: a 20-byte kind field plus a 4-byte id leaves position
    // 24, so the payload may declare max_record_bytes − 28.
    if (!r.bytes(out.payload, max_record_bytes - r.position() - 4))
        return finish(r, reason);
    // A final check on the size of the whole record, made after the payload has been read.
    if (r.position() > max_record_bytes) {
        if (reason)
            *reason = QStringLiteral("the record holds %1 bytes").arg(r.position());
        return status::Corrupt;
    }
    out.id = qint32(id);
    // consumed tells the caller how many bytes to drop from the front of its buffer. On failure it
    // is left untouched.
    consumed = r.position();
    return status::Ok;
}

status take_local_record(const QByteArray& bytes, local_record& out, qint64& consumed, QString* reason)
{
    reader r(bytes.constData(), bytes.size(), status::Incomplete);
    if (!r.string(out.command))
        return finish(r, reason);
    // Same cap as in take_record, but without an id field.
    if (!r.bytes(out.payload, max_record_bytes - r.position() - 4))
        return finish(r, reason);
    if (r.position() > max_record_bytes) {
        if (reason)
            *reason = QStringLiteral("the record holds %1 bytes").arg(r.position());
        return status::Corrupt;
    }
    consumed = r.position();
    return status::Ok;
}

status decode_command_payload(const QByteArray& payload, QString& name, QVariant& args, QString* reason)
{
    // The outputs are reset first, so they are never left holding values from an earlier call.
    name.clear();
    args = QVariant();
    reader r(payload.constData(), payload.size(), status::Corrupt);
    // An empty payload is a valid command with no name and null arguments; a name alone is also
    // valid, with null arguments.
    if (r.remaining() == 0)
        return status::Ok;
    if (!r.string(name))
        return finish(r, reason);
    if (r.remaining() == 0)
        return status::Ok;
    // The status comes from the reader's state. Any bytes after the value are left unread.
    r.variant(args, 0);
    return finish(r, reason);
}

status decode_variant_payload(const QByteArray& payload, QVariant& value, QString* reason)
{
    // An empty payload decodes to a null variant.
    value = QVariant();
    reader r(payload.constData(), payload.size(), status::Corrupt);
    if (r.remaining() == 0)
        return status::Ok;
    r.variant(value, 0);
    return finish(r, reason);
}

} // namespace ks::ipc_codec

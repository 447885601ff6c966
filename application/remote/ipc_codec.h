#pragma once
#include <QByteArray>
#include <QString>
#include <QVariant>

// The byte format of the remote-control records. Writing goes through QDataStream at stream
// version 17, big-endian (what controllers built against older Qt speak). Reading goes through
// our own decoder, which checks every count and length against the bytes that are there before
// it allocates anything, so a hostile peer cannot make us allocate gigabytes, recurse without
// end or reach Qt's image decoders.
namespace ks::ipc_codec {

constexpr int stream_version = 17;
// A record whose header declares more than this is refused at once.
constexpr qint64 max_record_bytes = 16 * 1024 * 1024;
// Lists and maps nested deeper than this are refused.
constexpr int max_nesting = 8;

enum class status { Ok, Incomplete, Corrupt };

QByteArray encode_variant(const QVariant& value);
QByteArray encode_command_payload(const QString& name, const QVariantMap& args);
// kind ">" for a command, "<" for a reply.
QByteArray encode_record(const QString& kind, qint32 id, const QByteArray& payload);
// The local-socket record: command name and payload, no kind and no id.
QByteArray encode_local_record(const QString& command, const QByteArray& payload);

// Whether a QVariant type id may travel: the scalars, the containers and text; nothing that
// reaches an image, a font or a user type's loader.
bool accepted_type(quint32 type);

struct record {
    QString kind;
    qint32 id = 0;
    QByteArray payload;
};

// Reads one record from the front of `bytes`. Ok: `out` is filled and `consumed` says how many
// bytes it took. Incomplete: more bytes are needed. Corrupt: the peer must go; `reason` says why.
status take_record(const QByteArray& bytes, record& out, qint64& consumed, QString* reason = nullptr);

struct local_record {
    QString command;
    QByteArray payload;
};
status take_local_record(const QByteArray& bytes, local_record& out, qint64& consumed, QString* reason = nullptr);

// A command payload: the name and the argument variant. A payload that ends exactly before the
// name or before the variant leaves those empty; anything cut inside a field is Corrupt.
status decode_command_payload(const QByteArray& payload, QString& name, QVariant& args, QString* reason = nullptr);
// A reply payload (one variant) or a local-socket payload; an empty payload gives the empty variant.
status decode_variant_payload(const QByteArray& payload, QVariant& value, QString* reason = nullptr);

} // namespace ks::ipc_codec

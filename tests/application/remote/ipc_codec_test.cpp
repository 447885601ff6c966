/*
 * Tests the record codec in ks::ipc_codec. encode_record, encode_command_payload and
 * encode_variant build bytes. take_record splits one record off the front of a buffer, reports Ok,
 * Incomplete or Corrupt, and gives the bytes consumed. decode_command_payload or
 * decode_variant_payload then read the payload. Fixed byte strings are checked in both directions,
 * hostile inputs must come back Corrupt with a reason, and ks::ipc_v2::name_to_port is pinned to
 * fixed name and port pairs.
 */
#include "remote/ipc_codec.h"
#include "remote/ipc_v2.h"
#include "remote_test_support.h"

#include <QDataStream>
#include <QStringList>
#include <gtest/gtest.h>

using namespace ks::ipc_codec;
using remote_test::hex;

namespace {

// The command DoAction {"Name": "Export"} with id 1, as a controller sends it.
const char* const do_action_export =
    "00 00 00 02 00 3E 00 00 00 01 00 00 00 3E"
    "00 00 00 10 00 44 00 6F 00 41 00 63 00 74 00 69 00 6F 00 6E"
    "00 00 00 08 00 00 00 00 01 00 00 00 08 00 4E 00 61 00 6D 00 65"
    "00 00 00 0A 00 00 00 00 0C 00 45 00 78 00 70 00 6F 00 72 00 74";
// A reply with id 1 that carries only an invalid QVariant; the golden table below requires it to
// be exactly 19 bytes.
const char* const empty_reply_1 = "00 00 00 02 00 3C 00 00 00 01 00 00 00 05 00 00 00 00 01";
const char* const action_done_1 =
    "00 00 00 02 00 3E 00 00 00 01 00 00 00 42"
    "00 00 00 14 00 41 00 63 00 74 00 69 00 6F 00 6E 00 44 00 6F 00 6E 00 65"
    "00 00 00 08 00 00 00 00 01 00 00 00 08 00 4E 00 61 00 6D 00 65"
    "00 00 00 0A 00 00 00 00 0C 00 45 00 78 00 70 00 6F 00 72 00 74";

} // namespace

TEST(ipc_codec, golden_records_both_ways)
{
    // Each entry pairs a byte string with the size it must parse to and the kind and command name
    // expected; an empty command selects the reply path for both encoding and decoding.
    struct golden {
        const char* name;
        const char* bytes;
        int size;
        QString kind;
        QString command; // empty for a reply
    };
    const golden cases[] = {
        {"DoAction Export", do_action_export, 76, ">", "DoAction"},
        {"empty reply", empty_reply_1, 19, "<", ""},
        {"ActionDone", action_done_1, 80, ">", "ActionDone"},
    };
    for (const golden& g : cases) {
        SCOPED_TRACE(g.name);
        const QByteArray bytes = hex(g.bytes);
        ASSERT_EQ(bytes.size(), g.size);

        // Both paths use id 1 and the same {"Name": "Export"} arguments, so only the kind and
        // command name differ; comparing hex strings gives a readable diff on mismatch.
        QByteArray encoded = g.command.isEmpty()
                                 ? encode_record(g.kind, 1, encode_variant(QVariant()))
                                 : encode_record(g.kind, 1, encode_command_payload(g.command, {{"Name", "Export"}}));
        EXPECT_EQ(encoded.toHex(' '), bytes.toHex(' '));

        record rec;
        qint64 consumed = 0;
        ASSERT_EQ(take_record(bytes, rec, consumed), status::Ok);
        // consumed must equal the full size, so take_record reads exactly one record and leaves no
        // bytes over.
        EXPECT_EQ(consumed, g.size);
        EXPECT_EQ(rec.kind, g.kind);
        EXPECT_EQ(rec.id, 1);
        if (g.command.isEmpty()) {
            // Seeded with 42 so the check below proves the decoder overwrote v with the invalid
            // variant rather than leaving it untouched.
            QVariant v = QVariant(42);
            ASSERT_EQ(decode_variant_payload(rec.payload, v), status::Ok);
            EXPECT_FALSE(v.isValid());
        } else {
            QString name;
            QVariant args;
            ASSERT_EQ(decode_command_payload(rec.payload, name, args), status::Ok);
            EXPECT_EQ(name, g.command);
            EXPECT_EQ(args.toMap(), (QVariantMap{{"Name", "Export"}}));
        }
    }
}

TEST(ipc_codec, every_accepted_type_reads_back_as_qt_wrote_it)
{
    // Covers each accepted type, including a null QString that must stay null, bytes containing
    // NUL, a string list with an empty element, and lists and maps nested inside each other.
    QVariantMap args{{"b", true},
                     {"i", -7},
                     {"u", 7u},
                     {"ll", -(qint64(1) << 40)},
                     {"ull", qulonglong(1) << 63},
                     {"d", 2.5},
                     {"s", QString::fromUtf8("é\xe2\x80\xa8x")},
                     {"null", QString()},
                     {"bytes", QByteArray("\0\1\2", 3)},
                     {"strings", QStringList{"a", "", "c"}},
                     {"list", QVariantList{1, "two", QVariantMap{{"k", QVariantList{}}}}},
                     {"nothing", QVariant()}};
    QString name;
    QVariant decoded;
    ASSERT_EQ(decode_command_payload(encode_command_payload("LoadFiles", args), name, decoded), status::Ok);
    EXPECT_EQ(name, "LoadFiles");
    EXPECT_EQ(decoded.toMap(), args);
    // QString equality treats a null and an empty string alike, so the map comparison above cannot
    // see whether nullness survived; it is checked here on its own.
    EXPECT_TRUE(decoded.toMap().value("null").toString().isNull());
}

TEST(ipc_codec, partial_and_split_records_wait_for_their_bytes)
{
    const QByteArray one = hex(do_action_export);
    const QByteArray two = one + hex(empty_reply_1);
    // Every prefix shorter than the full record, the empty one included, must report Incomplete,
    // never Corrupt or Ok.
    for (int cut = 0; cut < one.size(); ++cut) {
        record rec;
        qint64 consumed = 0;
        ASSERT_EQ(take_record(one.left(cut), rec, consumed), status::Incomplete) << "cut at " << cut;
    }
    record rec;
    qint64 consumed = 0;
    // Three bytes of a second record follow the first; take_record must still return the first and
    // consume only its bytes.
    ASSERT_EQ(take_record(two.left(one.size() + 3), rec, consumed), status::Ok);
    EXPECT_EQ(consumed, one.size());
}

TEST(ipc_codec, payload_ending_at_a_field_boundary_keeps_empty_values)
{
    // name and args start non-empty so the checks show that decoding overwrites them.
    QString name = "x";
    QVariant args = 1;
    // An empty payload is accepted as a command with an empty name and an invalid args variant.
    EXPECT_EQ(decode_command_payload(QByteArray(), name, args), status::Ok);
    EXPECT_TRUE(name.isEmpty());
    EXPECT_FALSE(args.isValid());

    // The 4 + 6 cut keeps a length word and six bytes, ending where the name of "Foo" ends and
    // before the variant, so decoding stops on a field boundary.
    QByteArray only_name = encode_command_payload("Foo", {}).left(4 + 6);
    EXPECT_EQ(decode_command_payload(only_name, name, args), status::Ok);
    EXPECT_EQ(name, "Foo");
    EXPECT_FALSE(args.isValid());

    // Cut inside the name or inside the variant is damage, not an empty value.
    EXPECT_EQ(decode_command_payload(only_name.left(7), name, args), status::Corrupt);
    // Dropping the last two bytes leaves the variant's encoding partial.
    EXPECT_EQ(decode_command_payload(encode_command_payload("Foo", {{"a", 1}}).chopped(2), name, args), status::Corrupt);
}

TEST(ipc_codec, hostile_records_are_refused_before_anything_is_allocated)
{
    // Every hostile payload is wrapped as a command record with id 9, so framing passes and the
    // damage has to be found by decode_command_payload.
    auto command_record = [](const QByteArray& payload) { return encode_record(">", 9, payload); };
    // Puts the same six leading bytes that deep, nine_deep and eight start with ahead of the
    // variant bytes under test.
    auto name_then = [](const char* variant_hex) { return hex("00 00 00 02 00 58") + hex(variant_hex); };
    QByteArray deep = hex("00 00 00 02 00 58");
    // 100000 repeats of the same nine bytes build a nesting far deeper than any limit; it must be
    // refused.
    for (int i = 0; i < 100000; ++i)
        deep += hex("00 00 00 09 00 00 00 00 01");
    // Nine levels plus a closing element, set against the eight levels accepted at the end of the
    // test, places the nesting limit between eight and nine.
    QByteArray nine_deep = hex("00 00 00 02 00 58");
    for (int i = 0; i < 9; ++i)
        nine_deep += hex("00 00 00 09 00 00 00 00 01");
    nine_deep += hex("00 00 00 00 01");
    // A type named QImage followed by 64 zero bytes; it must be Corrupt even though the bytes
    // after the type name are present.
    QByteArray image_variant = hex("00 00 04 00 00 00 00 00 06") + QByteArray("QImage") + QByteArray(64, '\0');

    struct hostile {
        const char* name;
        QByteArray bytes;
    };
    const hostile cases[] = {
        {"list count 0x7FFFFFFF", command_record(name_then("00 00 00 09 00 7F FF FF FF"))},
        {"map count 0x7FFFFFFF", command_record(name_then("00 00 00 08 00 7F FF FF FF"))},
        {"string list count 0x7FFFFFFF", command_record(name_then("00 00 00 0B 00 7F FF FF FF"))},
        {"nesting 100000 deep", command_record(deep)},
        {"nesting 9 deep", command_record(nine_deep)},
        {"type 70", command_record(name_then("00 00 00 46 00 00 00 00 00"))},
        {"type 1024 QImage", command_record(hex("00 00 00 02 00 58") + image_variant)},
        {"type 7 (QChar)", command_record(name_then("00 00 00 07 00 00 41"))},
        {"odd kind length", hex("00 00 00 03 00 3E 00 00 00 00 01 00 00 00 00")},
        {"odd string length in payload", command_record(hex("00 00 00 03 00 58 00"))},
        {"kind declaring 0x7FFFFFFE bytes", hex("7F FF FF FE")},
        {"declared payload 0x7FFFFFFF", hex("00 00 00 02 00 3E 00 00 00 01 7F FF FF FF")},
        {"declared payload 16 MiB + 1", hex("00 00 00 02 00 3E 00 00 00 01 01 00 00 01")},
        {"string longer than its payload", command_record(hex("00 00 01 00 00 58"))},
    };
    for (const hostile& h : cases) {
        SCOPED_TRACE(h.name);
        record rec;
        qint64 consumed = 0;
        QString reason;
        // A case may fail at framing or, if the frame is accepted, when its payload is decoded;
        // either way it must end Corrupt with a non-empty reason.
        status st = take_record(h.bytes, rec, consumed, &reason);
        if (st == status::Ok) {
            QString name;
            QVariant args;
            st = decode_command_payload(rec.payload, name, args, &reason);
        }
        EXPECT_EQ(st, status::Corrupt);
        EXPECT_FALSE(reason.isEmpty());
    }

    // Eight levels are still fine.
    QByteArray eight = hex("00 00 00 02 00 58");
    for (int i = 0; i < 8; ++i)
        eight += hex("00 00 00 09 00 00 00 00 01");
    eight += hex("00 00 00 00 01");
    QString name;
    QVariant args;
    EXPECT_EQ(decode_command_payload(eight, name, args), status::Ok);
}

TEST(ipc_codec, name_to_port)
{
    struct row {
        QString name;
        quint16 port;
    };
    // Signed byte sums: 127 * 507 + 122 = 64511 and 127 * 507 + 121 = 64510.
    const QString sum_64511 = QString(507, QChar(127)) + QChar(122);
    const QString sum_64510 = QString(507, QChar(127)) + QChar(121);
    // The empty name gives 1025, and the two sums from the comment above fall on either side of a
    // wrap: 64510 gives 65535 while 64511 comes back to 1025.
    const row rows[] = {
        {"", 1025}, {"abc", 1319}, {QString::fromUtf8("é"), 1902}, {sum_64511, 1025}, {sum_64510, 65535}, {"ks.halvaro.ipc", 2404},
    };
    // Only the first 8 characters go into the message, since the two long names are 508 characters
    // each.
    for (const row& r : rows)
        EXPECT_EQ(ks::ipc_v2::name_to_port(r.name), r.port) << r.name.left(8).toStdString();
}

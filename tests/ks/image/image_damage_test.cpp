/*
 * Feeds FreeImage-based loading damaged, truncated, mislabelled and hostile image files, and
 * checks that each one either loads or fails with a reason naming the file, never crashing or
 * hanging. Files are built in memory from FreeImage gradients, a DNG fixture and hand-edited TIFF,
 * PNG, EXR, WebP and PFM bytes, written to a per-run scratch folder, then loaded through the
 * unified loader and through ks::image_freeimage directly. A failed load through the unified
 * loader must leave an earlier image untouched (previous_image). decode_view replays how loading
 * hands bytes to FreeImage, showing which metadata the decoder sees, and quiet swallows decoder
 * output for one scope. Sixteen-bit saving and PFM row order are checked as well.
 */
#include "dng_fixture.h"
#include "ks/image/image_file_checks.h"
#include "ks/image/image_unified.h"
#include "support/image_mutations.h"
#include "support/test_support.h"

#include <FreeImage.h>

#include <QDir>
#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <sstream>
#include <thread>

namespace {

using fi_image = ks::image_unified<ks::image_freeimage>;
using image_mutations::encode;
using image_mutations::read_file;
using image_mutations::write_file;

// Created once per run and shared by all the tests.
QString scratch()
{
    static const QString dir = test_support::scratch_dir("image_damage");
    return dir;
}

// Keeps the decoders' chatter out of the test log.
struct quiet {
    // Members start in declaration order: the sink exists before cout and cerr point at it, and
    // the old buffers are kept for the destructor.
    std::stringstream sink;
    std::streambuf* old_out = std::cout.rdbuf(sink.rdbuf());
    std::streambuf* old_err = std::cerr.rdbuf(sink.rdbuf());
    ~quiet()
    {
        std::cout.rdbuf(old_out);
        std::cerr.rdbuf(old_err);
    }
};

// The bitmap FreeImage decodes from the decoder's view of a file, as loading hands it over.
FIBITMAP* decode_view(FREE_IMAGE_FORMAT format, const QByteArray& bytes)
{
    // The stream position lives beside the view; FreeImage only gets this handle back through the
    // callbacks.
    struct handle {
        ks::decoder_view view;
        uint64_t position = 0;
    } h{ks::decoder_view(int(format), bytes)};
    FreeImageIO io{};
    io.read_proc = [](void* buffer, unsigned size, unsigned count, fi_handle p) -> unsigned {
        auto* self = static_cast<handle*>(p);
        // Reads size * count bytes at the position and reports whole items: size 4, count 3 and 10
        // bytes available move the position by 10 and return 2. A size of 0 reads nothing.
        const uint64_t n = size ? self->view.read(self->position, buffer, uint64_t(size) * count) : 0;
        self->position += n;
        return size ? unsigned(n / size) : 0;
    };
    io.seek_proc = [](fi_handle p, long offset, int origin) -> int {
        auto* self = static_cast<handle*>(p);
        // SEEK_CUR counts from the position, SEEK_END from the view's size, and any other origin
        // from 0.
        const int64_t base = origin == SEEK_CUR ? int64_t(self->position) : origin == SEEK_END ? int64_t(self->view.size()) : 0;
        // A target before the start is refused, leaving the position unchanged.
        if (base + offset < 0)
            return -1;
        self->position = uint64_t(base + offset);
        return 0;
    };
    io.tell_proc = [](fi_handle p) -> long { return long(static_cast<handle*>(p)->position); };
    // h lives in this stack frame, which outlasts the load.
    return FreeImage_LoadFromHandle(format, &io, &h, 0);
}

// An image loaded before each damaged file: a failed load must leave it exactly as it was.
struct previous_image {
    fi_image image;
    QByteArray pixels;
    previous_image()
    {
        // A 7 x 5 PNG, written and loaded once, so every damaged load starts from a known image.
        FIBITMAP* b = image_mutations::gradient(7, 5);
        const QString path = scratch() + "/previous.png";
        write_file(path, encode(b, FIF_PNG));
        FreeImage_Unload(b);
        EXPECT_TRUE(image.load(path, false, false, true));
        pixels = current();
    }
    QByteArray current() const
    {
        QByteArray bytes;
        // Only width * bytes_per_pixel of each row is copied, leaving out any row padding.
        for (int y = 0; y < image.height(); ++y)
            bytes.append(reinterpret_cast<const char*>(image.impl.data_row(y)), image.width() * image.bytes_per_pixel());
        return bytes;
    }
    void expect_unchanged() const
    {
        EXPECT_EQ(image.width(), 7);
        EXPECT_EQ(image.height(), 5);
        EXPECT_EQ(current(), pixels);
        // The tags must still be the previous file's, neither emptied nor replaced by the failed
        // one's.
        EXPECT_EQ(image.tags.at("FileName"), "previous.png");
        EXPECT_FALSE(image.is_jpeg || image.is_tiff || image.is_camera_raw);
    }
};

// Where the pixel data lies in each file, to damage it in the middle.
int pixel_middle(const QString& name, const QByteArray& file)
{
    if (name.endsWith(".jpg"))
        return (file.indexOf("\xFF\xDA") + file.size()) / 2;
    if (name.endsWith(".png"))
        return file.indexOf("IDAT") + 8 + 40;
    return file.size() / 2;
}

} // namespace

TEST(image_damage, cut_and_overwritten_files_fail_with_a_reason_and_keep_the_previous_image)
{
    struct row {
        const char* name;
        QByteArray bytes;
        // An overwritten run inside the pixel data of an uncompressed file is still a valid
        // file: it loads, with the run visible in the picture.
        bool run_is_detectable;
    };
    FIBITMAP* b = image_mutations::gradient(96, 64);
    const row rows[] = {
        {"photo.jpg", encode(b, FIF_JPEG, JPEG_QUALITYGOOD), true},
        {"strips.tif", encode(b, FIF_TIFF), true}, // LZW strips
        {"tiles.tif", image_mutations::tiled_tiff(96, 64, 32, true), true}, // deflated tiles
        {"picture.png", encode(b, FIF_PNG), true},
        {"scan.dng", dng_fixture::make(64, 48, 1), false}, // uncompressed mosaic
    };
    FreeImage_Unload(b);
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        quiet silence;
        const QString intact = scratch() + "/intact_" + r.name;
        ASSERT_TRUE(write_file(intact, r.bytes));
        fi_image whole;
        QString error = "stale";
        // error starts as "stale", so the check below shows that a successful load clears it.
        ASSERT_TRUE(whole.load(intact, false, false, true, &error));
        EXPECT_TRUE(error.isEmpty());

        struct damage {
            QString what;
            QByteArray bytes;
            bool must_fail;
        };
        std::vector<damage> damages;
        for (double share : {0.1, 0.5, 0.99})
            damages.push_back({QString("cut%1").arg(int(share * 100)), r.bytes.left(int(r.bytes.size() * share)), true});
        QByteArray run = r.bytes;
        const int middle = pixel_middle(r.name, run);
        // 48 bytes of 0xFF overwrite the data at the middle found above.
        std::memset(run.data() + middle, 0xFF, 48);
        damages.push_back({"run", run, r.run_is_detectable});

        for (const damage& d : damages) {
            SCOPED_TRACE(d.what.toStdString());
            const QString path = scratch() + "/" + d.what + "_" + r.name;
            ASSERT_TRUE(write_file(path, d.bytes));
            previous_image previous;
            QString reason;
            const bool loaded = previous.image.load(path, false, false, true, &reason);
            // A run in uncompressed data may load; if it fails anyway, it must fail in the same
            // reported way.
            if (d.must_fail || !loaded) {
                EXPECT_FALSE(loaded);
                EXPECT_TRUE(reason.startsWith(d.what + "_" + r.name + " is damaged or incomplete (")) << reason.toStdString();
                EXPECT_TRUE(reason.endsWith(")")) << reason.toStdString();
                previous.expect_unchanged();
            } else {
                // A load that succeeded must give the intact size and no reason.
                EXPECT_EQ(previous.image.width(), whole.width());
                EXPECT_TRUE(reason.isEmpty());
            }
        }
    }
}

TEST(image_damage, uncompressed_files_cut_short_are_refused)
{
    // Their decoders read on past the end without a word and fill the rest with garbage.
    FIBITMAP* b = image_mutations::gradient(40, 24);
    // PGM takes 8-bit grey and PFM float RGB, so the gradient is converted for those two.
    FIBITMAP* grey = FreeImage_ConvertTo8Bits(b);
    FIBITMAP* rgbf = FreeImage_ConvertToRGBF(b);
    const std::pair<const char*, QByteArray> files[] = {
        {"cut.bmp", encode(b, FIF_BMP)}, {"cut.tga", encode(b, FIF_TARGA)}, {"cut.ppm", encode(b, FIF_PPMRAW)},
        {"cut.pgm", encode(grey, FIF_PGMRAW)}, {"cut.pfm", encode(rgbf, FIF_PFM)}};
    FreeImage_Unload(rgbf);
    FreeImage_Unload(grey);
    FreeImage_Unload(b);
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        const QString path = scratch() + "/" + name;
        for (const bool whole : {true, false}) {
            // Each file is written whole, then cut to half its length; only the whole one may
            // load.
            ASSERT_TRUE(write_file(path, whole ? bytes : bytes.left(bytes.size() / 2)));
            quiet silence;
            ks::image_freeimage image;
            QString reason;
            image.load(path, {}, &reason);
            EXPECT_EQ(image.bitmap != nullptr, whole) << reason.toStdString();
            EXPECT_EQ(reason.toStdString(), whole ? std::string() : std::string(name) + " is damaged or incomplete (the pixel data ends early)");
        }
    }
}

TEST(image_damage, reasons_name_the_file_and_what_is_wrong)
{
    const QString dir = scratch();
    // A 16-bit signed RGB TIFF: FreeImage answers such a file with a misleading allocation failure.
    QByteArray signed_tiff = image_mutations::tiled_tiff(16, 16, 16, false);
    const int sample_format = signed_tiff.indexOf(QByteArray("\x53\x01\x03\x00\x01\x00\x00\x00\x01\x00", 10));
    ASSERT_GT(sample_format, 0);
    signed_tiff[sample_format + 8] = 2;
    const int bits = signed_tiff.indexOf(QByteArray("\x08\x00\x08\x00\x08\x00", 6));
    ASSERT_GT(bits, 0);
    for (int k = 0; k < 3; ++k)
        signed_tiff[bits + 2 * k] = 16;
    // Samples grow from one byte to two, so the appended zeros make the pixel data long enough.
    signed_tiff.append(QByteArray(16 * 16 * 3, '\0')); // room for the larger samples

    // A PNG whose header claims 65500 x 65500 pixels.
    FIBITMAP* b = image_mutations::gradient(16, 16);
    QByteArray huge = encode(b, FIF_PNG);
    FreeImage_Unload(b);
    // IHDR width and height are big-endian at offsets 16 and 20; 0x0000FFDC is 65500.
    for (int i : {16, 20}) {
        huge[i] = 0;
        huge[i + 1] = 0;
        huge[i + 2] = char(0xFF);
        huge[i + 3] = char(0xDC);
    }
    // The IHDR CRC covers the chunk type and its 13 data bytes, the 17 bytes from offset 12, and
    // is stored at 29; recomputing it keeps the header valid, so the size is what gets judged.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(huge.constData() + 12), 17);
    for (int k = 0; k < 4; ++k)
        huge[29 + k] = char((crc >> (24 - 8 * k)) & 0xFF);

    // A folder named like a JPEG checks that the loader looks at what a path is, not at its
    // suffix.
    ASSERT_TRUE(QDir(dir).mkpath("holiday.jpg"));
    struct row {
        const char* name;
        QByteArray bytes;
        QString reason;
    };
    // 65500 * 65500 * 4 bytes is 16366 MiB rounded down, the figure the huge row's reason must
    // show; that reason alone names the full path.
    const row rows[] = {
        {"empty.png", QByteArray(), "empty.png is empty"},
        {"holiday.jpg", QByteArray(), "holiday.jpg is a folder"},
        {"notes.txt", "Shopping: film, fixer, stop bath.\n", "notes.txt is not an image format Halvaro reads"},
        {"signed.tif", signed_tiff, "signed.tif uses signed 16-bit RGB samples, which cannot be read"},
        {"huge.png", huge, "Can't load " + dir + "/huge.png. The image has 65500 x 65500 pixels; its working copy would need "
                               "16366 MiB, more than the 4096 MiB loading accepts."},
        {"missing.tif", QByteArray(), "missing.tif does not exist"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const QString path = dir + "/" + r.name;
        // The folder and the missing file are the two rows with nothing to write.
        if (QString(r.name) != "holiday.jpg" && QString(r.name) != "missing.tif") {
            ASSERT_TRUE(write_file(path, r.bytes));
        }
        quiet silence;
        previous_image previous;
        QString reason;
        EXPECT_FALSE(previous.image.load(path, false, false, true, &reason));
        EXPECT_EQ(reason.toStdString(), r.reason.toStdString());
        previous.expect_unchanged();

        // The decoder alone gives the same answer.
        ks::image_freeimage decoder;
        // Loading through ks::image_freeimage alone must give the identical reason and no bitmap.
        QString decoder_reason;
        decoder.load(path, {}, &decoder_reason);
        EXPECT_EQ(decoder_reason.toStdString(), r.reason.toStdString());
        EXPECT_EQ(decoder.bitmap, nullptr);
    }
}

TEST(image_damage, malformed_openexr_headers_are_refused_before_the_library_reads_them)
{
    // Initialises the decoder before FreeImage is used to write the EXR.
    ks::image_freeimage::init();
    FIBITMAP* b = image_mutations::gradient(40, 24);
    FIBITMAP* f = FreeImage_ConvertToRGBF(b);
    const QByteArray exr = encode(f, FIF_EXR, EXR_DEFAULT);
    FreeImage_Unload(f);
    FreeImage_Unload(b);
    ASSERT_FALSE(exr.isEmpty());
    const int compression = exr.indexOf("compression");
    const int window = exr.indexOf("dataWindow");
    ASSERT_GT(compression, 0);
    ASSERT_GT(window, 0);
    auto with = [&](int at, const QByteArray& bytes) {
        QByteArray changed = exr;
        changed.replace(at, bytes.size(), bytes);
        return changed;
    };
    // An EXR attribute is its name, NUL, type, NUL, a 4-byte little-endian size and the value;
    // this offset is the size field of dataWindow, whose type is box2i.
    const int window_size = window + int(std::strlen("dataWindow")) + 1 + int(std::strlen("box2i")) + 1;
    struct row {
        const char* name;
        QByteArray bytes;
        const char* words;
    };
    // The 11 bytes of "compression" zeroed; 40 'c' bytes running over the name's terminator; a
    // size of F0 FF FF FF, negative, and one of 0x70000000, both past the end; 4096 written into
    // the window's first coordinate, past its far edge; and a file ending 40 bytes after
    // screenWindowWidth starts.
    const row rows[] = {
        {"name zeroed", with(compression, QByteArray(11, '\0')), "lacks the attribute"},
        {"name not terminated", with(compression, QByteArray(40, 'c')), "not terminated"},
        {"negative size", with(window_size, QByteArray("\xF0\xFF\xFF\xFF", 4)), "runs past the end of the file"},
        {"size past the end", with(window_size, QByteArray("\x00\x00\x00\x70", 4)), "runs past the end of the file"},
        {"inverted window", with(window_size + 4, QByteArray("\x00\x10\x00\x00", 4)), "empty window"},
        {"cut in the offset table", exr.left(exr.indexOf("screenWindowWidth") + 40), "cut short"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const QString path = scratch() + "/header.exr";
        ASSERT_TRUE(write_file(path, r.bytes));
        quiet silence;
        ks::image_freeimage image;
        QString reason;
        const auto start = std::chrono::steady_clock::now();
        image.load(path, {}, &reason);
        // Under a second shows the refusal comes from a check, not from a long read driven by the
        // bad sizes.
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.0);
        EXPECT_EQ(image.bitmap, nullptr);
        EXPECT_TRUE(reason.startsWith("header.exr is damaged or incomplete (")) << reason.toStdString();
        EXPECT_TRUE(reason.contains(r.words)) << reason.toStdString();
    }
    ASSERT_TRUE(write_file(scratch() + "/whole.exr", exr));
    ks::image_freeimage whole;
    // The intact file still loads, so the checks do not refuse good headers.
    whole.load(scratch() + "/whole.exr", {});
    EXPECT_EQ(whole.width(), 40);
}

TEST(image_damage, freeimage_never_reads_exif_or_iptc_blocks)
{
    // FreeImage's own EXIF and IPTC readers crash on malformed blocks; tags come from ExifTool.
    const QString dir = scratch() + "/metadata";
    QDir().mkpath(dir);
    FIBITMAP* b = image_mutations::gradient(40, 24);
    const std::pair<const char*, QByteArray> files[] = {{"camera.jpg", encode(b, FIF_JPEG, JPEG_QUALITYSUPERB)}, {"camera.tif", encode(b, FIF_TIFF)},
                                                        {"camera.psd", encode(b, FIF_PSD)}, {"camera.webp", encode(b, FIF_WEBP)}};
    FreeImage_Unload(b);
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        const QString path = dir + "/" + name;
        ASSERT_TRUE(write_file(path, bytes));
        // ExifTool adds the EXIF, GPS and IPTC blocks the checks below look for.
        ASSERT_TRUE(ks::exiftool::write_tags(path, {{"Make", "Kestrova"}, {"ExposureTime", "1/60"}, {"GPSLatitude", "46.5"}, {"Keywords", "film"}}));
        QByteArray tagged = read_file(path);
        const bool webp = QString(name).endsWith(".webp");
        if (webp) {
            // FreeImage reads a WebP EXIF chunk that starts as a JPEG's APP1 does; ExifTool
            // writes it without that prefix.
            const int at = tagged.indexOf("EXIF");
            ASSERT_GT(at, 0);
            const QByteArray prefix("Exif\0\0", 6);
            const uint32_t length = uint32_t(uchar(tagged[at + 4])) | uint32_t(uchar(tagged[at + 5])) << 8
                | uint32_t(uchar(tagged[at + 6])) << 16 | uint32_t(uchar(tagged[at + 7])) << 24;
            QByteArray payload = prefix + tagged.mid(at + 8, int(length));
            const uint32_t grown = uint32_t(payload.size());
            QByteArray chunk("EXIF");
            for (int k = 0; k < 4; ++k)
                chunk.append(char(grown >> (8 * k)));
            chunk.append(payload);
            if (grown & 1)
                chunk.append('\0');
            // The old chunk and its pad byte give way to the prefixed one: a 101-byte payload
            // becomes 107 bytes and gains a pad, so a 110-byte chunk becomes 116.
            tagged.replace(at, 8 + int(length + (length & 1)), chunk);
            // The RIFF size at offset 4 counts everything after the first 8 bytes, so it is
            // rewritten for the new length.
            const uint32_t riff = uint32_t(tagged.size() - 8);
            for (int k = 0; k < 4; ++k)
                tagged[4 + k] = char(riff >> (8 * k));
            ASSERT_TRUE(write_file(path, tagged));
        }

        quiet silence;
        // Plain FreeImage loading first shows that the fixture really carries the blocks the view
        // must hide.
        FIBITMAP* plain = FreeImage_Load(FreeImage_GetFileType(path.toUtf8().constData()), path.toUtf8().constData());
        ASSERT_NE(plain, nullptr);
        const bool jpeg_or_tiff = QString(name).endsWith(".jpg") || QString(name).endsWith(".tif");
        EXPECT_GT(FreeImage_GetMetadataCount(FIMD_EXIF_MAIN, plain), 0u) << "the fixture carries EXIF";
        if (jpeg_or_tiff) {
            EXPECT_GT(FreeImage_GetMetadataCount(FIMD_EXIF_EXIF, plain), 0u) << "the fixture carries an EXIF IFD";
        }
        if (!webp) {
            EXPECT_GT(FreeImage_GetMetadataCount(FIMD_IPTC, plain), 0u) << "the fixture carries IPTC";
        }
        FreeImage_Unload(plain);
        ks::image_freeimage image;
        image.load(path, {});
        ASSERT_NE(image.bitmap, nullptr);
        // Decoding the same bytes through decoder_view must give no EXIF, GPS or IPTC entries.
        FIBITMAP* viewed = decode_view(FreeImage_GetFileType(path.toUtf8().constData()), tagged);
        ASSERT_NE(viewed, nullptr);
        if (!QString(name).endsWith(".tif")) { // a TIFF's own first-directory tags count as EXIF there
            EXPECT_EQ(FreeImage_GetMetadataCount(FIMD_EXIF_MAIN, viewed), 0u);
        }
        EXPECT_EQ(FreeImage_GetMetadataCount(FIMD_EXIF_EXIF, viewed), 0u);
        EXPECT_EQ(FreeImage_GetMetadataCount(FIMD_EXIF_GPS, viewed), 0u);
        EXPECT_EQ(FreeImage_GetMetadataCount(FIMD_IPTC, viewed), 0u);
        FreeImage_Unload(viewed);
        // What the readers did take (a TIFF's renamed GPS entry among it) does not stay with
        // the loaded bitmap, where FreeImage's writers would find it.
        for (int model = FIMD_COMMENTS; model <= FIMD_EXIF_RAW; ++model)
            EXPECT_EQ(FreeImage_GetMetadataCount(FREE_IMAGE_MDMODEL(model), image.bitmap), 0u) << "model " << model;
        // The first load's pixels, compared against every damaged copy below.
        const QByteArray pixels(reinterpret_cast<const char*>(image.data_row(0)), image.width() * 4 * image.height());

        // Every entry of the EXIF and GPS IFDs (and, in a JPEG, of the first IFD) made to claim
        // a huge count or to point outside the file: the picture loads as before.
        if (!jpeg_or_tiff)
            continue;
        const bool jpeg = QString(name).endsWith(".jpg");
        const int start = image_mutations::exif_start(tagged);
        // More than three entry offsets must be found for the sweep to test anything.
        const std::vector<int> entries = image_mutations::exif_entries(tagged, start, !jpeg);
        ASSERT_GT(entries.size(), 3u);
        // II marks little-endian TIFF data and MM big-endian, so the patched words are written in
        // the file's own byte order.
        const bool little = tagged[start] == 'I';
        for (int e : entries) {
            // Offset 4 of a 12-byte IFD entry is its count and offset 8 its value or pointer; each
            // in turn gets a huge count or a pointer near 4 GiB.
            for (const auto& [field, value] : {std::pair<int, uint32_t>{4, 0x7fffffffu}, {8, 0xfffffff0u}}) {
                QByteArray damaged = tagged;
                for (int k = 0; k < 4; ++k)
                    damaged[e + field + k] = char(little ? value >> (8 * k) : value >> (24 - 8 * k));
                const QString damaged_path = dir + "/entry_" + name;
                ASSERT_TRUE(write_file(damaged_path, damaged));
                ks::image_freeimage again;
                QString reason;
                again.load(damaged_path, {}, &reason);
                ASSERT_NE(again.bitmap, nullptr) << "entry at " << e << ": " << reason.toStdString();
                EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(again.data_row(0)), again.width() * 4 * again.height()), pixels) << "entry at " << e;
            }
        }
    }
}

TEST(image_damage, pfm_rows_match_the_same_picture_as_float_tiff)
{
    // Three columns, four rows; row r holds the values (r + 1) / 8, ... top to bottom.
    const int w = 3, h = 4;
    // value(2, 3, 2) is (48 + 8 + 2 + 1) / 64 = 59/64; every sample differs, so a swapped row or
    // channel shows.
    auto value = [](int x, int y, int c) { return float(y * 16 + x * 4 + c + 1) / 64.0f; };
    // PFM stores its rows bottom to top; a negative scale means little-endian floats.
    QByteArray pfm = QByteArray("PF\n3 4\n-1.0\n");
    // Rows go out from y = 3 down to 0, in PFM's bottom-to-top order.
    for (int y = h - 1; y >= 0; --y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                const float v = value(x, y, c);
                pfm.append(reinterpret_cast<const char*>(&v), 4);
            }
    ks::image_freeimage::init();
    FIBITMAP* tiff = FreeImage_AllocateT(FIT_RGBF, w, h);
    for (int y = 0; y < h; ++y) {
        // FreeImage's scanline 0 is the bottom row, so picture row y goes to scanline h - 1 - y.
        auto* row = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(tiff, h - 1 - y));
        for (int x = 0; x < w; ++x)
            row[x] = FIRGBF{value(x, y, 0), value(x, y, 1), value(x, y, 2)};
    }
    const QString pfm_path = scratch() + "/rows.pfm", tiff_path = scratch() + "/rows.tif";
    ASSERT_TRUE(write_file(pfm_path, pfm));
    // TIFF_NONE leaves the floats uncompressed.
    ASSERT_TRUE(write_file(tiff_path, encode(tiff, FIF_TIFF, TIFF_NONE)));
    FreeImage_Unload(tiff);

    quiet silence;
    fi_image from_pfm, from_tiff;
    ASSERT_TRUE(from_pfm.load(pfm_path, false, false, true));
    ASSERT_TRUE(from_tiff.load(tiff_path, false, false, true));
    ASSERT_EQ(from_pfm.height(), h);
    ASSERT_EQ(from_tiff.height(), h);
    for (int y = 0; y < h; ++y) {
        // w * 8 bytes is one row at four 16-bit words per pixel; both files must give identical
        // words.
        EXPECT_EQ(std::memcmp(from_pfm.impl.data_row(y), from_tiff.impl.data_row(y), size_t(w) * 8), 0) << "row " << y;
        const auto* words = reinterpret_cast<const uint16_t*>(from_pfm.impl.data_row(y));
        // The loaded word is the float times 65535, truncated: row 0 holds 1/64, giving 1023.
        EXPECT_EQ(words[0], uint16_t(value(0, y, 0) * 65535.0f)) << "row " << y;
    }
}

TEST(image_damage, sixteen_bit_png_and_tiff_keep_sixteen_bits)
{
    fi_image image;
    image.impl.bitmap = FreeImage_AllocateT(FIT_RGBA16, 5, 3);
    for (int y = 0; y < 3; ++y) {
        auto* row = reinterpret_cast<FIRGBA16*>(image.impl.data_row(y));
        for (int x = 0; x < 5; ++x)
            row[x] = FIRGBA16{uint16_t(x * 13001 + y), uint16_t(257 + y * 1000 + x), uint16_t(65535 - x * 7 - y), 65535};
    }
    for (const char* suffix : {"png", "tif"}) {
        SCOPED_TRACE(suffix);
        const QString path = scratch() + "/deep." + suffix;
        QString error;
        // Saved through FreeImage explicitly, with error receiving any reason.
        ASSERT_TRUE(image.save(path, QString(), -1, ks::save_libraries::FreeImage, true, true, true, &error)) << error.toStdString();

        FIBITMAP* back = FreeImage_Load(FreeImage_GetFileType(path.toUtf8().constData()), path.toUtf8().constData());
        ASSERT_NE(back, nullptr);
        const FREE_IMAGE_TYPE type = FreeImage_GetImageType(back);
        EXPECT_TRUE(type == FIT_RGBA16 || type == FIT_RGB16) << type;
        // A file saved without alpha comes back as RGB16, three words per pixel instead of four.
        const int step = type == FIT_RGBA16 ? 4 : 3;
        QImageReader reader(path);
        const QImage qt = reader.read();
        ASSERT_FALSE(qt.isNull()) << reader.errorString().toStdString();
        EXPECT_EQ(qt.depth(), 64);
        for (int y = 0; y < 3; ++y) {
            // Scanline 2 - y is picture row y, since FreeImage stores rows bottom-up.
            const auto* words = reinterpret_cast<const uint16_t*>(FreeImage_GetScanLine(back, 2 - y));
            const auto* expected = reinterpret_cast<const FIRGBA16*>(image.impl.data_row(y));
            for (int x = 0; x < 5; ++x) {
                EXPECT_EQ(words[x * step], expected[x].red);
                EXPECT_EQ(words[x * step + 1], expected[x].green);
                EXPECT_EQ(words[x * step + 2], expected[x].blue);
                const QRgba64 p = qt.pixelColor(x, y).rgba64();
                EXPECT_EQ(p.red(), expected[x].red);
                EXPECT_EQ(p.green(), expected[x].green);
                EXPECT_EQ(p.blue(), expected[x].blue);
            }
        }
        FreeImage_Unload(back);
    }
}

TEST(image_damage, seeded_mutations_never_crash_hang_or_load_without_answer)
{
    const QString dir = scratch() + "/mutations";
    QDir().mkpath(dir);
    // The factory gives the seeds a DNG alongside the other formats.
    const auto seeds = image_mutations::make_seeds(dir, [] { return dng_fixture::make(32, 24, 1); });
    ASSERT_GE(seeds.size(), 20u);
    int with_exif = 0;
    for (const auto& s : seeds)
        with_exif += s.has_exif;
    EXPECT_EQ(with_exif, 2) << "the JPEG and the TIFF carry EXIF blocks";
    quiet silence;
    for (const auto& s : seeds) {
        const QString path = dir + "/intact_" + s.name;
        // Every intact seed must load, so later refusals come from the damage.
        ASSERT_TRUE(write_file(path, s.bytes));
        ks::image_freeimage image;
        QString reason;
        image.load(path, {}, &reason);
        EXPECT_NE(image.bitmap, nullptr) << s.name.toStdString() << ": " << reason.toStdString();
    }

    // A load that does not return in 10 s ends the run, naming the file.
    std::atomic<int64_t> started{0};
    std::atomic<bool> done{false};
    std::mutex name_lock;
    std::string current;
    // started holds the steady-clock tick at which the current load began, and 0 between loads;
    // the watchdog checks it every 100 ms and aborts with the file's name once a load passes 10 s.
    std::thread watchdog([&] {
        while (!done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const int64_t t = started;
            const int64_t now = std::chrono::steady_clock::now().time_since_epoch().count();
            if (t && now - t > std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::seconds(10)).count()) {
                std::lock_guard<std::mutex> lock(name_lock);
                std::fprintf(stderr, "load of %s did not return within 10 s\n", current.c_str());
                std::abort();
            }
        }
    });

    // A fixed seed makes every run produce the same mutations, so a failing file can be made
    // again.
    std::mt19937 random(20261213);
    int loaded = 0, refused = 0;
    for (int round = 0; round < 14; ++round) {
        for (const auto& s : seeds) {
            int kind = 0;
            const QByteArray damaged = image_mutations::mutate(s.bytes, s.has_exif, random, kind);
            // The name carries the round, the mutation kind and the seed, so a refusal or a hang
            // points at its damage.
            const QString name = QString("%1_%2_%3").arg(round).arg(image_mutations::kind_name(kind)).arg(s.name);
            const QString path = dir + "/" + name;
            ASSERT_TRUE(write_file(path, damaged));
            {
                std::lock_guard<std::mutex> lock(name_lock);
                current = name.toStdString();
            }
            // Set only after the name is stored, so the watchdog never names an earlier file.
            started = std::chrono::steady_clock::now().time_since_epoch().count();
            ks::image_freeimage image;
            QString reason;
            image.load(path, {}, &reason);
            // Cleared right after the load, so time spent between loads never counts.
            started = 0;
            if (image.bitmap) {
                ++loaded;
                EXPECT_TRUE(reason.isEmpty()) << name.toStdString();
                EXPECT_GT(image.width(), 0);
            } else {
                ++refused;
                EXPECT_TRUE(reason.contains(name)) << name.toStdString() << ": " << reason.toStdString();
            }
            // Each file is removed once judged, so the folder does not fill over the 14 rounds.
            QFile::remove(path);
        }
    }
    done = true;
    watchdog.join();
    // cout is pointed back early so the tally reaches the log; quiet's destructor later restores
    // the same buffer again.
    std::cout.rdbuf(silence.old_out);
    std::cout << "mutations: " << loaded << " loaded, " << refused << " refused" << std::endl;
    // At least one refusal shows the mutations reach the checks at all.
    EXPECT_GT(refused, 0);
}

// Saving: the facade's save for every implementation, the FreeImage writer with its format
// choice and flags, and the Qt writer. Every file is written beside its target under a
// temporary name and renamed over the target only once pixels (and tags) are in, so a failed
// save never damages the file that was there.
#include "ks/image/image_save.h"

#include "ks/image/decoder_messages.h"
#include "ks/image/bitmap_memory.h"
#include "ks/image/exiftool_worker.h"
#include "ks/image/image_unified.h"
#include "ks/platform/fpng.h"

#include <FreeImage.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QTemporaryFile>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>
#include <type_traits>

namespace ks {

namespace {

// Byte limit shared by every thread's saves; while it is negative, writes are not limited. Each
// output_file counts its own bytes against it, so the limit applies per file, not across a whole
// save.
std::atomic<int64_t> write_limit{-1};

// Each thread keeps the timings of its own latest unified save, so saves on other threads cannot
// overwrite them.
thread_local save_timings last_timings;

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A file that remembers any failed write: FreeImage's PNG and TIFF writers and Qt's PNG
// writer report success even when their writes failed (a full disk), so the file itself must
// tell. Past the testing limit every write fails.
class output_file : public QFile {
public:
    using QFile::QFile;
    bool write_failed() const { return failed; }

protected:
    // A chunk that would carry this file past the limit is refused whole. With limit 1000, written
    // 900 and length 200, nothing is written, the error string is set and -1 returned. A short
    // real write (n != length) also marks the file failed, so finish can catch it even when the
    // encoder ignores the return value.
    qint64 writeData(const char* data, qint64 length) override
    {
        const int64_t limit = write_limit.load();
        if (limit >= 0 && written + length > limit) {
            setErrorString(QStringLiteral("No space left on device"));
            failed = true;
            return -1;
        }
        const qint64 n = QFile::writeData(data, length);
        if (n > 0)
            written += n;
        if (n != length)
            failed = true;
        return n;
    }

private:
    // Bytes this file has accepted so far; only these count against write_limit.
    int64_t written = 0;
    bool failed = false;
};

// fread-style callback for FreeImage: it returns whole items, not bytes. With size 4 and count 10,
// a read of 9 bytes reports 2 items; an error or end of file reports 0.
unsigned DLL_CALLCONV io_read(void* buffer, unsigned size, unsigned count, fi_handle handle)
{
    if (size == 0)
        return 0;
    const qint64 n = static_cast<QFile*>(handle)->read(static_cast<char*>(buffer), qint64(size) * count);
    return n <= 0 ? 0 : unsigned(n / size);
}

// fwrite-style callback; a short write reports only the whole items that went out, which FreeImage
// may treat as an error.
unsigned DLL_CALLCONV io_write(void* buffer, unsigned size, unsigned count, fi_handle handle)
{
    if (size == 0)
        return 0;
    const qint64 n = static_cast<QFile*>(handle)->write(static_cast<const char*>(buffer), qint64(size) * count);
    return n <= 0 ? 0 : unsigned(n / size);
}

// Turns SEEK_CUR and SEEK_END into an absolute position for QFile::seek and returns 0 or -1 as
// fseek does. A position before the start fails without moving the file.
int DLL_CALLCONV io_seek(fi_handle handle, long offset, int origin)
{
    auto* file = static_cast<QFile*>(handle);
    qint64 target = offset;
    if (origin == SEEK_CUR)
        target += file->pos();
    else if (origin == SEEK_END)
        target += file->size();
    return target >= 0 && file->seek(target) ? 0 : -1;
}

// Current position, as ftell reports it.
long DLL_CALLCONV io_tell(fi_handle handle)
{
    return long(static_cast<QFile*>(handle)->pos());
}

// A fresh, empty file beside the target with the target's suffix (encoders and ExifTool
// choose by it); empty when the folder cannot take it.
QString temporary_beside(const QString& target, QString& why)
{
    // For "photo.jpg" this asks for ".photo.saving-XXXXXX.jpg" in the same folder; QTemporaryFile
    // replaces the X's. Keeping the folder makes the later rename a replacement within one file
    // system.
    const QFileInfo info(target);
    const QString suffix = info.suffix().isEmpty() ? QString() : "." + info.suffix();
    QTemporaryFile file(info.absoluteDir().filePath("." + info.completeBaseName() + ".saving-XXXXXX" + suffix));
    // Without this, the QTemporaryFile destructor would delete the file before the caller writes
    // into it; the name is all that is returned.
    file.setAutoRemove(false);
    if (!file.open()) {
        std::cerr << "Can't save " << target.toStdString() << ": " << file.errorString().toStdString() << std::endl;
        why = file.errorString();
        return {};
    }
    return file.fileName();
}

// Moves the finished temporary file over the target, keeping the target's permissions.
bool replace_target(const QString& temporary, const QString& target, QString& why)
{
    // An existing target passes its permissions on to the replacement. A new file gets read and
    // write for its owner and read for everyone else.
    if (QFileInfo::exists(target))
        QFile::setPermissions(temporary, QFile::permissions(target));
    else
        QFile::setPermissions(temporary, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    // The rename replaces the target in one step, so the target is either the old file or the
    // complete new one. On failure the temporary file is removed and errno's text becomes the
    // reason.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0) {
        why = QString::fromLocal8Bit(std::strerror(errno));
        std::cerr << "Can't save " << target.toStdString() << ": " << why.toStdString() << std::endl;
        QFile::remove(temporary);
        return false;
    }
    return true;
}

// Flushes, then checks both the write_failed flag and QFile's own error. Close is checked as well,
// since it can fail after a successful flush. The file is always closed, and the result is true
// only if every step succeeded.
bool finish(output_file& file, QString& why)
{
    const bool flushed = file.flush();
    const bool ok = flushed && !file.write_failed() && file.error() == QFileDevice::NoError;
    if (!ok) {
        std::cerr << "Can't write " << file.fileName().toStdString() << ": " << file.errorString().toStdString() << std::endl;
        why = file.errorString();
    }
    file.close();
    if (ok && file.error() != QFileDevice::NoError)
        why = file.errorString();
    return ok && file.error() == QFileDevice::NoError;
}

// An explicit format name wins; "jpg" in any case is looked up as "JPEG". An empty or unknown name
// falls back to the target's file name, and -1 results when neither is recognised.
FREE_IMAGE_FORMAT choose_format(const QString& target, const QString& format)
{
    int fif = -1;
    if (!format.isEmpty()) {
        fif = format.toUpper() == QLatin1String("JPG") ? FreeImage_GetFIFFromFormat("JPEG") : FreeImage_GetFIFFromFormat(format.toUtf8().constData());
    }
    if (fif < 0)
        fif = FreeImage_GetFIFFromFilename(target.toUtf8().constData());
    return FREE_IMAGE_FORMAT(fif);
}

// Writes the image's pixels (and its embedded ICC data, where the format stores it) to
// `file_path`; the format follows `format` or the target's name.
// The bitmap as the format can store it: 16-bit RGB(A) stays 16 bits per channel where the
// format takes it; anything else the format cannot take becomes 24-bit.
FIBITMAP* writable_copy(FIBITMAP* bitmap, FREE_IMAGE_FORMAT fif)
{
    // Returns nullptr when the bitmap can be written as it is; otherwise returns a new bitmap the
    // caller must unload. For example, RGBA16 sent to a format that exports RGB16 but not RGBA16
    // becomes RGB16.
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(bitmap);
    if (type == FIT_RGBA16 || type == FIT_RGB16) {
        if (FreeImage_FIFSupportsExportType(fif, type))
            return nullptr;
        const FREE_IMAGE_TYPE other = type == FIT_RGBA16 ? FIT_RGB16 : FIT_RGBA16;
        if (FreeImage_FIFSupportsExportType(fif, other))
            return type == FIT_RGBA16 ? FreeImage_ConvertToRGB16(bitmap) : FreeImage_ConvertToRGBA16(bitmap);
        return FreeImage_ConvertTo24Bits(bitmap);
    }
    const unsigned bpp = FreeImage_GetBPP(bitmap);
    const bool standard = type == FIT_BITMAP && FreeImage_FIFSupportsExportBPP(fif, int(bpp));
    // JPEG keeps 32 bits only for CMYK; any other 32-bit bitmap goes to JPEG as 24-bit.
    if (!standard || (fif == FIF_JPEG && bpp == 32 && FreeImage_GetColorType(bitmap) != FIC_CMYK))
        return FreeImage_ConvertTo24Bits(bitmap);
    return nullptr;
}

bool write_freeimage(const image_freeimage& image, const QString& file_path, const QString& target, int quality, save_libraries library,
                     const QString& format, QString& why)
{
    FIBITMAP* bitmap = image.bitmap;
    if (!bitmap) {
        why = QCoreApplication::translate("ks::image_save", "there is no picture");
        return false;
    }
    // The fpng path applies only to 4-byte pixels and ignores format and target. Each BGRA source
    // row is swapped into an RGBA buffer.
    if (library == save_libraries::Fpng && image.bytes_per_pixel() == 4) {
        const int width = image.width(), height = image.height();
        const size_t bytes = size_t(width) * size_t(height) * 4;
        // The 32 spare bytes cover the rounding up to a 16-byte boundary below. If malloc returns
        // an address ending in 8, 8 bytes are skipped. The original pointer is the one freed.
        void* allocation = bytes ? std::malloc(bytes + 32) : nullptr;
        if (bytes && !allocation)
            throw std::bad_alloc();
        auto* rgba = reinterpret_cast<unsigned char*>((reinterpret_cast<uintptr_t>(allocation) + 15) & ~uintptr_t(15));
        for (int y = 0; y < height; ++y) {
            const unsigned char* in = image.data_row(y);
            unsigned char* out = rgba + size_t(y) * size_t(width) * 4;
            for (int x = 0; x < width; ++x, in += 4, out += 4) {
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
                out[3] = in[3];
            }
        }
        const bool ok = fpng::fpng_encode_image_to_file(file_path.toUtf8().constData(), rgba, uint32_t(width), uint32_t(height), 4, quality < 50 ? 1 : 0);
        std::free(allocation);
        if (!ok)
            why = QCoreApplication::translate("ks::image_save", "the PNG encoder failed");
        return ok;
    }

    // Chosen by the real target's name, not the temporary one; both share the same suffix.
    const FREE_IMAGE_FORMAT fif = choose_format(target, format);
    if (fif < 0) {
        std::cerr << "Can't save " << target.toStdString() << ": no image format known by that name." << std::endl;
        why = QCoreApplication::translate("ks::image_save", "no image format is known by that name");
        return false;
    }
    FIBITMAP* written = bitmap;
    // The ICC profile is copied onto the converted copy so the written file keeps it.
    if (FIBITMAP* copy = writable_copy(bitmap, fif)) {
        written = copy;
        if (const FIICCPROFILE* icc = FreeImage_GetICCProfile(bitmap); icc && icc->data && icc->size > 0)
            FreeImage_CreateICCProfile(written, icc->data, icc->size);
    } else if (written == bitmap && FreeImage_GetImageType(bitmap) == FIT_BITMAP
               && !FreeImage_FIFSupportsExportBPP(fif, int(FreeImage_GetBPP(bitmap)))) {
        why = QCoreApplication::translate("ks::image_save", "the picture could not be converted for this format");
        return false;
    }
    // FreeImage writes bottom-up: flip around the write (the image is unchanged afterwards).
    flip_bitmap_rows(written);
    output_file file(file_path);
    // Opened for reading too, because the handle also gives FreeImage read and seek callbacks.
    bool ok = file.open(QIODevice::ReadWrite | QIODevice::Truncate);
    if (ok) {
        FreeImageIO io{io_read, io_write, io_seek, io_tell};
        // Used only when encoding fails: the last message it holds becomes the reason, if there is
        // one.
        decoder_messages messages;
        const bool encoded = FreeImage_SaveToHandle(fif, written, &io, static_cast<QFile*>(&file), freeimage_save_flags(fif, quality));
        if (!encoded)
            why = messages.last().empty() ? QCoreApplication::translate("ks::image_save", "the encoder failed") : QString::fromStdString(messages.last());
        // finish runs even after a failed encode so that the file is closed; success needs both
        // the encode and the file to succeed.
        ok = finish(file, why) && encoded;
    } else {
        std::cerr << "Can't write " << file_path.toStdString() << ": " << file.errorString().toStdString() << std::endl;
        why = file.errorString();
    }
    // The caller's bitmap is flipped back so it ends up as it was; a converted copy is freed
    // instead.
    if (written == bitmap)
        flip_bitmap_rows(written);
    else
        FreeImage_Unload(written);
    return ok;
}

bool write_qimage(const QImage& image, const QString& file_path, const QString& format, int quality, QString& why)
{
    output_file file(file_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::cerr << "Can't write " << file_path.toStdString() << ": " << file.errorString().toStdString() << std::endl;
        why = file.errorString();
        return false;
    }
    QImageWriter writer(&file, format.toUtf8());
    writer.setQuality(quality);
    const bool ok = writer.write(image);
    if (!ok) {
        std::cerr << "Can't write " << file_path.toStdString() << ": " << writer.errorString().toStdString() << std::endl;
        why = writer.errorString();
    }
    // finish comes first in the expression, so the file is closed even when the writer failed.
    return finish(file, why) && ok;
}

// The plain images as a QImage the way Qt should store them: grey as 8-bit indexed, three
// channels as 24-bit RGB, four as ARGB32.
template <int N>
QImage plain_to_qimage(const image_simple<N, unsigned char>& plain)
{
    // Every layout goes through ARGB32 first. A null image from a failed allocation is returned as
    // it is, and writing it then fails.
    const int w = plain.width(), h = plain.height();
    QImage argb(w, h, QImage::Format_ARGB32);
    if (argb.isNull())
        return argb;
    for (int y = 0; y < h; ++y) {
        const unsigned char* in = plain.data_row(y);
        auto* out = reinterpret_cast<QRgb*>(argb.scanLine(y));
        for (int x = 0; x < w; ++x, in += N) {
            // A grey value is repeated into all three channels at full opacity: 0x80 becomes
            // 0xFF808080.
            if constexpr (N == 1)
                out[x] = 0xFF000000u + in[0] * 0x010101u;
            else if constexpr (N == 3)
                out[x] = qRgb(in[0], in[1], in[2]);
            else
                std::memcpy(&out[x], in, 4);
        }
    }
    if constexpr (N == 1) {
        // A 256-entry grey table in which index i is opaque (i, i, i). Every pixel matches one
        // entry exactly, so the indexed conversion loses nothing.
        QVector<QRgb> table(256);
        for (int i = 0; i < 256; ++i)
            table[i] = 0xFF000000u + unsigned(i) * 0x010101u;
        return argb.convertToFormat(QImage::Format_Indexed8, table, Qt::AutoColor);
    } else if constexpr (N == 3) {
        return argb.convertToFormat(QImage::Format_RGB888, Qt::AutoColor);
    } else {
        // For four channels the bytes were copied unchanged into each QRgb.
        return argb;
    }
}

// Chooses the FreeImage writer at compile time in image_unified::save.
template <class Impl>
constexpr bool is_freeimage = std::is_same<Impl, image_freeimage>::value;

// Hands the caller one sentence naming the file; false for the caller to return.
bool fail(QString* error, const QString& target, const QString& why)
{
    // Only the file name is used, for example "photo.jpg could not be saved (No space left on
    // device)". A null error pointer just yields false.
    if (error)
        *error = QCoreApplication::translate("ks::image_save", "%1 could not be saved (%2)").arg(QFileInfo(target).fileName(), why);
    return false;
}

} // namespace

void set_save_write_limit_for_testing(int64_t bytes)
{
    // Applies to every later save on every thread; any negative value lifts the limit.
    write_limit = bytes;
}

save_timings last_save_timings()
{
    // A copy of the calling thread's figures from its latest unified save.
    return last_timings;
}

// JPEG quality -1 means 100, and other values are clamped to 0–100; 85 gives JPEG_SUBSAMPLING_422
// | 85. For PNG, -1 counts as 11, which gives 1. Values 0–9 mean no compression, and 10–99 give
// quality / 10, so 75 gives 7; anything above 99 is treated as 99. TIFF always uses LZW, and other
// formats get 0.
int freeimage_save_flags(int format, int quality)
{
    switch (format) {
    case FIF_JPEG: {
        const int q = quality == -1 ? 100 : std::clamp(quality, 0, 100);
        return JPEG_SUBSAMPLING_422 | q;
    }
    case FIF_TIFF:
        return TIFF_LZW;
    case FIF_PNG: {
        const int q = std::clamp(quality == -1 ? 11 : quality, 0, 99);
        return q < 10 ? PNG_Z_NO_COMPRESSION : q / 10;
    }
    default:
        return 0;
    }
}

// Pixels only, with no tags: temporary file, write, then replace. A failed write removes the
// temporary file here, while replace_target cleans up after itself.
bool image_freeimage::save(const QString& path, int quality, save_libraries library, const QString& format, QString* error) const
{
    QString why;
    const QString temporary = temporary_beside(path, why);
    if (temporary.isEmpty())
        return fail(error, path, why);
    if (!write_freeimage(*this, temporary, path, quality, library, format, why)) {
        QFile::remove(temporary);
        return fail(error, path, why);
    }
    if (!replace_target(temporary, path, why))
        return fail(error, path, why);
    if (error)
        error->clear();
    return true;
}

// The two int arguments are unused; this overload only reorders its arguments for the one above.
bool image_freeimage::save(const QString& path, const QString& format, int quality, save_libraries library, int, int, QString* error) const
{
    return save(path, quality, library, format, error);
}

template <class Impl>
bool image_unified<Impl>::save(const QString& path, const QString& format, int quality, save_libraries library, bool copy_tags, bool reset_orientation, bool skip_tags,
                               QString* error) const
{
    const int w = width(), h = height();
    // Refused only when both dimensions are zero or less.
    if (w <= 0 && h <= 0)
        return fail(error, path, QCoreApplication::translate("ks::image_save", "there is no picture"));
    const auto start = std::chrono::steady_clock::now();
    // Reset first so an earlier save's figures never survive; tags stays at its reset value when
    // tags are skipped.
    last_timings = save_timings();
    QString why;
    const QString temporary = temporary_beside(path, why);
    if (temporary.isEmpty())
        return fail(error, path, why);

    bool written = false;
    if constexpr (is_freeimage<Impl>)
        written = write_freeimage(impl, temporary, path, quality, library, format, why);
    else if constexpr (std::is_same<Impl, image_crossbreed>::value)
        written = write_qimage(static_cast<const QImage&>(impl), temporary, format, quality, why);
    else
        written = write_qimage(plain_to_qimage(impl), temporary, format, quality, why);
    if (!written) {
        QFile::remove(temporary);
        return fail(error, path, why);
    }

    if (!skip_tags) {
        // The image's own tags are used only when copy_tags is set. Width and height are always
        // written from the current pixels. Orientation is reset through the "Orientation#" form,
        // which ExifTool reads as a number, not as printed text.
        exif_tag_map out = copy_tags ? tags : exif_tag_map();
        if (reset_orientation) {
            out.erase(QStringLiteral("Orientation"));
            out[QStringLiteral("Orientation#")] = QStringLiteral("1");
        }
        out[QStringLiteral("ExifImageWidth")] = QString::number(w);
        out[QStringLiteral("ExifImageHeight")] = QString::number(h);
        out = exiftool::remove_nonwriteable_tags(out, false);
        // A tag failure leaves the pixels written; ExifTool reports it.
        const auto tags_start = std::chrono::steady_clock::now();
        // Tags go into the temporary file, so the target is still untouched if ExifTool fails; the
        // result is not checked.
        exiftool::write_tags(temporary, out);
        last_timings.tags = seconds_since(tags_start);
    }
    // Only the temporary file was touched so far; a file "<name>_original" beside the target
    // belongs to the user and stays.
    const bool replaced = replace_target(temporary, path, why);
    // The total covers the pixels, the tags and the rename.
    last_timings.total = seconds_since(start);
    if (!replaced)
        return fail(error, path, why);
    if (error)
        error->clear();
    return true;
}

// The template is defined only in this file, so each image type saved elsewhere needs its own
// instantiation here.
template bool image_unified<image_simple<1, unsigned char>>::save(const QString&, const QString&, int, save_libraries, bool, bool, bool, QString*) const;
template bool image_unified<image_simple<3, unsigned char>>::save(const QString&, const QString&, int, save_libraries, bool, bool, bool, QString*) const;
template bool image_unified<image_simple<4, unsigned char>>::save(const QString&, const QString&, int, save_libraries, bool, bool, bool, QString*) const;
template bool image_unified<image_freeimage>::save(const QString&, const QString&, int, save_libraries, bool, bool, bool, QString*) const;
template bool image_unified<image_crossbreed>::save(const QString&, const QString&, int, save_libraries, bool, bool, bool, QString*) const;

} // namespace ks

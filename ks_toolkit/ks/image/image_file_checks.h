#pragma once
#include <QByteArray>

#include <cstdint>
#include <string>
#include <vector>

namespace ks {

// What a look at a file's structure finds before any decoder touches it. The decoders behind
// FreeImage trust their headers: a cut strip is read as garbage, a huge size is allocated, a
// broken OpenEXR header can keep its reader busy for minutes. These checks are cheap walks
// over the headers only.
struct file_structure {
    enum problem_kind { fine, damaged, signed_rgb16, too_large };
    problem_kind problem = fine;
    std::string detail; // for damaged: what is wrong, in a decoder's plain words
    uint64_t width = 0, height = 0; // for too_large: the size the header claims
};

// `format` is FreeImage's format number of the bytes.
file_structure check_file_structure(int format, const QByteArray& bytes);

// The file as a decoder should see it: pieces of the original bytes, with parts left out or
// replaced, so nothing is copied. FreeImage's own metadata readers (EXIF and IPTC) crash on
// malformed blocks, and every tag comes from ExifTool reading the file itself, so their input
// is taken away: JPEG without APP1 (EXIF, XMP) and APP13 (IPTC) segments, PNG without eXIf
// chunks, WebP without EXIF and XMP chunks, TIFF with its EXIF, GPS and IPTC entries renamed to
// tags nobody reads, PSD with its EXIF and IPTC resources renamed likewise.
class decoder_view {
public:
    decoder_view(int format, const QByteArray& bytes);

    uint64_t size() const { return total; }
    // Copies up to `count` bytes from `position` into `out`; returns the bytes copied.
    uint64_t read(uint64_t position, void* out, uint64_t count) const;
    bool changed() const { return pieces.size() != 1 || !replacements.isEmpty(); }

private:
    struct piece {
        uint64_t source_offset; // into the original bytes, or into `replacements` when owned
        uint64_t size;
        bool owned;
    };
    void add(uint64_t offset, uint64_t size);
    void add_owned(const QByteArray& bytes);

    QByteArray source;
    QByteArray replacements;
    std::vector<piece> pieces;
    std::vector<uint64_t> starts;
    uint64_t total = 0;
};

} // namespace ks

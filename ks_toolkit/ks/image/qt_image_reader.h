#pragma once
#include <QImage>
#include <QSize>

#include <functional>

class QString;

namespace ks {

// What a caller needs of a picture, given the size its file's header states: the smallest size
// it will use. An empty function, or an invalid size, asks for the whole picture. It is asked
// once, when the header has passed its checks, so a caller learns the stated size from it.
using needed_size = std::function<QSize(const QSize& stated)>;

// The size at which a JPEG of `stated` size is decoded when `needed` will do: the smallest of
// 1/8, 1/4 and 1/2 (rounded down) that is still at least `needed` both ways, else `stated`.
QSize jpeg_reduced_size(const QSize& stated, const QSize& needed);

// Decodes a file through Qt's readers as QImage(path) does: the pixels as the file stores them,
// in the reader's format, not turned by the EXIF orientation. The header is read first, and a
// file whose working copy would pass max_working_image_bytes, or whose header does not state
// its size, is not decoded: the result is a null image and `reason` (when given) says why.
// With `needed`, a JPEG is decoded inside its decoder at jpeg_reduced_size.
QImage read_qimage(const QString& path, const needed_size& needed = {}, QString* reason = nullptr);

} // namespace ks

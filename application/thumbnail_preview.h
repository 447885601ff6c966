#pragma once
#include <QImage>
#include <QSize>

class QString;

// The size of a tile's preview: 224 wide for pictures wider than 1.4 : 1, else 160 high
// (twice a tile's picture area each way). Never below 1 x 1; both sides must be positive.
QSize preview_size(int width, int height);

// The preview of a file, made on the strip's worker thread: decoded (a JPEG at a reduced size
// inside its decoder) and scaled to preview_size, or the no-preview picture when the file cannot
// be decoded, its header states a picture too large for loading, memory runs out or anything
// throws. Touches no widget and shows no message.
QImage make_preview(const QString& path) noexcept;

// ":/images/no_preview.png", decoded once.
const QImage& no_preview_image();

#pragma once
#include "ks/image/image_unified.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstring>
#include <mutex>

// Small helpers of the edge finder tests: Qt message capture and byte access to the four
// image types the edge finder works on.
namespace edge_test {

// Collects the Qt messages written while it lives.
class message_capture {
public:
    message_capture() { previous = qInstallMessageHandler(&message_capture::handler); instance() = this; }
    ~message_capture()
    {
        qInstallMessageHandler(previous);
        instance() = nullptr;
    }
    QStringList lines() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return collected;
    }

private:
    static message_capture*& instance()
    {
        static message_capture* current = nullptr;
        return current;
    }
    static void handler(QtMsgType, const QMessageLogContext&, const QString& text)
    {
        if (message_capture* self = instance()) {
            std::lock_guard<std::mutex> lock(self->mutex);
            self->collected << text;
        }
    }
    QtMessageHandler previous = nullptr;
    mutable std::mutex mutex;
    QStringList collected;
};

using grey = ks::image_simple<1, unsigned char>;
using plain4 = ks::image_simple<4, unsigned char>;

template <class Impl>
constexpr int bytes_of = std::is_same<Impl, grey>::value ? 1 : 4;

template <class Impl>
unsigned char* at(const ks::image_unified<Impl>& image, int x, int y)
{
    return reinterpret_cast<unsigned char*>(image.impl.data_row(y)) + x * bytes_of<Impl>;
}

// An image of the size with every pixel black (blue, green, red 0) and the given alpha.
template <class Impl>
ks::image_unified<Impl> black_image(int w, int h, unsigned char alpha = 255)
{
    ks::image_unified<Impl> image(w, h, false);
    if constexpr (std::is_same<Impl, ks::image_crossbreed>::value)
        image.impl.detach_pixels();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = at(image, x, y);
            std::memset(p, 0, bytes_of<Impl>);
            if (bytes_of<Impl> == 4)
                p[3] = alpha;
        }
    return image;
}

// Sets blue, green and red (or the grey byte) of a pixel.
template <class Impl>
void set_grey(ks::image_unified<Impl>& image, int x, int y, unsigned char value)
{
    unsigned char* p = at(image, x, y);
    for (int c = 0; c < std::min(3, bytes_of<Impl>); ++c)
        p[c] = value;
}

} // namespace edge_test

#include "bench_support.h"

#include "ks/image/image_unified.h"

#include <FreeImage.h>

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>

#include <cmath>

// Loading and saving of a 24-megapixel image, each as a ratio to Qt's own reader or writer on
// the same file. Loading is measured as decoding (decode_only: no ExifTool round trip, which
// costs the same whatever the decoder); saving skips the tags for the same reason.
namespace {

constexpr int width = 6000;
constexpr int height = 4000;

const QString& folder()
{
    static QTemporaryDir dir;
    return *new QString(dir.path());
}

// A photograph-like 8-bit picture: smooth gradients with some grain, so encoders work as on
// real scans.
const QImage& picture()
{
    static const QImage image = [] {
        QImage q(width, height, QImage::Format_ARGB32);
        uint32_t noise = 12345;
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<QRgb*>(q.scanLine(y));
            for (int x = 0; x < width; ++x) {
                noise = noise * 1103515245u + 12345u;
                const int grain = int((noise >> 16) & 7) - 4;
                const int r = std::clamp(int(255.0 * x / width) + grain, 0, 255);
                const int g = std::clamp(int(127.5 + 127.5 * std::sin(y / 300.0)) + grain, 0, 255);
                const int b = std::clamp(int(255.0 * (x + y) / (width + height)) + grain, 0, 255);
                row[x] = qRgb(r, g, b);
            }
        }
        return q;
    }();
    return image;
}

const QString& jpeg_file()
{
    static const QString path = [] {
        const QString p = folder() + "/bench.jpg";
        picture().save(p, "JPEG", 90);
        return p;
    }();
    return path;
}

const QString& tiff16_file()
{
    static const QString path = [] {
        const QString p = folder() + "/bench16.tif";
        ks::image_freeimage::init();
        FIBITMAP* b = FreeImage_AllocateT(FIT_RGB16, width, height);
        for (int y = 0; y < height; ++y) {
            auto* out = reinterpret_cast<FIRGB16*>(FreeImage_GetScanLine(b, height - 1 - y));
            const auto* in = reinterpret_cast<const QRgb*>(picture().constScanLine(y));
            for (int x = 0; x < width; ++x)
                out[x] = FIRGB16{uint16_t(qRed(in[x]) * 257), uint16_t(qGreen(in[x]) * 257), uint16_t(qBlue(in[x]) * 257)};
        }
        FreeImage_Save(FIF_TIFF, b, p.toUtf8().constData(), TIFF_NONE);
        FreeImage_Unload(b);
        return p;
    }();
    return path;
}

void load_ratio(benchmark::State& state, const QString& path)
{
    const double reference = bench_support::median_seconds([&] {
        QImageReader reader(path);
        QImage q = reader.read();
        benchmark::DoNotOptimize(q.constBits());
    }, 3);
    if (QImageReader(path).read().isNull()) {
        state.SkipWithError("Qt cannot read the reference file (qt5-image-formats-plugins missing?)");
        return;
    }
    bench_support::run_with_ratio(state, [&] {
        ks::image_unified<ks::image_freeimage> image;
        image.load(path, true, false, false);
        benchmark::DoNotOptimize(image.impl.data());
    }, "ratio_to_QImageReader", reference);
}

void BM_load_jpeg_24mp(benchmark::State& state) { load_ratio(state, jpeg_file()); }
void BM_load_tiff16_24mp(benchmark::State& state) { load_ratio(state, tiff16_file()); }

// Both writers get the settings the program uses: PNG at the default level, JPEG at quality 95
// (the stored JPEG quality), TIFF with LZW compression (Qt's writer: compression 1).
void save_ratio(benchmark::State& state, const char* suffix, int quality)
{
    const QString ours = folder() + "/ours." + suffix;
    const QString qt = folder() + "/qt." + suffix;
    static const ks::image_unified<ks::image_freeimage> image(picture());
    const double reference = bench_support::median_seconds([&] {
        QImageWriter writer(qt);
        writer.setQuality(quality);
        if (QByteArray(suffix) == "tif")
            writer.setCompression(1);
        writer.write(picture());
    }, 3);
    bench_support::run_with_ratio(state, [&] {
        image.save(ours, "", quality, ks::save_libraries::FreeImage, false, false, true);
    }, "ratio_to_QImage_save", reference);
}

void BM_save_png_24mp(benchmark::State& state) { save_ratio(state, "png", -1); }
void BM_save_jpeg_24mp(benchmark::State& state) { save_ratio(state, "jpg", 95); }
void BM_save_tiff_24mp(benchmark::State& state) { save_ratio(state, "tif", -1); }

} // namespace

BENCHMARK(BM_load_jpeg_24mp)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_load_tiff16_24mp)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_save_png_24mp)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_save_jpeg_24mp)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_save_tiff_24mp)->Unit(benchmark::kMillisecond)->Iterations(2);

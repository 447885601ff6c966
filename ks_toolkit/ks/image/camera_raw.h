#pragma once
#include <QByteArray>

#include <cstdint>
#include <memory>
#include <vector>

namespace ks {

// A camera-raw file developed by LibRaw as FreeImage's raw loader would: 16 bits per channel,
// linear, camera white balance, AHD demosaicing, plus full FBDD noise reduction (fbdd_noiserd 2)
// and wavelet denoising at threshold 150. LibRaw turns the picture by the file's orientation.
class camera_raw {
public:
    // Opens the file held in memory (kept by the caller while this object lives); false when
    // LibRaw does not know it.
    bool open(const QByteArray& bytes);
    // Size of the developed picture, before the orientation turn.
    int width() const;
    int height() const;
    // Develops the picture: rows top first, red, green, blue words. False on failure.
    bool develop(std::vector<uint16_t>& rgb, int& width, int& height, QByteArray& icc_profile);

    camera_raw();
    ~camera_raw();

private:
    struct state;
    std::unique_ptr<state> d;
};

} // namespace ks

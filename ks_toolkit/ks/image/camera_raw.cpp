// LibRaw lives in a file of its own: its type names collide with FreeImage's.
#include "ks/image/camera_raw.h"

#include "ks/image/decoder_messages.h"

#include <libraw/libraw.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace ks {

namespace {

// LibRaw reads on over a cut or corrupt file and only reports it here.
void data_error(void*, const char*, const int offset)
{
    // A negative offset marks an early end of file; otherwise the hex offset of the bad data is
    // reported, on stderr and to decoder_messages.
    char text[64];
    if (offset < 0)
        std::snprintf(text, sizeof text, "Unexpected end of file");
    else
        std::snprintf(text, sizeof text, "Corrupt data near 0x%x", unsigned(offset));
    std::fprintf(stderr, "LibRaw: %s\n", text);
    decoder_messages::record(text);
}

} // namespace

// opened gates width, height and develop, which return 0 or false until a buffer opened.
struct camera_raw::state {
    LibRaw raw;
    bool opened = false;
};

camera_raw::camera_raw() : d(std::make_unique<state>()) {}
camera_raw::~camera_raw() = default;

bool camera_raw::open(const QByteArray& bytes)
{
    // The parameters are set on every open, before open_buffer reads the file.
    libraw_output_params_t& p = d->raw.imgdata.params;
    p.shot_select = 0;
    p.use_camera_wb = 1;
    p.use_camera_matrix = 1;
    p.half_size = 0;
    p.output_bps = 16;
    // Both gamma terms at 1 give linear output.
    p.gamm[0] = 1; // linear
    p.gamm[1] = 1;
    p.no_auto_bright = 1;
    p.use_auto_wb = 1;
    p.user_qual = 3; // AHD
    p.fbdd_noiserd = 2;
    p.threshold = 150;
    // Installed before open_buffer so that errors while reading are reported too.
    d->raw.set_dataerror_handler(data_error, nullptr);
    d->opened = d->raw.open_buffer(const_cast<char*>(bytes.constData()), size_t(bytes.size())) == LIBRAW_SUCCESS;
    return d->opened;
}

int camera_raw::width() const { return d->opened ? d->raw.imgdata.sizes.width : 0; }
int camera_raw::height() const { return d->opened ? d->raw.imgdata.sizes.height : 0; }

bool camera_raw::develop(std::vector<uint16_t>& rgb, int& width, int& height, QByteArray& icc_profile)
{
    if (!d->opened)
        return false;
    const int unpacked = d->raw.unpack();
    // Processing runs only after a successful unpack; otherwise unpack's own error code is
    // recorded.
    const int processed = unpacked == LIBRAW_SUCCESS ? d->raw.dcraw_process() : unpacked;
    if (processed != LIBRAW_SUCCESS) {
        decoder_messages::record(libraw_strerror(processed));
        return false;
    }
    int error = 0;
    libraw_processed_image_t* image = d->raw.dcraw_make_mem_image(&error);
    if (!image)
        return false;
    // Only three-channel 16-bit bitmaps are accepted; anything else returns false, yet the image
    // is still freed below.
    const bool ok = image->type == LIBRAW_IMAGE_BITMAP && image->colors == 3 && image->bits == 16;
    if (ok) {
        width = image->width;
        height = image->height;
        rgb.resize(size_t(width) * size_t(height) * 3);
        std::memcpy(rgb.data(), image->data, rgb.size() * sizeof(uint16_t));
        const libraw_colordata_t& colour = d->raw.imgdata.color;
        // An empty array when LibRaw offers no embedded profile.
        icc_profile = colour.profile && colour.profile_length > 0
            ? QByteArray(static_cast<const char*>(colour.profile), int(colour.profile_length)) : QByteArray();
    }
    // Freed on both the accepted and the rejected path.
    LibRaw::dcraw_clear_mem(image);
    return ok;
}

} // namespace ks

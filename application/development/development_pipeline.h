#pragma once
#include "development/development_kernel.h"
#include "development/development_state.h"
#include "development/pixel_statistics.h"

#include "ks/image/image_unified.h"
#include "ks/image/unified_pixel_iterator.h"

#include <QPointF>
#include <QRect>
#include <QString>

#include <memory>

class QImage;
class QSettings;

// The development pipeline: turns the loaded negative into the displayed positive, measures
// the input and output histograms, sets the automatic points and develops at full resolution
// for saving. The main window holds one, copies its controls into the state and forwards to it.
class development_pipeline : public development_state {
public:
    using working_image = ks::image_unified<ks::image_crossbreed>;
    using loaded_image = ks::image_unified<ks::image_freeimage>;
    using pixel_iterator = ks::unified_pixel_iterator<ks::image_crossbreed>;

    development_pipeline();
    ~development_pipeline();

    // One band of a development: the pixels begin ... end - 1 of the target image, read
    // through the source mapping from source (an empty view: the working image).
    void calculate_image(pixel_iterator begin, pixel_iterator end, uint64_t band, bool final_output, bool develop,
                         ks::image_access_argb32 source);

    // Turns rect of source (an empty view: the working image) into a black-and-white edge mask
    // in destination: for each row of rect and each column strictly between its left and right
    // edge, opaque white where the pixel's grey stands out from its left and right neighbours
    // (16 a - 8 (a left + a right) >= 65, a = (blue + green + red) / 3), opaque black elsewhere.
    // A rect narrower than 5 pixels or upside down changes nothing; one that does not lie
    // inside both views is thrown out as an assertion. Both views may be the same.
    void calculate_edge_image(const QRect& rect, ks::image_access_argb32 source, ks::image_access_argb32 destination) const;

    // Develops the whole target through the band runner, the kernel prepared once for all bands.
    void develop_image(working_image& target, bool final_output, bool develop,
                       ks::image_access_argb32 source = ks::image_access_argb32());

    // Develops a LUT lattice (32-bit ARGB) in place, one to one, with the full correction.
    void develop_lattice(QImage& lattice);

    void calculate_gray_adjust();
    void calculate_input_histogram();
    void calculate_output_histogram();

    // What the display needs to know of the view: its size in device-independent pixels,
    // the scene positions of its top-left and bottom-right corners and its horizontal scale.
    struct view_geometry {
        int width = 0;
        int height = 0;
        QPointF top_left;
        QPointF bottom_right;
        double m11 = 1.0;
    };

    // Rotates and crops the loaded image into the working image when the angle or the crop
    // changed, measures, develops the visible part into display (twice the view's size) and
    // measures the result. Returns whether the working image was rebuilt, so the caller can
    // hand it to the view again.
    bool update_image(const loaded_image& loaded, const view_geometry& view, working_image& display);

    // Develops the working image at full resolution and saves it to path with the loaded
    // image's colour profile and metadata. False with a reason when nothing was written.
    bool save_image(const loaded_image& loaded, const QString& path, int quality, QString* error);

    // The quality the save passes: "settings_jpeg_quality" (95) for .jpg and .jpeg, else -1.
    static int save_quality(const QString& path, QSettings& settings);

    working_image image_rotated_cropped;
    bool constructing = false;

private:
    development_source source_view(const ks::image_access_argb32& source) const;
    void map_reduced(working_image& reduced);
    void develop_reduced(working_image& reduced, bool develop);
    // Gives a target about to be written whole pixels of its own; false when it is empty.
    bool own_pixels(working_image& target);
    // Runs the prepared kernel over the whole target (an empty source: the working image).
    void run_kernel(working_image& target, ks::image_access_argb32 source = ks::image_access_argb32());
    void count(const working_image& image);

    development_kernel kernel;
    pixel_statistics statistics;
    working_image reduced_input;
    working_image reduced_output;
    // The working image's pixels that both reduced copies read, gathered once per measurement
    // (they lie scattered over the whole working image); valid from the input histogram to
    // the output histogram of one update.
    working_image reduced_source;
    bool reduced_source_valid = false;
};

namespace development_images {
// Pixel bytes of a 32-bit image (width x height x 4) and its first pixel.
uint64_t byte_size(const ks::image_unified<ks::image_crossbreed>& image);
const uint32_t* pixels_of(const ks::image_unified<ks::image_crossbreed>& image);
} // namespace development_images

// A width x height copy of source from (left, top); pixels outside the source take fill. A
// width or height of 0 or less stands for the source's.
ks::image_unified<ks::image_crossbreed> crop_copy(const ks::image_unified<ks::image_crossbreed>& source, int left,
                                                  int top, int width, int height, ks::pixel_argb fill);

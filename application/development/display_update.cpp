/*
 * Refreshes the on-screen development. It rebuilds the rotated, cropped working image only when
 * the angle or crop differs from the cached pair, measures the input, sizes the display buffer to
 * twice the view and sets the kernel's source mapping from the view geometry. It then develops
 * into the display and measures the output. The two measurements must enclose the development
 * within one update, since the gathered reduced source stays valid only from the input histogram
 * to the output histogram.
 */
#include "development/development_pipeline.h"
#include "development/working_image_pass.h"

#include "ks/foundation/scope_timer.h"

#include <algorithm>
#include <iostream>

using development_images::byte_size;

namespace {

std::ostream& operator<<(std::ostream& out, const QRect& r)
{
    return out << r.left() << ":" << r.top() << " " << r.width() << "x" << r.height();
}

std::ostream& operator<<(std::ostream& out, const QRectF& r)
{
    return out << r.left() << ":" << r.top() << " " << r.width() << "x" << r.height();
}

} // namespace

bool development_pipeline::update_image(const loaded_image& loaded, const view_geometry& view, working_image& display)
{
    // While constructing, nothing is computed and the display is left as it is.
    if (constructing)
        return false;
    ks::scope_timer timer("update_image");
    const float angle = float(spin_rotation);
    const int W = loaded.width(), H = loaded.height();
    // A crop of zero width and zero height, the null rect included, stands for the whole loaded
    // image.
    if (crop_rect.right() == crop_rect.left() - 1 && crop_rect.bottom() == crop_rect.top() - 1)
        crop_rect = QRect(0, 0, W, H);
    // Crop mode shows the whole image uncropped, while the stored crop is kept.
    const QRect effective = button_crop_mode ? QRect(0, 0, W, H) : crop_rect;

    bool rebuilt = false;
    // The cache starts at angle -1 with a null crop; an unchanged angle and crop skip the
    // rotation.
    if (!(angle == cached_angle) || effective != cached_crop) {
        // Turned, cut and reduced in one pass, without a full-size copy between the steps.
        rotate_crop_reduce(loaded, angle, effective, image_rotated_cropped);
        cached_angle = angle;
        timer.lap("rotate", byte_size(image_rotated_cropped));
        cached_crop = effective;
        timer.lap("crop", byte_size(image_rotated_cropped));
        rebuilt = true;
    }
    std::cout << "2712: " << 2712 << " image_rotated_cropped.size(): " << image_rotated_cropped.width() << "x"
              << image_rotated_cropped.height() << " " << std::endl;

    calculate_input_histogram();
    timer.lap("calculate_input_histogram");

    const int dw = 2 * std::max(view.width, 0), dh = 2 * std::max(view.height, 0);
    if (display.width() != dw || display.height() != dh) {
        // The byte count 16 * (dw / 2) * (dh / 2) equals 4 * dw * dh: an 800 x 600 view gives a
        // 1600 x 1200 buffer of 7,680,000 bytes.
        ks::scope_timer allocation("widget_image_area->image_displayed", true, 16ull * uint64_t(dw / 2) * uint64_t(dh / 2));
        display = working_image(dw, dh, false);
        std::cout << "image_rotated_cropped.rect(): " << QRect(0, 0, image_rotated_cropped.width(), image_rotated_cropped.height())
                  << " " << std::endl;
    }
    if (!display.empty())
        display.impl.setDevicePixelRatio(2.0);

    const QRectF visible(view.top_left, QSizeF(view.bottom_right.x() - view.top_left.x(),
                                               view.bottom_right.y() - view.top_left.y()));
    const QRect image_rect(0, 0, image_rotated_cropped.width(), image_rotated_cropped.height());
    image_calc_visible_image_rect = image_rect & visible.toAlignedRect();
    // One display pixel covers 0.5 / m11 scene pixels: at m11 = 1, z is 0.5, matching the doubled
    // buffer; at m11 = 0.25, z is 2.
    image_calc_z = float(1.0 / view.m11 * 0.5);
    std::cout << "image_calc_z: " << image_calc_z << " image_rect: " << image_rect << " visible_area: " << visible
              << " image_calc_visible_image_rect: " << image_calc_visible_image_rect << " " << std::endl;
    image_calc_offset = {float(view.top_left.x()), float(view.top_left.y())};
    timer.lap("A");

    develop_image(display, false, true);
    timer.lap("image_displayed", byte_size(display));

    calculate_output_histogram();
    timer.lap("calculate_output_histogram");
    return rebuilt;
}


#include "ks/geometry/straightening_angle.h"

#include <algorithm>
#include <cmath>

namespace ks {

float median_average(std::vector<float> values)
{
    std::sort(values.begin(), values.end());
    const size_t q = values.size() / 4;
    if (q == 0)
        return 0.0f;
    float sum = 0.0f;
    for (size_t i = q; i < 3 * q; ++i)
        sum += values[i];
    return sum / float(2 * q);
}

namespace geometry {
namespace {

inline bool bright(const uint8_t* p, int bytes_per_pixel)
{
    int value = bytes_per_pixel == 1 ? p[0] : (p[0] + p[1] + p[2]) / 3;
    return value > 128;
}

} // namespace

float straightening_angle(const raster& image, QRect area)
{
    if (image.empty())
        return 0.0f;
    const int w = image.width, h = image.height;
    if (area.isNull())
        area = QRect(QPoint(0, 0), QPoint(w - 1, h - 1));
    const int left = std::clamp(area.left(), 0, w - 1);
    const int right = std::clamp(area.right(), 0, w - 1);
    const int top = std::clamp(area.top(), 0, h - 1);
    const int bottom = std::clamp(area.bottom(), 0, h - 1);

    // One row in 15; the first row and the last two of the rectangle are never sampled, and
    // the rightmost column is not examined.
    std::vector<int> rows, centres;
    for (int y = top + 1; y < bottom - 1; y += 15) {
        int first = -1, last = -1;
        for (int x = left; x < right; ++x)
            if (bright(image.at(x, y), image.bytes_per_pixel)) {
                first = x;
                break;
            }
        if (first < 0)
            continue;
        for (int x = right - 1; x >= left; --x)
            if (bright(image.at(x, y), image.bytes_per_pixel)) {
                last = x;
                break;
            }
        rows.push_back(y);
        centres.push_back((first + last) / 2);
    }
    if (rows.size() < 2)
        return 0.0f;
    std::vector<float> slopes;
    for (size_t i = 1; i < rows.size(); ++i)
        slopes.push_back(float(centres[i] - centres[i - 1]) / float(rows[i] - rows[i - 1]));
    if (slopes.size() / 4 == 0)
        return 0.0f;
    const float mean = median_average(slopes);
    return float(double(std::atan(mean)) / 3.141592653589793 * 180.0);
}

} // namespace geometry
} // namespace ks

// The member of the image facade, for the five image types.
#include "ks/geometry/image_rows.h"

namespace ks {

template <class Impl>
float image_unified<Impl>::correct_rotation(const QRect& area) const
{
    image_unified<Impl> converted;
    const image_unified<Impl>& source = geometry::four_byte_source(*this, converted, "correct_rotation");
    return geometry::straightening_angle(geometry::rows_of(source), area);
}

template float image_unified<image_simple<1, unsigned char>>::correct_rotation(const QRect&) const;
template float image_unified<image_simple<3, unsigned char>>::correct_rotation(const QRect&) const;
template float image_unified<image_simple<4, unsigned char>>::correct_rotation(const QRect&) const;
template float image_unified<image_freeimage>::correct_rotation(const QRect&) const;
template float image_unified<image_crossbreed>::correct_rotation(const QRect&) const;

} // namespace ks

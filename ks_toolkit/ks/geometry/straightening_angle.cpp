#include "ks/geometry/straightening_angle.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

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

// The thresholds below were measured on edge images that the edge finder made from synthetic
// film scans (dark border, holder, orange base, sprocket strip; 600 to 6000 pixels wide, tilts
// of -5 to +5 degrees) and from pictures without straight edges (noise of every strength,
// uniform and graded greys, scattered discs, soft clouds).

// Fewer rows than this carry no line.
constexpr int minimum_rows = 5;
// An end agrees with a line when it lies within this many pixels of it. Ends are whole pixels,
// so a clean edge at any slope scatters by up to half a pixel; the rest allows for grain.
constexpr double tolerance = 1.0;
// A line holds at least this many ends and this share of the kept rows. Curved and scattered
// structure lines up by chance in 3 or 4 ends; a frame's border runs through most rows.
constexpr int line_minimum = 5;
constexpr double line_share = 0.15;
// Ends this close to the rectangle's sides mark where the picture stops, not an edge: in fine
// noise nearly every row has a bright pixel within a few pixels of both sides (measured: up
// to 4 pixels in from the left, 7 from the right, in 82 to 100 % of the rows).
constexpr int border_pixels = 3;
constexpr double border_share = 0.02;
// Share of all ends (two per kept row) that must lie on the lines. Measured: film scans 0.53 and
// more (a sprocket strip leaves a third of the rows to the holes), pictures without straight
// edges at most 0.19.
constexpr double minimum_agreeing_share = 0.35;
// The lines must pin the angle down to this standard error in degrees (measured: film scans
// of 900 x 600 at most 0.033, of 3000 x 2000 at most 0.005; a short segment of five ragged
// rows 0.4).
constexpr double largest_uncertainty = 0.1;
// An angle within this many standard errors of 0 is no tilt: a straight scan whose ends jitter
// by a pixel here and there stays untouched instead of being turned by a hundredth of a degree.
constexpr double insignificant = 2.0;
// Auto-align straightens; a lean beyond 45 degrees turns the horizontal borders into the
// vertical ones.
constexpr double largest_slope = 1.0;

struct end_point {
    double y, x;
};

using line = std::vector<int>; // indices of the member ends

inline bool bright(const uint8_t* p, int bytes_per_pixel)
{
    int value = bytes_per_pixel == 1 ? p[0] : (p[0] + p[1] + p[2]) / 3;
    return value > 128;
}

// Eight bytes at a time: pixels whose grey bytes all lie below 128 average 127 at most and
// cannot be bright, so a word without any such high bit is skipped whole. Edge images are
// mostly black, and each sampled row is walked in from both sides.
inline uint64_t high_bits(int bytes_per_pixel)
{
    return bytes_per_pixel == 1 ? 0x8080808080808080ull : 0x0080808000808080ull;
}

inline uint64_t word_at(const uint8_t* p)
{
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

// The leftmost bright pixel among columns from .. to - 1 of the row, or -1.
int first_bright(const uint8_t* row, int from, int to, int bytes_per_pixel)
{
    int x = from;
    if (bytes_per_pixel != 3) {
        const int step = 8 / bytes_per_pixel;
        const uint64_t mask = high_bits(bytes_per_pixel);
        while (x + step <= to && (word_at(row + int64_t(x) * bytes_per_pixel) & mask) == 0)
            x += step;
    }
    for (; x < to; ++x)
        if (bright(row + int64_t(x) * bytes_per_pixel, bytes_per_pixel))
            return x;
    return -1;
}

// The rightmost bright pixel among columns from .. to - 1 of the row, or -1.
int last_bright(const uint8_t* row, int from, int to, int bytes_per_pixel)
{
    int x = to - 1;
    if (bytes_per_pixel != 3) {
        const int step = 8 / bytes_per_pixel;
        const uint64_t mask = high_bits(bytes_per_pixel);
        while (x - step + 1 >= from && (word_at(row + int64_t(x - step + 1) * bytes_per_pixel) & mask) == 0)
            x -= step;
    }
    for (; x >= from; --x)
        if (bright(row + int64_t(x) * bytes_per_pixel, bytes_per_pixel))
            return x;
    return -1;
}

// A first slope that parallel lines and outliers cannot pull away: the densest window of the
// slopes between pairs of ends of one side at least a quarter of the sampled height apart.
// Pairs on one straight edge fall within the window; pairs across two edges or with an outlier
// spread out.
bool first_slope(const std::vector<end_point> (&sides)[2], double height, double& slope)
{
    const double distance = std::max(15.0, height / 4.0);
    const double bin = 2.0 * tolerance / distance;
    const int bins = int(std::ceil(2.0 * largest_slope / bin)) + 1;
    auto bin_of = [&](double s) { return int((s + largest_slope) / bin); };
    auto for_each_pair = [&](auto&& use) {
        for (const std::vector<end_point>& side : sides) {
            size_t j = 0;
            for (size_t i = 0; i < side.size(); ++i) {
                j = std::max(j, i + 1);
                while (j < side.size() && side[j].y - side[i].y < distance)
                    ++j;
                for (size_t k = j; k < side.size(); ++k) {
                    const double s = (side[k].x - side[i].x) / (side[k].y - side[i].y);
                    if (std::abs(s) <= largest_slope)
                        use(s);
                }
            }
        }
    };
    std::vector<int> histogram(size_t(bins) + 1, 0);
    for_each_pair([&](double s) { ++histogram[size_t(bin_of(s))]; });
    int best = 0, best_count = 0;
    for (int k = 0; k < bins; ++k)
        if (histogram[size_t(k)] + histogram[size_t(k) + 1] > best_count) {
            best_count = histogram[size_t(k)] + histogram[size_t(k) + 1];
            best = k;
        }
    if (best_count == 0)
        return false;
    std::vector<double> inside;
    inside.reserve(size_t(best_count));
    for_each_pair([&](double s) {
        const int b = bin_of(s);
        if (b == best || b == best + 1)
            inside.push_back(s);
    });
    const size_t m = inside.size() / 2;
    std::nth_element(inside.begin(), inside.begin() + std::ptrdiff_t(m), inside.end());
    slope = inside[m];
    if (inside.size() % 2 == 0)
        slope = (slope + *std::max_element(inside.begin(), inside.begin() + std::ptrdiff_t(m))) / 2.0;
    return true;
}

// The lines of one side at the slope: the densest window of residuals 2 × reach wide, again
// and again over the ends not taken yet, while a window holds `minimum` ends.
void find_lines(const std::vector<end_point>& side, double slope, double reach, int minimum, std::vector<line>& lines)
{
    std::vector<std::pair<double, int>> residuals;
    residuals.reserve(side.size());
    for (size_t i = 0; i < side.size(); ++i)
        residuals.emplace_back(side[i].x - slope * side[i].y, int(i));
    std::sort(residuals.begin(), residuals.end());
    std::vector<size_t> open(residuals.size());
    for (size_t i = 0; i < open.size(); ++i)
        open[i] = i;
    for (;;) {
        size_t best_from = 0, best_count = 0, j = 0;
        for (size_t a = 0; a < open.size(); ++a) {
            while (residuals[open[a]].first - residuals[open[j]].first > 2.0 * reach)
                ++j;
            if (a - j + 1 > best_count) {
                best_count = a - j + 1;
                best_from = j;
            }
        }
        if (best_count == 0 || int(best_count) < minimum)
            return;
        line members;
        for (size_t k = best_from; k < best_from + best_count; ++k)
            members.push_back(residuals[open[k]].second);
        lines.push_back(std::move(members));
        open.erase(open.begin() + std::ptrdiff_t(best_from), open.begin() + std::ptrdiff_t(best_from + best_count));
    }
}

// Least squares with one slope and an own offset per line.
struct pooled_fit {
    double slope = 0, sxx = 0, squares = 0;
    int ends = 0, lines = 0;
};

pooled_fit fit_lines(const std::vector<end_point> (&sides)[2], const std::vector<line> (&lines)[2])
{
    pooled_fit fit;
    double sxy = 0;
    struct centre {
        double y, x;
    };
    std::vector<centre> centres;
    for (int s = 0; s < 2; ++s)
        for (const line& l : lines[s]) {
            centre c{0, 0};
            for (int i : l) {
                c.y += sides[s][size_t(i)].y;
                c.x += sides[s][size_t(i)].x;
            }
            c.y /= double(l.size());
            c.x /= double(l.size());
            for (int i : l) {
                const double dy = sides[s][size_t(i)].y - c.y;
                fit.sxx += dy * dy;
                sxy += dy * (sides[s][size_t(i)].x - c.x);
            }
            centres.push_back(c);
            fit.ends += int(l.size());
            ++fit.lines;
        }
    if (fit.sxx > 0)
        fit.slope = sxy / fit.sxx;
    size_t n = 0;
    for (int s = 0; s < 2; ++s)
        for (const line& l : lines[s]) {
            for (int i : l) {
                const double e = (sides[s][size_t(i)].x - centres[n].x) - fit.slope * (sides[s][size_t(i)].y - centres[n].y);
                fit.squares += e * e;
            }
            ++n;
        }
    return fit;
}

} // namespace

straightening_estimate estimate_straightening(const raster& image, QRect area)
{
    straightening_estimate result;
    if (image.empty())
        return result;
    const int w = image.width, h = image.height;
    if (area.isNull())
        area = QRect(QPoint(0, 0), QPoint(w - 1, h - 1));
    const int left = std::clamp(area.left(), 0, w - 1);
    const int right = std::clamp(area.right(), 0, w - 1);
    const int top = std::clamp(area.top(), 0, h - 1);
    const int bottom = std::clamp(area.bottom(), 0, h - 1);

    // One row in 15; the first row and the last two of the rectangle are never sampled, and
    // the rightmost column is not examined.
    const double border = std::max(double(border_pixels), border_share * double(right - left + 1));
    std::vector<end_point> sides[2];
    int first_row = -1, last_row = -1;
    for (int y = top + 1; y < bottom - 1; y += 15) {
        const int first = first_bright(image.row(y), left, right, image.bytes_per_pixel);
        if (first < 0)
            continue;
        const int last = last_bright(image.row(y), left, right, image.bytes_per_pixel);
        ++result.kept_rows;
        if (first_row < 0)
            first_row = y;
        last_row = y;
        if (first - left > border)
            sides[0].push_back({double(y), double(first)});
        if (right - 1 - last > border)
            sides[1].push_back({double(y), double(last)});
    }
    if (result.kept_rows < minimum_rows)
        return result;

    double slope = 0;
    if (!first_slope(sides, double(last_row - first_row), slope))
        return result;
    const int minimum = std::max(line_minimum, int(line_share * result.kept_rows));
    std::vector<line> lines[2];
    pooled_fit fit;
    // Widest first: the first slope may be off by a pixel or two over the height.
    for (double reach : {4.0 * tolerance, 2.0 * tolerance, tolerance, tolerance}) {
        for (int s = 0; s < 2; ++s) {
            lines[s].clear();
            find_lines(sides[s], slope, reach, minimum, lines[s]);
        }
        fit = fit_lines(sides, lines);
        if (fit.sxx <= 0)
            return result;
        slope = fit.slope;
    }

    result.agreeing_ends = fit.ends;
    result.agreeing_share = float(double(fit.ends) / (2.0 * result.kept_rows));
    const int freedom = fit.ends - fit.lines - 1;
    const double slope_error = freedom > 0 ? std::sqrt(fit.squares / freedom / fit.sxx) : 0.0;
    result.angle_uncertainty = float(slope_error / (1.0 + slope * slope) * 180.0 / 3.141592653589793);
    result.accepted = std::abs(slope) <= largest_slope && result.agreeing_share >= minimum_agreeing_share
        && result.angle_uncertainty <= largest_uncertainty;
    const double degrees = std::atan(slope) / 3.141592653589793 * 180.0;
    if (result.accepted && std::abs(degrees) > insignificant * result.angle_uncertainty)
        result.angle = float(degrees);
    return result;
}

float straightening_angle(const raster& image, QRect area)
{
    return estimate_straightening(image, area).angle;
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

/*
 * Tests ks::edge_finder::find_edges on synthetic scanned frames whose lean is known, and checks
 * the angle it returns, the edge box and touching flags, the steps named in its timing printout,
 * its warnings and debug images, and refusal of other depths. scanned_frame draws a turned bright
 * picture inside a darker border with noise, and converted and as_type copy it into the other
 * image types. edges_the_plain_way rebuilds the edge image step by step with full copies, and
 * expect_the_plain_way requires find_edges, which keeps working images between calls, to give the
 * same angle and edge image. release_working_images drops those kept images, so a cold call can be
 * compared with a warm one.
 */
#include "edge_test_support.h"

#include "ks/edge_finder/edge_rows.h"
#include "ks/edge_finder/find_edges.h"
#include "ks/edge_finder/stain_remover.h"
#include "ks/foundation/exception.h"

#include "support/test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <random>
#include <string>

// The edge finder as the automatic alignment uses it: synthetic scanned frames at known
// angles, and the options that change its course.
namespace {

using namespace edge_test;
using fi_image = ks::image_unified<ks::image_freeimage>;

// Auto-align's options, quiet.
ks::edge_finder_options align_options()
{
    // Timings are off so that only timing_report, which turns them on, prints the step names.
    ks::edge_finder_options o = ks::edge_finder::auto_align_options();
    o.print_timings = false;
    return o;
}

// A scanned frame: a bright picture (a soft gradient with a few darker shapes) inside a darker
// film border that fills the scan, turned so that its vertical borders move right by
// tan(lean) per row going down, with noise of the given amplitude in every channel. Pixels are
// averaged over 2 x 2 samples so the borders are smooth.
fi_image scanned_frame(int w, int h, double lean_degrees, unsigned seed, int noise_amplitude = 12)
{
    // Each sample's offset from the centre is turned by phi into picture coordinates (u, v);
    // samples outside the picture's half sizes get the border colour.
    const double phi = lean_degrees * M_PI / 180.0, c = std::cos(phi), s = std::sin(phi);
    // The picture covers 72 % of the width and 68 % of the height, and the border fills the rest
    // of the scan.
    const double cx = w / 2.0, cy = h / 2.0, half_w = 0.36 * w, half_h = 0.34 * h;
    auto picture_grey = [&](double u, double v) -> double {
        if (std::abs(u) > half_w || std::abs(v) > half_h)
            return -1.0; // film border
        // A gradient from 175 at the picture's left side (u = -half_w) to 225 at its right side.
        double grey = 175.0 + 50.0 * (u + half_w) / (2 * half_w);
        if (std::hypot(u - 0.3 * half_w, v + 0.2 * half_h) < 0.25 * half_h)
            grey = 110.0; // a dark shape inside the picture
        // A second, lighter shape: a tall rectangle of grey 140 on the left half.
        if (std::abs(u + 0.4 * half_w) < 0.1 * half_w && std::abs(v - 0.3 * half_h) < 0.4 * half_h)
            grey = 140.0;
        return grey;
    };
    // Border bytes in blue, green, red order; all are below the darkest picture grey, 110, so the
    // picture always stands out.
    const double border_bgr[3] = {40.0, 55.0, 75.0};
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> noise(-noise_amplitude, noise_amplitude);
    fi_image image(w, h, false);
    for (int y = 0; y < h; ++y) {
        unsigned char* row = image.impl.data_row(y);
        for (int x = 0; x < w; ++x) {
            double sum[3] = {0, 0, 0};
            // Four samples per pixel at offsets 0.25 and 0.75, which smooth the turned borders.
            for (int j = 0; j < 2; ++j)
                for (int i = 0; i < 2; ++i) {
                    const double dx = x + (i + 0.5) / 2.0 - cx, dy = y + (j + 0.5) / 2.0 - cy;
                    const double grey = picture_grey(c * dx - s * dy, s * dx + c * dy);
                    for (int k = 0; k < 3; ++k)
                        sum[k] += grey < 0 ? border_bgr[k] : grey;
                }
            for (int k = 0; k < 3; ++k)
                row[x * 4 + k] = (unsigned char)std::clamp(int(std::lround(sum[k] / 4.0)) + noise(random), 0, 255);
            row[x * 4 + 3] = 255;
        }
    }
    return image;
}

TEST(find_edges, angle_of_scanned_frames)
{
    // auto_align_test.cpp holds the full table of tilts and film layouts.
    const double leans[] = {-4.0, -3.0, -2.0, -1.0, -0.5, 0.0, 0.5, 1.0, 2.0, 3.0, 4.0};
    std::string report;
    unsigned seed = 11;
    for (double lean : leans) {
        const fi_image frame = scanned_frame(900, 600, lean, seed++);
        // 99 is never a valid answer, so a call that does not write the angle cannot pass.
        float angle = 99.0f;
        const ks::edge_finder::info found = ks::edge_finder::find_edges(frame, align_options(), &angle);
        // For these frames the returned info carries a null edge_rect.
        EXPECT_TRUE(found.edge_rect.isNull());
        // The found angle is compared with the lean directly, in degrees, and must be within 0.15.
        const double error = double(angle) - lean;
        char line[64];
        std::snprintf(line, sizeof(line), " %+.1f:%+.3f", lean, error);
        report += line;
        EXPECT_LE(std::abs(error), 0.15) << "lean " << lean << ", angle " << angle;
    }
    // Prints every lean's error on one line so the accuracy shows in the test log.
    std::printf("angle errors (lean:error, degrees):%s\n", report.c_str());
}

// Copies a four-byte frame into another image type: grey takes the truncated mean of blue, green
// and red, and the other types copy all four bytes.
template <class Impl>
ks::image_unified<Impl> converted(const fi_image& source)
{
    ks::image_unified<Impl> image(source.width(), source.height(), false);
    // image_crossbreed pixels are detached before they are written.
    if constexpr (std::is_same<Impl, ks::image_crossbreed>::value)
        image.impl.detach_pixels();
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) {
            const unsigned char* p = source.impl.data_row(y) + x * 4;
            if constexpr (bytes_of<Impl> == 1)
                *at(image, x, y) = (unsigned char)((p[0] + p[1] + p[2]) / 3);
            else
                std::memcpy(at(image, x, y), p, 4);
        }
    return image;
}

template <class Impl>
class find_edges_types : public ::testing::Test {};
using image_types = ::testing::Types<grey, plain4, ks::image_crossbreed, ks::image_freeimage>;
TYPED_TEST_SUITE(find_edges_types, image_types);

// The three four-byte types hold exactly the freeimage bytes and must give the identical angle;
// grey has lost its colour, so it only needs to be within 0.15 of the 3 degree lean.
TYPED_TEST(find_edges_types, every_image_type_finds_the_lean_and_a_uniform_image_has_none)
{
    using Impl = TypeParam;
    const fi_image frame = scanned_frame(900, 600, 3.0, 5);
    float reference = 0.0f;
    ks::edge_finder::find_edges(frame, align_options(), &reference);
    float angle = 99.0f;
    ks::edge_finder::find_edges(converted<Impl>(frame), align_options(), &angle);
    if (bytes_of<Impl> == 4)
        EXPECT_EQ(angle, reference);
    else
        EXPECT_NEAR(angle, 3.0, 0.15);

    // A uniform grey 140 image has no edges and must give angle 0, threaded or not.
    auto uniform = black_image<Impl>(300, 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            set_grey(uniform, x, y, 140);
    for (bool threads : {true, false}) {
        ks::edge_finder_options options = align_options();
        options.multithreaded = threads;
        angle = 99.0f;
        ks::edge_finder::find_edges(uniform, options, &angle);
        EXPECT_EQ(angle, 0.0f);
    }
}

// small_blur_radius takes width and height, and each sum is split into two halves, so the table
// lists the radius by width plus height: 0 gives 0, and the radius grows by one near each thousand
// up to 9 above 8000. The step comes at exactly 3000, 6000 and 7000 but just after 1000, 2000,
// 4000, 5000 and 8000.
TEST(find_edges, radius_table)
{
    struct row {
        int sum, radius;
    };
    const row rows[] = {{0, 0}, {1, 1}, {1000, 1}, {1001, 2}, {2000, 2}, {2001, 3}, {2999, 3}, {3000, 4}, {4000, 4},
        {4001, 5}, {5000, 5}, {5001, 6}, {5999, 6}, {6000, 7}, {6999, 7}, {7000, 8}, {8000, 8}, {8001, 9}, {100000, 9}};
    for (const row& r : rows)
        EXPECT_EQ(ks::edge_finder::small_blur_radius(r.sum / 2, r.sum - r.sum / 2), r.radius) << r.sum;
}

// Runs the edge finder with its timer on and returns what it printed.
template <class Impl>
std::string timing_report(const ks::image_unified<Impl>& image, ks::edge_finder_options options, float* angle)
{
    // options is a copy, so turning timings on here does not change the caller's options.
    options.print_timings = true;
    ::testing::internal::CaptureStdout();
    ks::edge_finder::find_edges(image, options, angle);
    return ::testing::internal::GetCapturedStdout();
}

// Each row sets the options and then looks for step names in the printed timings.
TEST(find_edges, options_steer_the_steps)
{
    fi_image frame = scanned_frame(400, 300, 2.0, 3);
    float angle = 0.0f;
    struct row {
        const char* name;
        int blur_mode;
        bool histogram_valid, stain_removal;
        std::vector<const char*> present, absent;
    };
    // The 400 x 300 frame has width plus height 700, so its small blur radius is 1; blur_mode 1
    // gives a stain radius of 50 * 1 = 50, while blur_mode 0 uses the fixed stain_radius of 7. A
    // given histogram skips "calc histogram", and stain_removal off skips the stain remover.
    const row rows[] = {
        {"alignment", 1, false, true, {"calc histogram", "apply remove_stains(50)", "remove_stains"}, {}},
        {"fixed_radii", 0, false, true, {"apply remove_stains(7)"}, {"apply remove_stains(50)"}},
        {"histogram_given", 1, true, true, {"tone curve compression"}, {"calc histogram"}},
        {"no_stain_removal", 1, false, false, {"transform for edge detection"}, {"remove_stains"}},
    };
    for (const row& r : rows) {
        ks::edge_finder_options options = align_options();
        options.blur_mode = r.blur_mode;
        options.stain_radius = 7;
        options.stain_removal = r.stain_removal;
        options.histogram_valid = r.histogram_valid;
        // A flat histogram that is only used when histogram_valid is set.
        options.histogram.fill(1000);
        const std::string printed = timing_report(frame, options, &angle);
        for (const char* text : r.present)
            EXPECT_NE(printed.find(text), std::string::npos) << r.name << ": " << text << "\n" << printed;
        for (const char* text : r.absent)
            EXPECT_EQ(printed.find(text), std::string::npos) << r.name << ": " << text << "\n" << printed;
        // find_edges takes the options by value, so the caller's histogram_valid is left as set.
        EXPECT_EQ(options.histogram_valid, r.histogram_valid) << "the options travel by value";
    }
}

TEST(find_edges, given_histogram_decides_the_points)
{
    // Half grey 50, half grey 200 with 60 % clipped: the walk from below reaches 60 % at 200,
    // the walk from above at 50; the points are swapped with a warning. The image itself is
    // uniform and plays no part.
    auto uniform = black_image<ks::image_freeimage>(40, 30);
    ks::edge_finder_options options = align_options();
    // 60 % of the 1200 counts is 720: from below the sum reaches 1200 only at 200, and from above
    // only at 50.
    options.clip_percent = 60.0f;
    options.histogram.fill(0);
    options.histogram[50] = 600;
    options.histogram[200] = 600;
    options.histogram_valid = true;
    // Installed before the call so that the swap warning is collected.
    message_capture messages;
    float angle = 1.0f;
    ks::edge_finder::find_edges(uniform, options, &angle);
    EXPECT_TRUE(messages.lines().contains("Blackpoint (200) is bigger than Whitepoint (50). Swapping!"))
        << messages.lines().join("|").toStdString();
    // The uniform image still gives angle 0 after the swap.
    EXPECT_EQ(angle, 0.0f);
}

// A square of one grey on a background of another, 200 x 150.
fi_image square_on(unsigned char square, unsigned char background, QRect where)
{
    // A black freeimage with alpha 255, every pixel then set to the square's or the background's
    // grey.
    fi_image image = black_image<ks::image_freeimage>(200, 150);
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x)
            set_grey(image, x, y, where.contains(x, y) ? square : background);
    return image;
}

TEST(find_edges, edge_box_and_touching_sides)
{
    struct row {
        const char* name;
        unsigned char square, background;
        QRect where;
        bool retransform, left, top, right, bottom;
    };
    // Corners are inclusive: the square covers x 60..139 and y 40..109, 80 by 70 pixels, away from
    // every side.
    const QRect middle(QPoint(60, 40), QPoint(139, 109));
    // Only the rows with a bright square print "re-transform for edge detection". A uniform image
    // touches all four sides, and a band starting at x = 0 touches only the left side.
    const row rows[] = {
        {"bright_square_on_dark", 220, 30, middle, true, false, false, false, false},
        {"dark_square_on_bright", 30, 220, middle, false, false, false, false, false},
        {"uniform_is_the_whole_image", 90, 90, middle, false, true, true, true, true},
        {"bright_band_on_the_left", 220, 30, QRect(QPoint(0, 40), QPoint(80, 109)), true, true, false, false, false},
    };
    for (const row& r : rows) {
        // Collects the Qt messages of both runs so that they are not written out; they are not
        // checked.
        message_capture messages;
        // The first run only reads the printed steps; the second run is quiet and gives the info
        // that is checked.
        const std::string printed = timing_report(square_on(r.square, r.background, r.where), align_options(), nullptr);
        const ks::edge_finder::info found
            = ks::edge_finder::find_edges(square_on(r.square, r.background, r.where), align_options(), nullptr);
        EXPECT_EQ(printed.find("re-transform for edge detection") != std::string::npos, r.retransform) << r.name;
        EXPECT_EQ(found.touching_left, r.left) << r.name;
        EXPECT_EQ(found.touching_top, r.top) << r.name;
        EXPECT_EQ(found.touching_right, r.right) << r.name;
        EXPECT_EQ(found.touching_bottom, r.bottom) << r.name;
        if (r.square != r.background) {
            // The edge box hugs the square's border from the side that was lit.
            EXPECT_LE(std::abs(found.edge_rect.left() - r.where.left()), 3) << r.name;
            EXPECT_LE(std::abs(found.edge_rect.bottom() - r.where.bottom()), 3) << r.name;
        } else {
            // With no edges the box is the whole 200 x 150 image.
            EXPECT_EQ(found.edge_rect, QRect(0, 0, 200, 150)) << r.name;
        }
    }
}

QStringList files_in(const QString& folder)
{
    // File names only, sorted by name, so the lists below compare in that order.
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

TEST(find_edges, debug_images_only_with_a_debug_folder)
{
    const QString root = test_support::scratch_dir("edge_finder_debug");
    const fi_image frame = scanned_frame(300, 200, 2.0, 4);
    ks::edge_finder_options options = align_options();
    float angle = 0;

    // No debug_folder is set yet, so nothing may be written under root.
    ks::edge_finder::find_edges(frame, options, &angle);
    EXPECT_TRUE(files_in(root).isEmpty());

    // The folder text ends with a slash because file names are appended to it directly, as the
    // run_on_ case below shows.
    options.debug_folder = root + "/edges_only/";
    QDir().mkpath(options.debug_folder);
    ks::edge_finder::find_edges(frame, options, &angle);
    EXPECT_EQ(files_in(options.debug_folder), QStringList{"edges.png"});
    EXPECT_EQ(QImage(options.debug_folder + "edges.png").size(), QSize(300, 200));

    options.debug_folder = root + "/with_stains/";
    // Turns on the three stain images that join edges.png.
    options.debug_stain_remover = true;
    QDir().mkpath(options.debug_folder);
    ks::edge_finder::find_edges(frame, options, nullptr);
    EXPECT_EQ(files_in(options.debug_folder),
        (QStringList{"edges.png", "stain_diff.png", "stain_input_mask.png", "stain_result_mask.png"}));
    const QImage diff(options.debug_folder + "stain_diff.png");
    ASSERT_EQ(diff.size(), QSize(300, 200));
    // Cleared stains black, kept edge pixels white, background grey, and nothing else.
    std::map<int, int> greys;
    // qGray turns black, white and the grey into 0, 255 and 127, so exactly those three keys may
    // appear.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            ++greys[qGray(diff.pixel(x, y))];
    EXPECT_EQ(greys.size(), 3u);
    EXPECT_GT(greys[0], 0);
    EXPECT_GT(greys[255], 0);
    EXPECT_GT(greys[127], 0);

    // The names run straight on from the folder text.
    options.debug_folder = root + "/run_on_";
    options.debug_stain_remover = false;
    ks::edge_finder::find_edges(frame, options, &angle);
    EXPECT_TRUE(QFileInfo::exists(root + "/run_on_edges.png"));
}

// The edge image the way the steps were first chained, one full-size copy after another:
// the tone curve on a copy, a second copy blurred with the large radius, the first with the
// small one, the plain edge rows, then the stain remover.
template <class Impl>
ks::image_unified<Impl> edges_the_plain_way(const ks::image_unified<Impl>& image, const ks::edge_finder_options& o)
{
    // One byte per pixel for grey and four for the other types.
    constexpr int n = bytes_of<Impl>;
    const int w = image.width(), h = image.height();
    ks::image_unified<Impl> a(image);
    if constexpr (std::is_same<Impl, ks::image_crossbreed>::value)
        a.impl.detach_pixels();
    std::array<uint64_t, 256> histogram{};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = at(image, x, y);
            // The histogram counts the grey byte, or the truncated mean of blue, green and red.
            ++histogram[size_t(n == 1 ? p[0] : int(float(p[0] + p[1] + p[2]) / 3.0f))];
        }
    // The number of pixels to clip at each end; with clip_percent 1, a 400 x 300 image gives 1200.
    const uint64_t clip = uint64_t(o.clip_percent / 100.0f * float(uint64_t(w) * uint64_t(h)));
    int black = 0, white = 255;
    uint64_t sum = 0;
    for (int i = 0; i < 256; ++i)
        if ((sum += histogram[size_t(i)]) >= clip) {
            black = i;
            break;
        }
    sum = 0;
    for (int i = 255; i >= 0; --i)
        if ((sum += histogram[size_t(i)]) >= clip) {
            white = i;
            break;
        }
    if (black > white)
        std::swap(black, white);
    // When black equals white the scale is infinite, and tone gets it unchanged.
    const float scale = white == black ? std::numeric_limits<float>::infinity() : 255.0f / float(white - black);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < std::min(n, 3); ++c)
                at(a, x, y)[c] = ks::edge_finder::rows::tone(at(a, x, y)[c], black, scale);
    // The same radius rule as in radius_table: 700 gives 1, so the large blur is 2 and the stain
    // radius 50.
    const int r = ks::edge_finder::small_blur_radius(w, h);
    // b must be copied before a is blurred, so that both blurs start from the tone-mapped image.
    ks::image_unified<Impl> b(a);
    b.blur_box(2 * r, true, true);
    a.blur_box(r, true, true);
    ks::image_unified<Impl> edges(a);
    if constexpr (std::is_same<Impl, ks::image_crossbreed>::value)
        edges.impl.detach_pixels();
    for (int y = 0; y < h; ++y)
        ks::edge_finder::rows::edge_row_plain<n>(at(a, 0, y), at(b, 0, y), at(edges, 0, y), w);
    ks::edge_finder::apply_stain_remover(edges, 50 * r, true, false, QString());
    return edges;
}

// The colour bytes of a saved debug edge image against an edge image.
template <class Impl>
int differing_pixels(const QString& png, const ks::image_unified<Impl>& edges)
{
    // Returns -1 when the sizes differ, otherwise the number of pixels whose colour bytes differ;
    // a grey image is compared with the saved red channel only.
    const QImage saved = QImage(png).convertToFormat(QImage::Format_ARGB32);
    if (saved.size() != QSize(edges.width(), edges.height()))
        return -1;
    int differing = 0;
    for (int y = 0; y < edges.height(); ++y)
        for (int x = 0; x < edges.width(); ++x) {
            const unsigned char* p = at(edges, x, y);
            const QRgb q = saved.pixel(x, y);
            differing += bytes_of<Impl> == 1 ? qRed(q) != p[0] : (qBlue(q) != p[0] || qGreen(q) != p[1] || qRed(q) != p[2]);
        }
    return differing;
}

template <class Impl>
ks::image_unified<Impl> as_type(const fi_image& frame)
{
    // Unlike converted, the grey type takes only the first byte, which is blue, because just
    // bytes_of bytes are copied.
    ks::image_unified<Impl> image = black_image<Impl>(frame.width(), frame.height());
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            std::memcpy(at(image, x, y), frame.impl.data_row(y) + x * 4, bytes_of<Impl>);
    return image;
}

template <class Impl>
void expect_the_plain_way(const fi_image& frame, const QString& folder, const std::string& name)
{
    const ks::image_unified<Impl> image = as_type<Impl>(frame);
    const ks::image_unified<Impl> plain = edges_the_plain_way(image, align_options());
    // The reference angle comes from correct_rotation on the plain edge image, given a null
    // rectangle.
    const float plain_angle = plain.correct_rotation(QRect(QPoint(0, 0), QPoint(-1, -1)));
    float angle = 0.0f;
    ks::edge_finder::find_edges(image, align_options(), &angle);
    EXPECT_EQ(angle, plain_angle) << name;
    ks::edge_finder_options debug = align_options();
    // The name ends in an underscore, so the files are written as name_edges.png in folder.
    debug.debug_folder = folder + "/" + QString::fromStdString(name) + "_";
    ks::edge_finder::find_edges(image, debug, &angle);
    EXPECT_EQ(angle, plain_angle) << name << ", with debug images";
    // The saved debug edge image must match the plain chain's edges byte for byte.
    EXPECT_EQ(differing_pixels(debug.debug_folder + "edges.png", plain), 0) << name;
}

// The edge finder keeps its working images between calls and writes into them instead of
// copying: its edge image and angle stay those of the plain chain, for every image type, for
// odd sizes, and when the size changes from one call to the next.
TEST(find_edges, kept_working_images_give_the_plain_results)
{
    const QString folder = test_support::scratch_dir("edge_finder_plain_way");
    const fi_image wide = scanned_frame(400, 300, 2.0, 5);
    const fi_image odd = scanned_frame(257, 199, -1.5, 6);
    // Released first so that the first comparison starts without kept images.
    ks::edge_finder::release_working_images();
    expect_the_plain_way<ks::image_freeimage>(wide, folder, "freeimage_400x300");
    expect_the_plain_way<ks::image_freeimage>(odd, folder, "freeimage_257x199");
    // The wide frame again after the odd one, so the kept images change size twice.
    expect_the_plain_way<ks::image_freeimage>(wide, folder, "freeimage_400x300_again");
    expect_the_plain_way<ks::image_crossbreed>(odd, folder, "qimage_257x199");
    expect_the_plain_way<plain4>(wide, folder, "plain4_400x300");
    expect_the_plain_way<grey>(odd, folder, "grey_257x199");

    // A warm call after calls on other sizes and a cold one after the release agree.
    float warm = 0.0f, cold = 1.0f;
    // Warms the kept images on two sizes before the release, so warm and cold must give the same
    // angle.
    ks::edge_finder::find_edges(odd, align_options(), &warm);
    ks::edge_finder::find_edges(wide, align_options(), &warm);
    ks::edge_finder::release_working_images();
    ks::edge_finder::find_edges(wide, align_options(), &cold);
    EXPECT_EQ(warm, cold);
}

TEST(find_edges, other_depths_are_refused)
{
    fi_image grey8(ks::image_freeimage(20, 20, ks::pixel<1, unsigned char>{{9}}));
    float angle = 5.0f;
    // The throw comes before the angle is written, so it keeps 5.
    EXPECT_THROW(ks::edge_finder::find_edges(grey8, align_options(), &angle), ks::exception);
    EXPECT_EQ(angle, 5.0f);
}

TEST(find_edges, empty_image_has_no_angle)
{
    float angle = 5.0f;
    // A default image is no error: the angle is set to 0.
    ks::edge_finder::find_edges(fi_image(), align_options(), &angle);
    EXPECT_EQ(angle, 0.0f);
}

// Mean absolute difference of the blue bytes inside the picture area, away from the corners
// that a turn fills.
double difference(const fi_image& a, const fi_image& b)
{
    double sum = 0;
    int count = 0;
    // Only the middle three fifths in each direction are compared, and only blue bytes.
    for (int y = a.height() / 5; y < a.height() * 4 / 5; ++y)
        for (int x = a.width() / 5; x < a.width() * 4 / 5; ++x, ++count)
            sum += std::abs(int(a.impl.data_row(y)[x * 4]) - int(b.impl.data_row(y)[x * 4]));
    return sum / count;
}

TEST(find_edges, turning_by_the_found_angle_straightens)
{
    // What the automatic alignment does with the angle: the display turns the loaded image by it.
    const fi_image upright = scanned_frame(900, 600, 0.0, 1, 0);
    for (double lean : {-3.0, 3.0}) {
        const fi_image leaning = scanned_frame(900, 600, lean, 2, 0);
        float angle = 0.0f;
        ks::edge_finder::find_edges(leaning, align_options(), &angle);
        const fi_image turned = leaning.rotated(angle, true);
        // Turning by the found angle must cut the difference from the upright frame to under a
        // third.
        EXPECT_LT(difference(turned, upright), difference(leaning, upright) / 3) << "lean " << lean << ", angle " << angle;
    }
}

} // namespace

/*
 * Checks development_pipeline::save_image and save_quality. A save after an update writes the
 * cropped image, developed at full resolution, with the loaded file's ICC profile, whatever the
 * display switches say. A save before any update, or into a missing folder, fails with an error
 * text. The quality follows the file suffix and the stored setting.
 */
#include "development/development_pipeline.h"
#include "pipeline_fixtures.h"

#include "support/test_support.h"
#include "support/tiff_fixtures.h"
#include "support/icc_support.h"

#include <FreeImage.h>
#include <QSettings>

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace pipeline_fixtures;

using test_support::make_tiff;
using test_support::tiff_fixture;
using test_support::profile_description;

TEST(full_resolution_save, full_resolution_file_carries_the_kernel_pixels_and_the_profile)
{
    quiet_output quiet;
    const QString folder = test_support::scratch_dir("save");
    // A 73 x 41 TIFF fixture that carries an ICC profile.
    const tiff_fixture fixture = make_tiff(folder, 73, 41);
    loaded_image loaded;
    ASSERT_TRUE(loaded.load(fixture.path, false, false, true));
    ASSERT_NE(loaded.impl.get_icc_profile_handle(), nullptr);

    development_pipeline pipeline;
    pipeline.tint = {40.0f, 0.8f, 0.7f};
    pipeline.button_show_result = false;  // the save develops fully whatever the display shows
    pipeline.button_show_clipping = true; // and never hatches
    // The inclusive corners give 68 x 39 pixels, the size the saved file must have.
    pipeline.crop_rect = QRect(QPoint(3, 2), QPoint(70, 40));
    working_image display;
    // The saved pixels are compared with a development of image_rotated_cropped, which the update
    // builds; without an update the save fails, as the next test shows.
    pipeline.update_image(loaded, view_of(30, 20, QPointF(0, 0), 1.0), display);

    const QString path = folder + "/developed.tif";
    QString error;
    // -1 is the quality save_quality gives for suffixes other than JPEG.
    ASSERT_TRUE(pipeline.save_image(loaded, path, -1, &error)) << error.toStdString();

    FIBITMAP* saved = FreeImage_Load(FIF_TIFF, path.toLocal8Bit().constData(), TIFF_DEFAULT);
    ASSERT_NE(saved, nullptr);
    FIBITMAP* saved32 = FreeImage_ConvertTo32Bits(saved);
    EXPECT_EQ(int(FreeImage_GetWidth(saved32)), 68);
    EXPECT_EQ(int(FreeImage_GetHeight(saved32)), 39);
    const uint32_t* source = reinterpret_cast<const uint32_t*>(pipeline.image_rotated_cropped.impl.constBits());
    development_source view{source, 68, 39};
    int mismatches = 0;
    for (int y = 0; y < 39; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(FreeImage_GetScanLine(saved32, 38 - y));
        for (int x = 0; x < 68; ++x)
            mismatches += (row[x] | 0xFF000000u) != (develop_pixel_reference(pipeline, true, true, view, x, y) | 0xFF000000u);
    }
    EXPECT_EQ(mismatches, 0);
    // The profile is read from the bitmap as loaded, not from the converted copy.
    FIICCPROFILE* icc = FreeImage_GetICCProfile(saved);
    ASSERT_NE(icc, nullptr);
    EXPECT_EQ(profile_description(icc->data, size_t(icc->size)), "Scanner test RGB");
    EXPECT_EQ(profile_description(fixture.profile.data(), fixture.profile.size()), "Scanner test RGB");
    FreeImage_Unload(saved32);
    FreeImage_Unload(saved);
}

TEST(full_resolution_save, failures_are_reported)
{
    quiet_output quiet;
    development_pipeline pipeline;
    loaded_image loaded = make_loaded(8, 8, noise);
    QString error;
    EXPECT_FALSE(pipeline.save_image(loaded, test_support::scratch_dir("fail") + "/a.png", -1, &error));
    EXPECT_FALSE(error.isEmpty()) << "nothing developed yet";

    working_image display;
    pipeline.update_image(loaded, view_of(8, 8, QPointF(0, 0), 1.0), display);
    error.clear();
    // After an update the save itself runs, and it fails because the folder does not exist.
    EXPECT_FALSE(pipeline.save_image(loaded, test_support::scratch_dir("fail") + "/missing/folder/a.png", -1, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(full_resolution_save, jpeg_quality_follows_the_suffix_and_the_setting)
{
    QSettings settings(test_support::scratch_dir("quality") + "/settings.ini", QSettings::IniFormat);
    // The suffix check ignores case, and without a stored setting JPEG gets 95.
    EXPECT_EQ(development_pipeline::save_quality("/x/a.JPG", settings), 95);
    EXPECT_EQ(development_pipeline::save_quality("/x/a.png", settings), -1);
    EXPECT_EQ(development_pipeline::save_quality("/x/a.tif", settings), -1);
    settings.setValue("settings_jpeg_quality", 80);
    EXPECT_EQ(development_pipeline::save_quality("/x/a.jpeg", settings), 80);
}

} // namespace

/*
 * Checks that FreeImage's suffix list is built once and holds 90 lower-case entries in a fixed
 * order, with hdr, at 18 and 64, its only duplicate.
 */
#include "ks/image/freeimage_file_extensions.h"

#include <gtest/gtest.h>

TEST(freeimage_file_extensions, ninety_lower_case_suffixes_built_once_with_hdr_in_both_groups)
{
    const QStringList& list = ks::freeimage_file_extensions::list_all();
    EXPECT_EQ(&list, &ks::freeimage_file_extensions::list_all());
    ASSERT_EQ(list.size(), 90);
    EXPECT_EQ(list.first(), "png");
    EXPECT_EQ(list[47], "xpm");
    EXPECT_EQ(list[48], "3fr");
    EXPECT_EQ(list.last(), "x3f");
    EXPECT_EQ(list.indexOf("hdr"), 18);
    EXPECT_EQ(list.lastIndexOf("hdr"), 64);
    QStringList distinct = list;
    EXPECT_EQ(distinct.removeDuplicates(), 1);
    for (const QString& suffix : list)
        EXPECT_EQ(suffix, suffix.toLower());
}

#include <QApplication>
#include <gtest/gtest.h>

// Tests share one QApplication (offscreen platform under ctest) so that QImage text,
// QPainter and widgets work as they do in the application.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#pragma once
#include "main_window.h"

#include "ks/widgets/application.h"

#include "support/test_support.h"
#include "support/tiff_fixtures.h"

#include "tint_wheel.h"

#include "ks/widgets/button_combobox.h"
#include "ks/widgets/button_dark.h"
#include "ks/widgets/checkbox.h"
#include "ks/widgets/fader.h"
#include "ks/widgets/histogram.h"
#include "ks/widgets/spinbox.h"
#include "ks/widgets/widget_image_area.h"

#include <QApplication>
#include <QFileOpenEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QUrl>
#include <QSettings>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>

namespace main_window_test {

// Silences the window's diagnostic lines while a test runs.
struct quiet_output {
    quiet_output() { std::cout.setstate(std::ios::failbit); }
    ~quiet_output() { std::cout.clear(); }
};

// Each test starts from a first start: no settings (the test executable has a private HOME).
class window_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        QSettings().clear();
        QSettings().sync();
    }

    // A window built as main builds it, with the given command line after the program path.
    std::unique_ptr<MainWindow> make_window(const QStringList& arguments = {})
    {
        QStringList line{QStringLiteral("halvaro")};
        line += arguments;
        auto window = std::make_unique<MainWindow>(nullptr, line);
        static_cast<ks::application<MainWindow>*>(qApp)->set_window(window.get());
        return window;
    }

    static void settle(int rounds = 3)
    {
        for (int i = 0; i < rounds; ++i)
            QApplication::processEvents();
    }

    quiet_output quiet;
};

} // namespace main_window_test

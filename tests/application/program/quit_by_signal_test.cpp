#include "ks/platform/parent_bound_process.h"
#include "support/child_processes.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcessEnvironment>
#include <QSettings>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

namespace {

struct signal_case {
    const char* name;
    int signal_number;
    // Wait for the program to go quiet (window up, loop idle) before the signal, or send it as
    // soon as ExifTool runs, while the window may still be being built.
    bool when_idle;
};

class halvaro_ended_by : public ::testing::TestWithParam<signal_case> {};

// Started as from the desktop: a signal that the test runner ignores (a background job ignores
// SIGINT) is not ignored by the program, which would then leave it so.
class program_process : public ks::platform::parent_bound_process {
protected:
    void setupChildProcess() override
    {
        parent_bound_process::setupChildProcess();
        for (const int signal_number : {SIGTERM, SIGINT, SIGHUP})
            ::signal(signal_number, SIG_DFL);
    }
};

QByteArray tail_of(const QString& path)
{
    return test_support::read_proc_file(path).right(4000);
}

} // namespace

// A logout, `kill`, Ctrl-C or a closed terminal ends the real program as closing its window
// does: the window's close stores its geometry, ExifTool is stopped, the status is 0.
TEST_P(halvaro_ended_by, quits_through_the_window_and_leaves_no_exiftool)
{
    const signal_case& c = GetParam();
    const QString dir = test_support::scratch_dir(QStringLiteral("ended_by_%1").arg(c.name));
    for (const char* sub : {"home", "config", "cache", "data", "runtime"})
        ASSERT_TRUE(QDir(dir).mkpath(sub));
    QFile::setPermissions(dir + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString scan = dir + "/scan.jpg";
    QImage pixels(64, 48, QImage::Format_RGB32);
    pixels.fill(qRgb(200, 130, 90));
    ASSERT_TRUE(pixels.save(scan, "JPEG"));

    // Private settings and home: the user's are never touched.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", dir + "/home");
    environment.insert("XDG_CONFIG_HOME", dir + "/config");
    environment.insert("XDG_CACHE_HOME", dir + "/cache");
    environment.insert("XDG_DATA_HOME", dir + "/data");
    environment.insert("XDG_RUNTIME_DIR", dir + "/runtime");
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.remove("HALVARO_EXIFTOOL");
    const QString output = dir + "/output.txt";

    test_support::kill_on_exit cleanup;
    program_process halvaro;
    halvaro.setProcessEnvironment(environment);
    halvaro.setProcessChannelMode(QProcess::MergedChannels);
    halvaro.setStandardOutputFile(output);
    halvaro.start(QStringLiteral(HALVARO_PROGRAM), {scan});
    ASSERT_TRUE(halvaro.waitForStarted(10000)) << qPrintable(halvaro.errorString());
    const qint64 pid = halvaro.processId();
    cleanup.hold(test_support::identity_of(pid));

    // Ready once its handler is in place and loading the file has started ExifTool.
    std::vector<test_support::process_identity> exiftool_processes;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (halvaro.state() == QProcess::Running && std::chrono::steady_clock::now() < deadline) {
        if (test_support::catches_signal(pid, c.signal_number)) {
            exiftool_processes = test_support::children_of(pid, "-stay_open");
            if (!exiftool_processes.empty())
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(exiftool_processes.size(), 1u) << tail_of(output).constData();
    const test_support::process_identity exiftool_process = exiftool_processes.front();
    cleanup.hold(exiftool_process);
    if (c.when_idle) {
        qint64 size = -1;
        while (QFileInfo(output).size() != size && std::chrono::steady_clock::now() < deadline) {
            size = QFileInfo(output).size();
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
    }
    EXPECT_FALSE(QSettings(dir + "/config/Kestrova/Halvaro.conf", QSettings::IniFormat).contains("window_geometry"));

    ASSERT_EQ(::kill(pid_t(pid), c.signal_number), 0);
    ASSERT_TRUE(halvaro.waitForFinished(60000)) << tail_of(output).constData();
    EXPECT_EQ(halvaro.exitStatus(), QProcess::NormalExit) << tail_of(output).constData();
    EXPECT_EQ(halvaro.exitCode(), 0) << tail_of(output).constData();
    EXPECT_TRUE(test_support::wait_until_gone(exiftool_process, 2000)) << "ExifTool " << exiftool_process.pid << " outlived the program";

    const QByteArray log = test_support::read_proc_file(output);
    EXPECT_TRUE(log.contains("Worker shutdown: Ok")) << tail_of(output).constData();
    const QSettings settings(dir + "/config/Kestrova/Halvaro.conf", QSettings::IniFormat);
    EXPECT_TRUE(settings.contains("window_geometry")) << "the window's close did not run";
    EXPECT_EQ(settings.value("loaded_image").toString(), scan);
}

INSTANTIATE_TEST_SUITE_P(by_signal, halvaro_ended_by,
                         ::testing::Values(signal_case{"SIGTERM", SIGTERM, true}, signal_case{"SIGINT", SIGINT, true},
                                           signal_case{"SIGHUP", SIGHUP, true}, signal_case{"SIGTERM_during_start_up", SIGTERM, false}),
                         [](const auto& info) { return std::string(info.param.name); });

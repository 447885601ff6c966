#pragma once
#include <QProcess>

namespace ks::platform {

// A QProcess whose child the kernel kills (SIGKILL) when its parent goes, however the parent
// ends: killed, crashed or quit. A helper such as ExifTool in stay-open mode otherwise lives on
// after a killed program, reparented to init, for good.
//
// Linux ties the death signal to the *thread* that started the child, not to the process:
// start it only from a thread that lives as long as the child should.
class parent_bound_process : public QProcess {
public:
    explicit parent_bound_process(QObject* parent = nullptr);

protected:
    // Runs in the child between fork and exec: async-signal-safe calls only.
    void setupChildProcess() override;

private:
    const qint64 parent_pid;
};

} // namespace ks::platform

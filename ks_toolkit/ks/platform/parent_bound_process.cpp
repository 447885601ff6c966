#include "ks/platform/parent_bound_process.h"

#include <csignal>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace ks::platform {

parent_bound_process::parent_bound_process(QObject* parent)
    : QProcess(parent), parent_pid(qint64(::getpid()))
{
}

void parent_bound_process::setupChildProcess()
{
#ifdef __linux__
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have died between fork and prctl: then no signal will ever come, and the
    // child already belongs to init (or a subreaper).
    if (qint64(::getppid()) != parent_pid)
        ::_exit(127);
#endif
}

} // namespace ks::platform

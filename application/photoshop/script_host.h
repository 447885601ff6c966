#pragma once
#include <QString>
#include <QStringList>
#include <memory>

namespace ks {

// Runs a JavaScript text in Photoshop and returns its reply. This platform has no scripting
// bridge of its own: by default nothing can run a script, and a user may name a bridge command
// in HALVARO_PHOTOSHOP_BRIDGE that receives the script on standard input and prints the reply.
class photoshop_script_host {
public:
    virtual ~photoshop_script_host();
    virtual bool available() const = 0;
    // The reply; "" when nothing answered.
    virtual QString run(const QString& script) = 0;

    // The host the environment asks for: the bridge command when HALVARO_PHOTOSHOP_BRIDGE is
    // set, else the host that cannot run anything.
    static std::unique_ptr<photoshop_script_host> from_environment();
};

class null_script_host : public photoshop_script_host {
public:
    bool available() const override { return false; }
    QString run(const QString&) override { return QString(""); }
};

// The script on the command's standard input (UTF-8), the reply on its standard output less
// one trailing line end. The command is split into words at blanks, double quotes grouping
// (QProcess::splitCommand), and never run by a shell.
class process_script_host : public photoshop_script_host {
public:
    explicit process_script_host(const QString& command_line, int timeout_ms = 300000);
    bool available() const override { return true; }
    QString run(const QString& script) override;
    QStringList command() const { return words; }

private:
    QStringList words;
    int timeout_ms;
};

} // namespace ks

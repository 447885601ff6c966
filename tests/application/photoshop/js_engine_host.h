#pragma once
#include "photoshop/script_host.h"

#include <QJSEngine>
#include <QObject>
#include <QStringList>

#include <functional>

namespace photoshop_test {

// Writes what the export script asks for: a PNG of the document's size.
class native_helper : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE void writePng(const QString& path, int width, int height);
    bool written = false;
};

// Runs the scripts in a JavaScript engine against stand-ins for Photoshop's objects
// (photoshop_mocks.js); `scene` sets up Photoshop's documents.
class js_engine_host : public ks::photoshop_script_host {
public:
    explicit js_engine_host(const QString& scene);
    bool available() const override { return true; }
    QString run(const QString& script) override;
    QJSValue value(const QString& expression) { return engine.evaluate(expression); }
    QStringList log() { return value("log").toVariant().toStringList(); }

    QStringList scripts;
    // Called with each script before it runs, while the caller waits for Photoshop.
    std::function<void()> before_run;

private:
    QObject owner;
    native_helper* helper = nullptr;
    QJSEngine engine;
};

// Replies with a fixed text.
class fixed_host : public ks::photoshop_script_host {
public:
    explicit fixed_host(QString reply) : reply(std::move(reply)) {}
    bool available() const override { return true; }
    QString run(const QString&) override { return reply; }
    QString reply;
};

// Every name the scripts receive holds the characters that once let a path end its string.
extern const QString hostile;

// The characters of a string whose codes are bytes, as those bytes.
QByteArray latin1_bytes(const QString& s);

} // namespace photoshop_test

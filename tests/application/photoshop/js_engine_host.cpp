/*
 * Defines the engine-backed Photoshop host and its helpers. The constructor exposes a
 * native_helper to scripts as `native`, then loads photoshop_mocks.js and then the scene. run
 * records each script, calls the before_run hook and evaluates the script, turning a thrown error
 * into "Error: " plus its message.
 */
#include "js_engine_host.h"

#include "support/test_support.h"

#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

namespace photoshop_test {

// The literal is split before "end" because a \x escape would otherwise take the hex digit e into
// the escaped byte.
const QString hostile = QString::fromUtf8("q\"s'b\\n\nu\xe2\x80\xa8" "end");

void native_helper::writePng(const QString& path, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    // Records whether the save succeeded.
    written = image.save(path, "PNG");
}

js_engine_host::js_engine_host(const QString& scene)
{
    // A script error fails the test and prints the engine's message.
    auto check = [](const QJSValue& v) { EXPECT_FALSE(v.isError()) << v.toString().toStdString(); };
    // A parent keeps the helper ours: the engine deletes parentless objects it is given.
    helper = new native_helper;
    helper->setParent(&owner);
    // Scripts reach the helper through the global name `native`.
    engine.globalObject().setProperty("native", engine.newQObject(helper));
    QFile mocks(test_support::source_dir() + "/tests/application/photoshop/photoshop_mocks.js");
    EXPECT_TRUE(mocks.open(QIODevice::ReadOnly));
    check(engine.evaluate(QString::fromUtf8(mocks.readAll()), "photoshop_mocks.js"));
    check(engine.evaluate(scene, "scene"));
}

QString js_engine_host::run(const QString& script)
{
    // The script is recorded before it runs, so a failing script is still kept in scripts.
    scripts << script;
    if (before_run)
        before_run();
    QJSValue r = engine.evaluate(script);
    // Evaluation yields "undefined" for a script without a value, which is the reply photoshop_api
    // treats as success.
    return r.isError() ? QStringLiteral("Error: ") + r.toString() : r.toString();
}

QByteArray latin1_bytes(const QString& s)
{
    QByteArray out;
    for (QChar c : s) {
        // A code of 256 or more fails the test, but its low byte is still appended.
        EXPECT_LT(c.unicode(), 256);
        out += char(c.unicode());
    }
    return out;
}

} // namespace photoshop_test

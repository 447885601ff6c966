#include "js_engine_host.h"

#include "development/lut_sampling.h"
#include "photoshop/photoshop_api.h"
#include "photoshop/script_host.h"
#include "photoshop/temp_files.h"

#include "ks/icc/icc_profile.h"
#include "ks/lut/lut_rgba_variable.h"
#include "support/test_support.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJSEngine>
#include <QTextStream>
#include <gtest/gtest.h>
#include <lcms2.h>
#include <sys/stat.h>
#include <unistd.h>

using photoshop_test::fixed_host;
using photoshop_test::hostile;
using photoshop_test::js_engine_host;
using photoshop_test::latin1_bytes;

TEST(photoshop_api, load_document_hands_the_exact_path_to_photoshop)
{
    // Opening a file needs no document, so the scene is empty.
    auto host = std::make_unique<js_engine_host>("");
    js_engine_host* js = host.get();
    ks::photoshop_api api(std::move(host));
    // The path contains hostile, so openPath matches only if the script carries each character
    // through unchanged.
    const QString path = "/tmp/" + hostile + "/scan.png";
    EXPECT_TRUE(api.load_document(path));
    EXPECT_EQ(js->value("recorded.openPath").toString(), path);
    EXPECT_EQ(js->log(), QStringList{"open"});
}

TEST(photoshop_api, save_active_layer_exports_the_right_document_at_the_right_size)
{
    const QString app_name = QCoreApplication::applicationName();
    // The application name supplies the prefix of the export file's name; the check below expects
    // the space to become a hyphen and hostile to be kept.
    QCoreApplication::setApplicationName("Hal varo " + hostile);
    struct row {
        const char* name;
        const char* scene;
        ks::photoshop_api::ImageResolution resolution;
        int width, height;
        QStringList log;
    };
    // Log entries shared by most rows: duplicating to ks_temp and the PNG export.
    const QString dup = "duplicate ks_temp false";
    const QString exp = "export SAVEFORWEB PNG PNG8=false profile=true";
    // Reduced caps the long side at 2000 and keeps the aspect: 4000×3000 gives 2000×1500 and
    // 1500×3000 gives 1000×2000, while 1800×1200 is already small enough and skips the image-size
    // step. When layers are selected, a document is made from them instead of a duplicate; three
    // layers with none selected still take the duplicate.
    const row rows[] = {
        {"reduced landscape", "app.activeDocument = new Document('doc', 4000, 3000, 1);", ks::photoshop_api::Reduced, 2000, 1500,
         {dup, "image size c:Intp/c:Blnr styles=true constrain=true", exp, "close ks_temp DONOTSAVECHANGES"}},
        {"reduced portrait", "app.activeDocument = new Document('doc', 1500, 3000, 1);", ks::photoshop_api::Reduced, 1000, 2000,
         {dup, "image size c:Intp/c:Blnr styles=true constrain=true", exp, "close ks_temp DONOTSAVECHANGES"}},
        {"reduced square", "app.activeDocument = new Document('doc', 2500, 2500, 1);", ks::photoshop_api::Reduced, 2000, 2000,
         {dup, "image size c:Intp/c:Blnr styles=true constrain=true", exp, "close ks_temp DONOTSAVECHANGES"}},
        {"reduced small", "app.activeDocument = new Document('doc', 1800, 1200, 1);", ks::photoshop_api::Reduced, 1800, 1200,
         {dup, exp, "close ks_temp DONOTSAVECHANGES"}},
        {"full", "app.activeDocument = new Document('doc', 4000, 3000, 1);", ks::photoshop_api::Full, 4000, 3000,
         {dup, exp, "close ks_temp DONOTSAVECHANGES"}},
        {"two of three layers selected",
         "app.activeDocument = new Document('doc', 1200, 800, 3); app.selectedLayers = 2;", ks::photoshop_api::Full, 1200, 800,
         {"make document from c:Lyr /c:Ordn/c:Trgt version 5", exp, "close from layers DONOTSAVECHANGES"}},
        {"several layers, none selected", "app.activeDocument = new Document('doc', 1200, 800, 3);", ks::photoshop_api::Full, 1200, 800,
         {dup, exp, "close ks_temp DONOTSAVECHANGES"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // original_doc is kept so the test can check that the user's document is active again
        // afterwards.
        auto host = std::make_unique<js_engine_host>(QString::fromUtf8(r.scene) + " var original_doc = app.activeDocument;");
        js_engine_host* js = host.get();
        ks::photoshop_api api(std::move(host));
        const QString path = api.save_active_layer(r.resolution);
        // On failure, prints the last 200 characters of the first script.
        ASSERT_FALSE(path.isNull()) << js->scripts.value(0).right(200).toStdString();
        EXPECT_EQ(js->value("recorded.exportPath").toString(), path);
        EXPECT_TRUE(QFileInfo(path).fileName().startsWith("Hal-varo-" + hostile + "-"));
        // The mocks write the PNG through native_helper at the size the script asked for, so this
        // reads the exported dimensions.
        EXPECT_EQ(QImage(path).size(), QSize(r.width, r.height));
        EXPECT_EQ(js->log().join(" | ").toStdString(), r.log.join(" | ").toStdString());
        EXPECT_TRUE(js->value("app.activeDocument === original_doc").toBool());
    }
    QCoreApplication::setApplicationName(app_name);

    // No document: no path, and no empty file left where the strip would list it.
    const std::string before = QDir(ks::private_temp_folder()).entryList(QDir::Files).join('\n').toStdString();
    auto host = std::make_unique<js_engine_host>("");
    ks::photoshop_api api(std::move(host));
    // With no document the result is a null path.
    EXPECT_TRUE(api.save_active_layer(ks::photoshop_api::Full).isNull());
    EXPECT_EQ(QDir(ks::private_temp_folder()).entryList(QDir::Files).join('\n').toStdString(), before);
}

TEST(photoshop_api, apply_lut_hands_over_the_3dl_text_and_a_readable_profile)
{
    // Starts from a 17-edge identity table, then halves red and raises blue by half, capped at 1;
    // for example, 0.8, 0.5, 0.8 becomes 0.4, 0.5, 1.0.
    ks::lut_rgba_variable lut(17, true);
    for (auto& e : lut.values)
        e = {e[0] * 0.5f, e[1], std::min(1.0f, e[2] * 1.5f), 1.0f};
    auto host = std::make_unique<js_engine_host>("app.activeDocument = new Document('doc', 10, 10, 1);");
    js_engine_host* js = host.get();
    ks::photoshop_api api(std::move(host));
    ASSERT_TRUE(api.apply_lut(lut));
    // The LUT goes in two steps: making a colour lookup adjustment layer, then setting it to a 3DL
    // table.
    EXPECT_EQ(js->log(), (QStringList{"make c:AdjL c:AdjL s:colorLookup",
                                      "set c:AdjL/c:Ordn/c:Trgt s:colorLookup s:colorLookupType/s:3DLUT s:LUTFormatType/s:LUTFormat3DL"}));

    QByteArray expected_3dl;
    {
        QBuffer buffer(&expected_3dl);
        buffer.open(QIODevice::WriteOnly);
        QTextStream stream(&buffer);
        ks::lut_rgba_variable::write_3dl(lut, stream, QString(), QString(), QString());
    }
    EXPECT_EQ(latin1_bytes(js->value("recorded['s:LUT3DFileData']").toString()), expected_3dl);

    const QByteArray icc = latin1_bytes(js->value("recorded['s:profile']").toString());
    // lcms must parse the profile and find the device-link class.
    cmsHPROFILE lcms = cmsOpenProfileFromMem(icc.constData(), cmsUInt32Number(icc.size()));
    ASSERT_NE(lcms, nullptr);
    EXPECT_EQ(cmsGetDeviceClass(lcms), cmsSigLinkClass);
    cmsCloseProfile(lcms);
    ks::icc::profile profile;
    profile.read(icc);
    EXPECT_EQ(profile.header.cmm_type, 0u);
    EXPECT_EQ(profile.header.primary_platform, 0u);
    EXPECT_EQ(profile.description->records.at(0).text, u".3dl");
    EXPECT_EQ(profile.copyright->records.at(0).text, u"");
    // The template profile with this same LUT put in its A2B0 tag must give identical tag bytes.
    ks::icc::profile reference;
    reference.read(ks::icc::template_data());
    reference.a2b0->replace_lut(lut);
    EXPECT_EQ(profile.a2b0->data, reference.a2b0->data);
}

TEST(photoshop_api, only_the_exact_reply_undefined_counts)
{
    struct row {
        const char* name;
        QString reply;
        bool ok;
    };
    // Only the exact text "undefined" counts; a capital letter, a trailing blank, an empty reply
    // or an error reply all fail.
    const row rows[] = {{"undefined", "undefined", true}, {"capital", "Undefined", false}, {"trailing blank", "undefined ", false},
                        {"empty", "", false}, {"error", "Error: something broke", false}};
    for (const row& r : rows) {
        ks::photoshop_api api(std::make_unique<fixed_host>(r.reply));
        EXPECT_EQ(api.load_document("/tmp/x.png"), r.ok) << r.name;
    }
    auto host = std::make_unique<js_engine_host>("");
    ks::photoshop_api api(std::move(host));
    // js_engine_host::run turns the thrown error into an "Error: ..." reply, so the result is not
    // "undefined".
    EXPECT_FALSE(api.eval_js("throw new Error('broken');", true) == "undefined");
}

TEST(photoshop_api, prepare_js_and_the_dump)
{
    ks::photoshop_api api(std::make_unique<fixed_host>("undefined"));
    struct row {
        bool wrap, debug;
        QString expected;
    };
    // Wrapping puts the script inside "(function(){\n...\n})()", and debugging prefixes
    // "$.level=2; debugger;\n"; with both, the prefix goes inside the wrapper.
    const row rows[] = {{false, false, "x"},
                        {true, false, "(function(){\nx\n})()"},
                        {false, true, "$.level=2; debugger;\nx"},
                        {true, true, "(function(){\n$.level=2; debugger;\nx\n})()"}};
    for (const row& r : rows) {
        api.debug_js(r.debug);
        EXPECT_EQ(api.prepare_js("x", r.wrap), r.expected);
    }
    api.debug_js(false);
    api.dump_js(true);
    auto host = std::make_unique<js_engine_host>("");
    js_engine_host* js = host.get();
    ks::photoshop_api dumping(std::move(host));
    dumping.dump_js(true);
    dumping.load_document("/tmp/" + hostile);
    // The dump holds exactly the script the host received for load_document.
    QFile dump(ks::photoshop_api::dump_path());
    ASSERT_TRUE(dump.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(dump.readAll()), js->scripts.value(0));
}

TEST(photoshop_api, temporary_files_live_in_a_private_folder)
{
    const QString folder = ks::private_temp_folder();
    ASSERT_FALSE(folder.isEmpty());
    // The private folder differs from the system temporary folder, has mode 0700 and belongs to
    // the current user.
    EXPECT_NE(QDir(folder).absolutePath(), QDir(QDir::tempPath()).absolutePath());
    struct stat st {};
    ASSERT_EQ(::stat(folder.toLocal8Bit().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, getuid());

    // The extension gives ".png" with or without its dot; each name is the prefix, a hyphen and
    // six letters.
    const QString a = ks::temp_file_name("png", "Halvaro");
    const QString b = ks::temp_file_name(".png", "Halvaro");
    for (const QString& name : {a, b}) {
        EXPECT_TRUE(QFileInfo::exists(name)) << name.toStdString();
        EXPECT_EQ(QFileInfo(name).absolutePath(), QDir(folder).absolutePath());
        EXPECT_TRUE(QRegExp("Halvaro-[A-Za-z]{6}\\.png").exactMatch(QFileInfo(name).fileName())) << name.toStdString();
    }
    // The two calls give different names, and both files already exist, so each name is claimed as
    // it is made.
    EXPECT_NE(a, b);

    // Two fetches leave two files.
    auto scene = "app.activeDocument = new Document('doc', 100, 50, 1);";
    // Two fetches of the same document produce two separate files, so the second does not
    // overwrite the first.
    ks::photoshop_api api(std::make_unique<js_engine_host>(scene));
    const QString first = api.save_active_layer(ks::photoshop_api::Full);
    const QString second = api.save_active_layer(ks::photoshop_api::Full);
    EXPECT_NE(first, second);
    EXPECT_TRUE(QFileInfo::exists(first) && QFileInfo::exists(second));
}

TEST(photoshop_script_host, bridge_command_gets_the_script_and_its_failures_count)
{
    const QString dir = test_support::scratch_dir("photoshop_bridge");
    const QString received = dir + "/received.jsx";
    // sh -c sets $0 to the path that follows, so the command writes the script it reads from
    // standard input to received and replies "undefined".
    ks::process_script_host bridge(QStringLiteral("sh -c \"cat > $0; echo undefined\" ") + received);
    const QString script = "var a = \"" + hostile + "\";\n";
    EXPECT_EQ(bridge.run(script), "undefined");
    QFile f(received);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), script);

    // A nonzero exit gives an empty reply even though "undefined" was printed; so do a missing
    // program and a command that is still sleeping when its limit of 200 runs out.
    EXPECT_EQ(ks::process_script_host("sh -c \"echo undefined; exit 1\"").run("x"), "");
    EXPECT_EQ(ks::process_script_host("/nonexistent/bridge").run("x"), "");
    EXPECT_EQ(ks::process_script_host("sh -c \"sleep 5; echo undefined\"", 200).run("x"), "");

    qunsetenv("HALVARO_PHOTOSHOP_BRIDGE");
    // With the variable unset, the host from the environment is unavailable and replies with an
    // empty string.
    auto none = ks::photoshop_script_host::from_environment();
    EXPECT_FALSE(none->available());
    EXPECT_EQ(none->run("x"), "");
    qputenv("HALVARO_PHOTOSHOP_BRIDGE", "sh -c \"cat >/dev/null; echo undefined\"");
    // Once the variable is set, an api made this way is available and loads through the command.
    ks::photoshop_api api(QString(), false);
    EXPECT_TRUE(api.available());
    EXPECT_TRUE(api.load_document("/tmp/a.png"));
    qunsetenv("HALVARO_PHOTOSHOP_BRIDGE");
}

TEST(resample_lut, identity_and_affine_tables_survive)
{
    ks::lut_rgba_variable identity(32, true);
    // Shrinking an identity table keeps it the identity within 1e-6, leaves the title empty and
    // copies the eight corners exactly.
    ks::lut_rgba_variable small = ks::resample_lut(identity, 17);
    ks::lut_rgba_variable expected(17, true);
    ASSERT_EQ(small.edge_length, 17u);
    EXPECT_TRUE(small.title.empty());
    for (size_t n = 0; n < small.values.size(); ++n)
        for (int c = 0; c < 4; ++c)
            ASSERT_NEAR(small.values[n][c], expected.values[n][c], 1e-6) << n;
    for (uint32_t i : {0u, 16u})
        for (uint32_t j : {0u, 16u})
            for (uint32_t k : {0u, 16u})
                EXPECT_EQ(small.values[small.index(i, j, k)], identity.values[identity.index(i ? 31 : 0, j ? 31 : 0, k ? 31 : 0)]);

    // An affine table: each component a linear function of the three lattice coordinates.
    auto affine = [](float r, float g, float b) {
        return ks::lut_rgba_variable::entry{0.1f + 0.3f * b + 0.2f * g, 0.5f * g - 0.1f * r + 0.2f, 0.7f * r + 0.1f * b, 1.0f};
    };
    // Source entry (i, j, k) holds the affine value at i/31, j/31, k/31.
    ks::lut_rgba_variable source(32, false);
    for (uint32_t i = 0; i < 32; ++i)
        for (uint32_t j = 0; j < 32; ++j)
            for (uint32_t k = 0; k < 32; ++k)
                source.values[source.index(i, j, k)] = affine(i / 31.0f, j / 31.0f, k / 31.0f);
    ks::lut_rgba_variable out = ks::resample_lut(source, 17);
    for (uint32_t i = 0; i < 17; ++i)
        for (uint32_t j = 0; j < 17; ++j)
            for (uint32_t k = 0; k < 17; ++k) {
                // Output point (i, j, k) lies at i/16, j/16, k/16; for example, point 8 on an axis
                // sits at 0.5, halfway between source points 15 and 16 (15.5 / 31 = 0.5).
                const auto want = affine(i / 16.0f, j / 16.0f, k / 16.0f);
                for (int c = 0; c < 4; ++c)
                    ASSERT_NEAR(out.values[out.index(i, j, k)][c], want[c], 1e-6);
            }
}

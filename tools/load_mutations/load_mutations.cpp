// Loads thousands of damaged image files and reports what the loader made of them:
//   load_mutations [count] [seed] [folder]
// Every load must return (within 10 s) with either a picture or a reason naming the file; a
// crash or a sanitizer report ends the run at the file named last on standard error.
#include "ks/image/image_freeimage.h"
#include "ks/image/dng_fixture.h" // the tests' camera-raw fixture
#include "support/image_mutations.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <sstream>
#include <thread>

// Each pass takes the next seed file, damages it with the shared generator, writes it, loads it,
// tallies the outcome and deletes the file. A non-numeric count reads as 0, which runs no loads.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 5000;
    const unsigned seed_value = argc > 2 ? unsigned(std::strtoul(argv[2], nullptr, 10)) : 1u;
    const QString dir = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QDir::tempPath() + "/halvaro-load-mutations";
    QDir().mkpath(dir);
    // seeds is indexed modulo its size below, so it must hold at least one entry.
    const auto seeds = image_mutations::make_seeds(dir, [] { return dng_fixture::make(32, 24, 1); });

    // started holds the start of the load in progress as a steady_clock tick count, or 0 when no
    // load is running. The watchdog checks it every 100 ms and aborts the run, naming the file,
    // once a load has run longer than the limit.
    std::atomic<int64_t> started{0};
    std::atomic<bool> done{false};
    std::string current;
    std::thread watchdog([&] {
        while (!done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const int64_t t = started;
            if (t && std::chrono::steady_clock::now().time_since_epoch().count() - t > int64_t(10) * 1000000000) {
                std::fprintf(stderr, "load of %s did not return within 10 s\n", current.c_str());
                std::abort();
            }
        }
    });

    struct tally {
        int loaded = 0, refused = 0, unanswered = 0;
        double seconds = 0, slowest = 0;
    };
    std::map<QString, tally> by_seed;
    std::map<std::string, int> by_reason, by_kind;
    std::mt19937 random(seed_value);
    std::stringstream chatter;
    // Library output sent to std::cout or std::cerr goes into chatter, which is emptied after each
    // file. The fprintf progress and error lines bypass these stream buffers, so they still reach
    // the terminal.
    std::streambuf* out = std::cout.rdbuf(chatter.rdbuf());
    std::streambuf* err = std::cerr.rdbuf(chatter.rdbuf());
    const auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        // Seeds are used in turn: with 3 seeds, files 0, 1, 2, 3 use seeds 0, 1, 2, 0.
        const auto& s = seeds[size_t(i) % seeds.size()];
        int kind = 0;
        const QByteArray damaged = image_mutations::mutate(s.bytes, s.has_exif, random, kind);
        ++by_kind[image_mutations::kind_name(kind)];
        // The leading index makes each name unique, and the reason text is searched for this name
        // below.
        const QString name = QString("%1_%2_%3").arg(i).arg(image_mutations::kind_name(kind)).arg(s.name);
        const QString path = dir + "/" + name;
        image_mutations::write_file(path, damaged);
        current = name.toStdString();
        // The carriage return and trailing spaces overwrite the previous progress line.
        std::fprintf(stderr, "\r%d %s            ", i, current.c_str());
        const auto t0 = std::chrono::steady_clock::now();
        // Setting started just before the load and clearing it right after means the watchdog
        // times only the load.
        started = t0.time_since_epoch().count();
        ks::image_freeimage image;
        QString reason;
        image.load(path, {}, &reason);
        started = 0;
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        tally& t = by_seed[s.name];
        t.seconds += seconds;
        t.slowest = std::max(t.slowest, seconds);
        // An outcome counts as loaded if a bitmap exists, as refused if the reason names the file,
        // and otherwise as unanswered, which is printed at once.
        if (image.bitmap) {
            ++t.loaded;
        } else if (reason.contains(name)) {
            ++t.refused;
            // For a reason "A <name> B (C)", the key is the trimmed "B". Any reason starting
            // "Can't load" is counted under the one key set next.
            QString key = reason.mid(reason.indexOf(name) + name.size()).section('(', 0, 0).trimmed();
            if (reason.startsWith("Can't load"))
                key = "is too large to load";
            ++by_reason[key.toStdString()];
        } else {
            ++t.unanswered;
            std::fprintf(stderr, "\nno picture and no reason naming the file: %s (%s)\n", current.c_str(), reason.toUtf8().constData());
        }
        QFile::remove(path);
        chatter.str(std::string());
    }
    // join waits for at most one more 100 ms sleep of the watchdog.
    done = true;
    watchdog.join();
    std::cout.rdbuf(out);
    std::cerr.rdbuf(err);
    const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();

    // Only the counts and the slowest time are summed, so the mean column of the "all" row is left
    // blank.
    tally all;
    std::printf("\n%d damaged files from %zu seeds (random seed %u) in %.1f s\n\n", count, seeds.size(), seed_value, total);
    std::printf("%-16s %7s %7s %10s %9s %11s\n", "seed", "loaded", "refused", "unanswered", "mean ms", "slowest ms");
    for (const auto& [name, t] : by_seed) {
        // n is at least 1, because an entry is created only when a load is tallied, so the mean
        // never divides by zero.
        const int n = t.loaded + t.refused + t.unanswered;
        std::printf("%-16s %7d %7d %10d %9.1f %11.1f\n", name.toUtf8().constData(), t.loaded, t.refused, t.unanswered, 1000 * t.seconds / n, 1000 * t.slowest);
        all.loaded += t.loaded, all.refused += t.refused, all.unanswered += t.unanswered;
        all.slowest = std::max(all.slowest, t.slowest);
    }
    std::printf("%-16s %7d %7d %10d %9s %11.1f\n\nreasons:\n", "all", all.loaded, all.refused, all.unanswered, "", 1000 * all.slowest);
    for (const auto& [reason, n] : by_reason)
        std::printf("%6d  %s\n", n, reason.c_str());
    std::printf("\nkinds of damage:\n");
    for (const auto& [kind, n] : by_kind)
        std::printf("%6d  %s\n", n, kind.c_str());
    // The exit code fails the run if any file had neither a picture nor a reason naming it.
    return all.unanswered == 0 ? 0 : 1;
}

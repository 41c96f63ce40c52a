// The sheet author's preview, rebuilt again and again as an editor saves:
//
//   konfidor_bench_preview memory SHEET DEVICE N
//       prints the resident memory (kB) after the first build and after N rebuilds;
//   konfidor_bench_preview rebuild
//       prints the milliseconds of a rebuild of the 500-widget bench sheet (the
//       least of 15, each tearing the last build down first).
#include "app/preview/SheetPreview.h"
#include "bench/BenchSheet.h"
#include "platform/dialogs/OperatorDialogs.h"
#include "platform/dialogs/RecordingDialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

long residentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RecordingDialogs dialogs;
    OperatorDialogs::install(&dialogs);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.value(1) == QLatin1String("memory") && arguments.size() == 5) {
        SheetPreview preview(arguments[2], arguments[3]);
        preview.rebuild();
        const long first = residentKb();
        for (int i = arguments[4].toInt(); i > 0; --i)
            preview.rebuild();
        std::printf("%ld %ld\n", first, residentKb());
        return 0;
    }
    if (arguments.value(1) == QLatin1String("rebuild")) {
        QTemporaryDir folder;
        const QString sheet = folder.filePath(QStringLiteral("bench.xml"));
        QFile out(sheet);
        if (!out.open(QIODevice::WriteOnly) || out.write(BenchSheet::SheetText()) < 0)
            return 1;
        out.close();
        SheetPreview preview(sheet, QString());
        preview.rebuild();
        double best = 0;
        for (int i = 0; i < 15; ++i) {
            QElapsedTimer clock;
            clock.start();
            preview.rebuild();
            const double ms = double(clock.nsecsElapsed()) / 1e6;
            best = i == 0 ? ms : std::min(best, ms);
        }
        std::printf("%.3f %d\n", best, preview.lastBuild().widgets);
        return 0;
    }
    std::fputs("usage: konfidor_bench_preview memory SHEET DEVICE N | rebuild\n", stderr);
    return 2;
}

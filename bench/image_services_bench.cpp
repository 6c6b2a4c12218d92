// Times the host's heavy image work and reports the peak memory it took:
//   image_services_bench heic <file.heic> [runs]
//   image_services_bench pdf <file.pdf> [maxDimension] [runs]
#include "host/desktop/desktop_services.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTextStream>

#include <sys/resource.h>

using namespace tarvik;

namespace {

// The kernel keeps this as a high-water mark, in kilobytes on Linux: it never falls when memory is
// freed, so only the difference of two readings says anything.
long peakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments();
    if (args.size() < 3 || (args[1] != QLatin1String("heic") && args[1] != QLatin1String("pdf"))) {
        out << "usage: " << args.value(0)
            << " heic <file> [runs] | pdf <file> [maxDimension] [runs]\n";
        return 2;
    }
    const bool pdf = args[1] == QLatin1String("pdf");
    // The fourth argument is the size limit for pdf but the run count for heic, hence the shifting
    // index below.
    const int maxDimension = pdf ? args.value(3, QStringLiteral("800")).toInt() : 0;
    // At least one run, so that 0 or unreadable text cannot lead to a division by zero in the
    // average.
    const int runs = qMax(1, args.value(pdf ? 4 : 3, QStringLiteral("3")).toInt());

    DesktopServices services;
    // Read once the application and services exist, which keeps their start-up memory out of the
    // reported figure.
    const long baseKb = peakRssKb();
    QElapsedTimer timer;
    qint64 bytes = 0;
    timer.start();
    for (int i = 0; i < runs; ++i) {
        const ChannelReply reply = pdf ? services.renderPdfPage(args[2], maxDimension)
                                       : services.convertHeicToJpeg(args[2]);
        if (!reply.isSuccess()) {
            out << "failed: " << reply.errorText() << "\n";
            return 1;
        }
        bytes = reply.value().toString().size();
    }
    // The time is an average, 900 ms over 3 runs giving 300, while the peak spans all runs
    // together.
    out << (pdf ? "renderPdfPage" : "convertHeicToJpeg") << ": "
        << double(timer.elapsed()) / runs << " ms per call, reply " << bytes / 1024
        << " KiB of Base64, peak memory " << (peakRssKb() - baseKb) / 1024
        << " MiB above start\n";
    return 0;
}

// Renders the program's SVG icon as the PNGs of the icon theme's fixed sizes, for
// desktops and software centres that want pixels: tarvik-render-icon SVG FOLDER SIZE...
// writes FOLDER/NxN/apps/<name of SVG>.png for each size.
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Runs during the build, where there may be no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 4) {
        std::fprintf(stderr, "usage: tarvik-render-icon SVG FOLDER SIZE...\n");
        return 2;
    }
    const QString svg = arguments.at(1);
    const QString name = QFileInfo(svg).completeBaseName() + QStringLiteral(".png");
    for (const QString &argument : arguments.mid(3)) {
        const int size = argument.toInt();
        QImageReader reader(svg);
        reader.setScaledSize(QSize(size, size));
        const QImage image = reader.read();
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(arguments.at(2)).arg(size);
        if (image.isNull() || !QDir().mkpath(folder) || !image.save(folder + u'/' + name)) {
            std::fprintf(stderr, "tarvik-render-icon: cannot render %s at %d px: %s\n",
                         qPrintable(svg), size, qPrintable(reader.errorString()));
            return 1;
        }
    }
    return 0;
}

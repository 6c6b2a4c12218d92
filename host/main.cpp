#include "host/host_channel.h"
#include "services/native_channel.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tarvik"));
    QCoreApplication::setApplicationName(QStringLiteral("Tarvik"));

    // The channel is answered before any app code runs, so start-up may use it.
    HostChannel channel;
    NativeChannel::instance().install(&channel);

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Tarvik"));
    window.show();
    return app.exec();
}

#pragma once

// A folder of real files standing in for the home screen in the date flow tests:
// it lists with the real folder service over the real host channel, and records
// the notifications and selections the flows make.

#include "exif_test_files.h"
#include "screens/date_flow_host.h"
#include "services/file_service.h"
#include "support/host_fixture.h"

#include <QCoroTask>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

class DateFlowFixture
{
public:
    DateFlowFixture() { window.resize(800, 600); }

    QString path(const QString &name) const { return dir.filePath(name); }

    QString jpeg(const QString &name, const QString &exifDate = {})
    {
        const QString made = FixtureFiles::makeJpeg(dir.path(), name);
        if (!exifDate.isEmpty())
            FixtureFiles::exiftool(made, {QStringLiteral("-DateTimeOriginal=") + exifDate});
        return made;
    }

    QString text(const QString &name)
    {
        FixtureFiles::write(path(name), "text");
        return path(name);
    }

    static bool setDates(const QString &file, const QDateTime &created, const QDateTime &modified)
    {
        return HostFixture::call(QStringLiteral("setFileDates"),
                                 QVariantMap{{QStringLiteral("path"), file},
                                             {QStringLiteral("created"),
                                              double(created.toMSecsSinceEpoch())},
                                             {QStringLiteral("modified"),
                                              double(modified.toMSecsSinceEpoch())}})
            .isSuccess();
    }

    void list() { QCoro::waitFor(navigateTo(dir.path())); }

    QCoro::Task<> navigateTo(QString folder)
    {
        const FileService::Listing listing = co_await fileService.listDirectory(folder);
        files = listing.items;
        current = folder;
        selection.clear();
        ++listings;
    }

    const FileItem *item(const QString &name) const
    {
        for (const FileItem &file : files)
            if (file.name() == name)
                return &file;
        return nullptr;
    }

    QStringList names() const
    {
        QStringList out = QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                                                     QDir::Name);
        return out;
    }

    DateFlowHost host()
    {
        DateFlowHost h;
        h.files = [this] { return files; };
        h.selectedPaths = [this] { return selection; };
        h.currentPath = [this] { return current; };
        h.notify = [this](const QString &text, int ms) {
            notifications.append(text);
            durations.append(ms);
        };
        h.navigateTo = [this](QString folder) { return navigateTo(std::move(folder)); };
        h.select = [this](const QStringList &paths) { selection = paths; };
        h.dialogParent = &window;
        return h;
    }

    HostFixture channel;
    QTemporaryDir dir;
    FileService fileService;
    QWidget window;
    QList<FileItem> files;
    QStringList selection;
    std::optional<QString> current;
    QStringList notifications;
    QList<int> durations;
    int listings = 0;
};

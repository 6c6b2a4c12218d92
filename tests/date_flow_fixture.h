#pragma once

// A folder of real files under the home screen's state, for the date flow tests: it
// lists with the real folder service over the real host channel, shows the real
// dialogs over a window of its own, and records the notifications the flows make.

#include "exif_test_files.h"
#include "screens/dialog_prompts.h"
#include "screens/home_state.h"
#include "support/host_fixture.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

using namespace tarvik;

// The screen's prompts with the notification bar replaced by a record.
class RecordingPrompts : public DialogPrompts
{
public:
    explicit RecordingPrompts(QWidget *window) : DialogPrompts(window, nullptr) {}

    void notify(const QString &text, Notice notice) override
    {
        notifications.append(text);
        durations.append(durationMs(notice));
    }

    QStringList notifications;
    QList<int> durations;
};

class DateFlowFixture
{
public:
    DateFlowFixture() : prompts(&window)
    {
        window.resize(800, 600);
        // Navigations only: the re-listings the folder's watch adds are not counted.
        QObject::connect(&state, &HomeState::navigationStarted, [this] { ++listings; });
    }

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

    void list() { QCoro::waitFor(state.navigateTo(dir.path())); }

    const FileItem *item(const QString &name) const
    {
        for (const FileItem &file : state.files())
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

    const QStringList &selection() const { return state.selectedPaths(); }
    const QStringList &notifications() const { return prompts.notifications; }
    const QList<int> &durations() const { return prompts.durations; }

    HostFixture channel;
    QTemporaryDir dir;
    QWidget window;
    HomeState state;
    RecordingPrompts prompts;
    int listings = 0;
};

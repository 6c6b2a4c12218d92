/*
 * Implements the UserPrompts questions with real windows, while letting a caller replace four
 * kinds of them with functions. An asker that is set takes the place of its dialog entirely, so it
 * has to be set before the question is asked; one left empty means the dialog opens. The parent
 * window and the bar are not owned and are watched through QPointer, since either can be destroyed
 * before this object.
 */
#pragma once

#include "screens/user_prompts.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace tarvik {

class NotificationBar;

// The home screen's way of asking the user: the confirmation dialogs and the
// progress window over the screen's window, messages in its notification bar.
class DialogPrompts : public UserPrompts
{
    // Supplies tr() with this class as the translation context, without needing Q_OBJECT.
    Q_DECLARE_TR_FUNCTIONS(DialogPrompts)

public:
    // Answers in place of a confirmation dialog, for tests that drive the whole screen.
    using DateAssignmentAsker = std::function<QCoro::Task<bool>(QList<DateSyncPreview>)>;
    using FileDateCopyAsker = std::function<QCoro::Task<bool>(FileDateCopyPlan)>;
    using LocationAssignmentAsker =
        std::function<QCoro::Task<bool>(LocationBucket, QList<LocationSyncPreview>)>;
    using LossyTurnAsker = std::function<QCoro::Task<LossyTurn>(QStringList)>;

    // `bar` may be null: messages then go nowhere.
    DialogPrompts(QWidget *dialogParent, NotificationBar *bar);

    static int durationMs(Notice notice);

    // Passing an empty function brings the dialog back, as the question tests the asker before
    // calling it.
    void setDateAssignmentAsker(DateAssignmentAsker asker) { m_dateAsker = std::move(asker); }
    void setFileDateCopyAsker(FileDateCopyAsker asker) { m_copyAsker = std::move(asker); }
    void setLocationAssignmentAsker(LocationAssignmentAsker asker)
    {
        m_locationAsker = std::move(asker);
    }
    void setLossyTurnAsker(LossyTurnAsker asker) { m_lossyTurnAsker = std::move(asker); }

    void notify(const QString &text, Notice notice) override;
    QCoro::Task<bool> confirmDateAssignment(const QList<DateSyncPreview> &previews) override;
    // zone is written only when the user accepts the dialog, and must stay alive until the
    // returned task is done.
    QCoro::Task<bool> confirmDateAssignment(const QList<DateSyncPreview> &previews,
                                            ZoneChoice &zone) override;
    QCoro::Task<bool> confirmFileDateCopy(const FileDateCopyPlan &plan) override;
    QCoro::Task<bool> confirmFileDateCopy(const FileDateCopyPlan &plan,
                                          ZoneChoice &zone) override;
    QCoro::Task<bool> confirmLocationAssignment(
        const LocationBucket &bucket, const QList<LocationSyncPreview> &previews) override;
    std::unique_ptr<BatchProgress> dateProgress(const DateBucket &bucket, int files) override;
    std::unique_ptr<BatchProgress> exifProgress(int files) override;
    QCoro::Task<bool> confirmDateShift(DateShiftState &state) override;
    QCoro::Task<QStringList> chooseTrackFiles() override;
    QCoro::Task<bool> confirmGeotag(GeotagState &state) override;
    std::unique_ptr<BatchProgress> geotagProgress(int files) override;
    QCoro::Task<LossyTurn> chooseLossyTurn(const QStringList &names) override;

private:
    // Shared by the three public progress functions, which differ only in their label.
    std::unique_ptr<BatchProgress> progress(const QString &label, int files);

    // Turns null when the window is destroyed; a dialog made after that has no parent.
    QPointer<QWidget> m_dialogParent;
    QPointer<NotificationBar> m_bar;
    DateAssignmentAsker m_dateAsker;
    FileDateCopyAsker m_copyAsker;
    LocationAssignmentAsker m_locationAsker;
    LossyTurnAsker m_lossyTurnAsker;
};

} // namespace tarvik

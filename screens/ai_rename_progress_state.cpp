/*
 * Holds what the progress dialog of an AI run shows, and passes the user's pause, cancel and
 * answers on to the service. The service's records come in through apply, which updates the state
 * and emits changed for the dialog to redraw. A run starts with startProcessing and is over once
 * m_complete is set; m_listening decides whether the service's signals still count. While an
 * answer is awaited, a one-second ticker adds the waiting time to the status line.
 */
#include "screens/ai_rename_progress_state.h"

#include "services/ai/ai_rename_service.h"
#include "services/ai/people_memory.h"

namespace tarvik {

AiRenameProgressState::AiRenameProgressState(QList<FileItem> files, AiRenameSetupResult setup,
                                             AiRenameService *service,
                                             PreferencesService &preferences, QObject *parent)
    : QObject(parent),
      m_files(std::move(files)),
      m_setup(std::move(setup)),
      m_service(service),
      m_preferences(preferences),
      m_statusText(tr("Starting..."))
{
    // Takes ownership: the service is deleted with this object.
    m_service->setParent(this);
    connect(m_service, &AiRenameService::progress, this, &AiRenameProgressState::apply);
    connect(m_service, &AiRenameService::failed, this, &AiRenameProgressState::streamFailed);
    connect(m_service, &AiRenameService::finished, this, &AiRenameProgressState::streamEnded);
    m_waitTicker.setInterval(1000);
    connect(&m_waitTicker, &QTimer::timeout, this, [this] {
        noteWaited(std::chrono::seconds(m_waitClock.elapsed() / 1000));
    });
}

// The dialog went away: the run stops with it and nothing more arrives.
AiRenameProgressState::~AiRenameProgressState()
{
    // Done here because the service, as a child, is destroyed only after this body has run.
    if (m_listening)
        m_service->stopListening();
}

void AiRenameProgressState::startProcessing()
{
    // Set before the call, so that a record emitted from within processImages is not ignored.
    m_listening = true;
    m_service->processImages(m_setup.batchSize, m_setup.interactiveMode, m_files,
                             m_setup.humanReadableNames, PeopleMemory(m_preferences).profiles(),
                             m_setup.maxDimension, m_setup.model, m_setup.userContext);
}

// Gives the first file with this name; when two folders hold the same name, the later one is not
// found.
std::optional<QString> AiRenameProgressState::pathOf(const QString &fileName) const
{
    for (const FileItem &file : m_files)
        if (file.name() == fileName)
            return file.path();
    return std::nullopt;
}

void AiRenameProgressState::apply(const AiRenameProgress &record)
{
    if (!m_listening)
        return;
    // The record counts from 0, the texts from 1: index 2 of 5 reads "3 of 5".
    m_current = record.currentIndex + 1;
    // Replaced, not added up: each record carries the cost as it stands.
    m_cost = record.cost;
    // Any record ends the wait before it; only the processing case starts a new one.
    setBusyStatus(QString(), false);
    switch (record.status) {
    case AiRenameStatus::processing:
        m_busy = true;
        setBusyStatus(tr("Analyzing image %1 of %2...").arg(m_current).arg(total()), true);
        m_currentFileName = record.fileName;
        m_currentImagePath = pathOf(record.fileName);
        break;
    case AiRenameStatus::completed:
        if (record.suggestion)
            m_suggestions.append(*record.suggestion);
        // After the last image the run is not over: it stays busy until the narrative arrives.
        if (m_current < total()) {
            m_busy = false;
            m_statusText = tr("Analyzed %1 of %2").arg(m_current).arg(total())
                + (record.fromCache ? tr(" (from cache)") : QString());
        } else {
            m_busy = true;
            m_statusText = tr("Generating narrative summary...");
        }
        break;
    case AiRenameStatus::error:
        m_busy = false;
        m_statusText = tr("Error on %1 of %2").arg(m_current).arg(total());
        if (record.error)
            m_errors.append(record.fileName + QStringLiteral(": ") + *record.error);
        break;
    case AiRenameStatus::summarizing:
        m_busy = true;
        m_statusText = tr("Summarizing batch context — this may take a moment...");
        m_currentFileName.reset();
        m_currentImagePath.reset();
        break;
    case AiRenameStatus::done:
        m_complete = true;
        m_busy = false;
        m_statusText = record.stopNotice.value_or(tr("Analysis complete"));
        m_narrative = record.narrativeSummary;
        m_discoveredPeople = record.discoveredPeople.value_or(QList<PersonProfile>());
        break;
    case AiRenameStatus::awaitingUserInput:
        m_awaitingInput = true;
        m_busy = false;
        m_questionImagePath = record.imagePath;
        m_peopleGuess = record.peopleGuess;
        m_answer.clear();
        m_statusText = tr("Who are these people?");
        // The question's state is announced before questionAsked, and the return keeps changed
        // from being emitted twice.
        Q_EMIT changed();
        Q_EMIT questionAsked();
        return;
    }
    Q_EMIT changed();
}

// Ends the run as complete, with the error as status and in m_failure. m_listening stays set, so
// streamEnded is still handled if it follows.
void AiRenameProgressState::streamFailed(const QString &error)
{
    if (!m_listening)
        return;
    setBusyStatus(QString(), false);
    m_errors.append(error);
    m_failure = error;
    m_complete = true;
    m_busy = false;
    m_awaitingInput = false;
    m_statusText = error;
    m_currentFileName.reset();
    m_currentImagePath.reset();
    Q_EMIT changed();
}

void AiRenameProgressState::streamEnded()
{
    if (!m_listening)
        return;
    m_listening = false;
    m_complete = true;
    // Stops the ticker but leaves the status text, so a failure or stop notice remains readable.
    setBusyStatus(QString(), false);
    Q_EMIT changed();
}

// With waitsForAnswer false the text is ignored and only the wait is ended; callers set
// m_statusText themselves.
void AiRenameProgressState::setBusyStatus(const QString &text, bool waitsForAnswer)
{
    if (waitsForAnswer) {
        m_statusText = text;
        m_waitingFor = text;
        m_waitClock.start();
        m_waitTicker.start();
    } else {
        m_waitingFor.clear();
        m_waitTicker.stop();
    }
}

namespace {

QString minutesAndSeconds(qint64 seconds)
{
    // Seconds are padded to two digits: 65 gives "1:05".
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

void AiRenameProgressState::noteWaited(std::chrono::seconds waited)
{
    // A quick answer should not make the line flicker; a slow one should not look stuck.
    constexpr std::chrono::seconds worthSaying{10};
    if (m_waitingFor.isEmpty() || m_complete || waited < worthSaying)
        return;
    const auto limit = std::chrono::duration_cast<std::chrono::seconds>(m_service->requestTimeout());
    // Built from m_waitingFor, not from the current status, so the note is replaced each second
    // and does not pile up.
    m_statusText = m_waitingFor + QLatin1Char(' ')
        + tr("(waiting %1 for an answer; gives up after %2)")
              .arg(minutesAndSeconds(waited.count()), minutesAndSeconds(limit.count()));
    Q_EMIT changed();
}

void AiRenameProgressState::togglePause()
{
    if (m_complete)
        return;
    m_paused = !m_paused;
    // Stops the ticker, which would otherwise write over "Paused at" within a second.
    setBusyStatus(QString(), false);
    if (m_paused) {
        m_service->pause();
        m_statusText = tr("Paused at %1 of %2").arg(m_current).arg(total());
    } else {
        m_service->resume();
        m_statusText = tr("Resuming...");
    }
    Q_EMIT changed();
}

// Suggestions gathered so far are kept, so result() can still hand them to the review.
void AiRenameProgressState::cancel()
{
    if (m_complete)
        return;
    m_service->cancel();
    if (m_listening)
        m_service->stopListening();
    // From here on late records, failures and the end signal are dropped and cannot change the
    // cancelled state.
    m_listening = false;
    m_complete = true;
    m_cancelled = true;
    m_awaitingInput = false;
    m_busy = false;
    setBusyStatus(QString(), false);
    // Nothing is analysed any more: the line says where the run stopped.
    m_statusText = tr("Cancelled at %1 of %2").arg(m_current).arg(total());
    m_currentFileName.reset();
    m_currentImagePath.reset();
    Q_EMIT changed();
}

void AiRenameProgressState::submitUserInput()
{
    const QString text = m_answer.trimmed();
    // A blank answer leaves the question open; skipping is a separate step.
    if (text.isEmpty() || !m_awaitingInput)
        return;
    m_awaitingInput = false;
    m_busy = true;
    setBusyStatus(tr("Updating identification and re-analyzing..."), true);
    m_currentFileName.reset();
    m_currentImagePath.reset();
    Q_EMIT changed();
    // Called last, so that a record sent back during the call is not overwritten by the busy state
    // above.
    m_service->provideUserInput(text);
}

// Unlike an answer, skipping starts no waiting clock; the next processing record does.
void AiRenameProgressState::skipUserInput()
{
    if (!m_awaitingInput)
        return;
    m_awaitingInput = false;
    m_busy = true;
    m_statusText = tr("Continuing analysis...");
    Q_EMIT changed();
    m_service->skipUserInput();
}

double AiRenameProgressState::fraction() const
{
    // An empty list gives 0 instead of a division by zero; image 3 of 4 gives 0.75.
    return total() < 1 ? 0.0 : double(m_current) / total();
}

QString AiRenameProgressState::costText() const
{
    return QStringLiteral("$") + QString::number(m_cost, 'f', 3);
}

QString AiRenameProgressState::reviewText() const
{
    const qsizetype count = m_suggestions.size();
    // A failed or cancelled run that has suggestions still offers them for review.
    if ((m_failure || m_cancelled) && count == 0)
        return tr("Close");
    return tr("Review %n Suggestion(s)", nullptr, int(count));
}

QString AiRenameProgressState::pauseText() const
{
    return m_paused ? tr("Resume") : tr("Pause");
}

AiRenameProgressResult AiRenameProgressState::result() const
{
    return {m_suggestions, m_narrative, m_cost, m_discoveredPeople};
}

} // namespace tarvik

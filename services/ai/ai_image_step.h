#pragma once

#include "models/anthropic_message.h"
#include "services/ai/ai_answer_key.h"
#include "services/ai/ai_rename_inputs.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

namespace tarvik {

struct AiRenameRun;

// One photo of a run: the answer kept for it, else the image sent with the
// batch's conversation, the people asked about when the run is interactive,
// and the progress record that says how it went.
class AiImageStep
{
public:
    // False when the run was cancelled before the photo; `sent` becomes true
    // once the batch holds more than answers kept from earlier runs.
    static QCoro::Task<bool> run(std::shared_ptr<AiRenameRun> run, const AiRenameInputs &inputs,
                                 int index, const QString &system,
                                 QList<AnthropicMessage> &conversation,
                                 QSet<QString> &knownNames, bool &sent);

private:
    // The keys the answer for this image with these inputs is kept under.
    static QCoro::Task<std::optional<AiAnswerKey::Keys>> cacheKey(std::shared_ptr<AiRenameRun> run,
                                                                 const AiRenameInputs &inputs,
                                                                 int index, QSet<QString> knownNames);
};

} // namespace tarvik

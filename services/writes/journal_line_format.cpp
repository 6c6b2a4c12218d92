/*
 * Turns file states and change kinds into JSON and rebuilds a step by laying its lines over it one
 * at a time. A line is sorted by which key it carries: one with `change` creates or replaces an
 * entry in `step.changes`, while follow-up lines find their entry through changeAt() and amend it.
 * Both directions must agree on key names and on what a missing key means, since toJson() leaves
 * unknown values out and stateFromJson() then leaves them unset. Values of the wrong type are
 * treated as missing rather than raised as errors.
 */
#include "services/writes/journal_line_format.h"

namespace tarvik {

using json = nlohmann::ordered_json;

namespace {

std::string utf8(const QString &text)
{
    return text.toStdString();
}

// Gives null for an index that is no integer or has no entry yet, so a follow-up line about an
// unknown change is dropped. With three changes, 2 finds the last one and 3 gives null. The
// pointer lasts only until `step.changes` is resized.
JournalChange *changeAt(JournalStep &step, const json &index)
{
    if (!index.is_number_integer())
        return nullptr;
    const int i = index.get<int>();
    if (i < 0 || i >= int(step.changes.size()))
        return nullptr;
    return &step.changes[size_t(i)];
}

} // namespace

// Must accept exactly the names kindName() writes. The Content returned with `ok` false is a
// filler, so `ok` has to be checked before the kind is used.
JournalChangeKind JournalLineFormat::kindFrom(const QString &name, bool &ok)
{
    ok = true;
    if (name == QLatin1String("rename"))
        return JournalChangeKind::Rename;
    if (name == QLatin1String("content"))
        return JournalChangeKind::Content;
    if (name == QLatin1String("dates"))
        return JournalChangeKind::Dates;
    if (name == QLatin1String("trash"))
        return JournalChangeKind::Trash;
    if (name == QLatin1String("create"))
        return JournalChangeKind::Create;
    ok = false;
    return JournalChangeKind::Content;
}


void JournalLineFormat::applyLine(JournalStep &step, const json &line, qsizetype maxChanges)
{
    // The first key found in this order decides what the line is. `before` and `after` occur in
    // several sorts of line, so they cannot tell them apart.
    if (line.contains("change")) {
        bool known = false;
        JournalChange change;
        change.index = int(step.changes.size());
        change.kind = kindFrom(textOf(line.value("kind", json())), known);
        // Changes announced from several threads may reach the file out of order.
        const json index = line["change"];
        // Checked as 64 bits before narrowing to int, and before the resize below, so a damaged
        // index cannot ask for a huge list. With `maxChanges` 4, index 3 is taken and 4 is
        // dropped.
        if (!known || !index.is_number_integer() || index.get<qint64>() < 0
            || index.get<qint64>() >= qint64(maxChanges))
            return;
        change.index = int(index.get<qint64>());
        change.before = JournalLineFormat::stateFromJson(line.value("before", json::object()));
        change.after = JournalLineFormat::stateFromJson(line.value("after", json::object()));
        change.beforeBlob = textOf(line.value("beforeBlob", json()));
        change.beforeBlobKind = textOf(line.value("beforeBlobKind", json()));
        // If change 2 is read first, the list grows to three entries, and 0 and 1 stay blank until
        // their own lines fill them.
        if (size_t(change.index) >= step.changes.size())
            step.changes.resize(size_t(change.index) + 1);
        // Replaces the whole entry, flags included, so a change's line has to come before the
        // follow-up lines about it.
        step.changes[size_t(change.index)] = change;
    } else if (line.contains("abandoned")) {
        if (JournalChange *change = changeAt(step, line["abandoned"]))
            change->abandoned = true;
    } else if (line.contains("trashed")) {
        if (JournalChange *change = changeAt(step, line["trashed"])) {
            // The place in the trash is known only after the move, so it arrives here and not in
            // the change's own line.
            change->after = JournalLineFormat::stateFromJson(line.value("after", json::object()));
            change->completed = true;
        }
    } else if (line.contains("undone") || line.contains("redone")) {
        // Both outcomes share one branch. States and blob are replaced only when the line carries
        // them; otherwise the earlier values stand.
        const bool undo = line.contains("undone");
        JournalChange *change = changeAt(step, undo ? line["undone"] : line["redone"]);
        if (!change)
            return;
        change->undone = undo;
        if (line.contains("before"))
            change->before = JournalLineFormat::stateFromJson(line["before"]);
        if (line.contains("after"))
            change->after = JournalLineFormat::stateFromJson(line["after"]);
        if (line.contains("afterBlob")) {
            change->afterBlob = textOf(line["afterBlob"]);
            change->afterBlobKind = textOf(line.value("afterBlobKind", json()));
        }
    } else if (line.contains("settled")) {
        // The file as the change really left it (a time the file system could not hold).
        if (JournalChange *change = changeAt(step, line["settled"]); change && line.contains("after"))
            change->after = JournalLineFormat::stateFromJson(line["after"]);
    } else if (line.contains("keeping")) {
        // An undo's copy of what it was about to replace, noted before it did.
        if (JournalChange *change = changeAt(step, line["keeping"])) {
            // `undone` is left alone here: the copy is noted, but the change counts as undone only
            // once its own line says so.
            if (line.contains("afterBlob")) {
                change->afterBlob = textOf(line["afterBlob"]);
                change->afterBlobKind = textOf(line.value("afterBlobKind", json()));
            }
            if (line.contains("after"))
                change->after = JournalLineFormat::stateFromJson(line["after"]);
        }
    } else if (line.contains("event")) {
        // Sets the flag of the whole step, apart from the `undone` flag of each change. Other
        // event names are ignored.
        const QString event = textOf(line["event"]);
        if (event == QLatin1String("undo"))
            step.undone = true;
        else if (event == QLatin1String("redo"))
            step.undone = false;
    }
}

json JournalLineFormat::toJson(const JournalFileState &state)
{
    json out;
    out["path"] = utf8(state.path);
    if (state.device)
        out["device"] = *state.device;
    if (state.inode)
        out["inode"] = *state.inode;
    if (state.size)
        out["size"] = *state.size;
    if (state.modifiedNs)
        out["modifiedNs"] = *state.modifiedNs;
    if (state.birthNs)
        out["birthNs"] = *state.birthNs;
    // Three cases must survive the round trip: no key when the record was not looked up, null when
    // the file is known to have none, and base64 text for its bytes.
    if (state.createdKnown)
        out["createdRecord"] = state.createdRecord
                                   ? json(state.createdRecord->toBase64().toStdString())
                                   : json();
    if (!state.hash.isEmpty())
        out["xxh128"] = utf8(state.hash);
    // A negative head size means the content was not split, so head size and tail digest are left
    // out together.
    if (state.headSize >= 0) {
        out["headSize"] = state.headSize;
        out["tailXxh128"] = utf8(state.tailHash);
    }
    return out;
}

JournalFileState JournalLineFormat::stateFromJson(const json &in)
{
    JournalFileState state;
    if (!in.is_object())
        return state;
    state.path = textOf(in.value("path", json()));
    // The parser marks non-negative integers as unsigned, so a negative device or inode is dropped
    // instead of wrapping to a huge number.
    if (in.contains("device") && in["device"].is_number_unsigned())
        state.device = in["device"].get<quint64>();
    if (in.contains("inode") && in["inode"].is_number_unsigned())
        state.inode = in["inode"].get<quint64>();
    if (in.contains("size") && in["size"].is_number_integer())
        state.size = in["size"].get<qint64>();
    if (in.contains("modifiedNs") && in["modifiedNs"].is_number_integer())
        state.modifiedNs = in["modifiedNs"].get<qint64>();
    if (in.contains("birthNs") && in["birthNs"].is_number_integer())
        state.birthNs = in["birthNs"].get<qint64>();
    // The key alone makes the record known; a null value then says that there is none.
    if (in.contains("createdRecord")) {
        state.createdKnown = true;
        if (in["createdRecord"].is_string())
            state.createdRecord =
                QByteArray::fromBase64(QByteArray::fromStdString(in["createdRecord"]));
    }
    state.hash = textOf(in.value("xxh128", json()));
    if (in.contains("headSize") && in["headSize"].is_number_integer()) {
        state.headSize = in["headSize"].get<qint64>();
        state.tailHash = textOf(in.value("tailXxh128", json()));
    }
    return state;
}

QString JournalLineFormat::textOf(const json &value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

// These names are stored on disk. Changing one would make kindFrom() reject the lines already
// written with it.
QString JournalLineFormat::kindName(JournalChangeKind kind)
{
    switch (kind) {
    case JournalChangeKind::Rename:
        return QStringLiteral("rename");
    case JournalChangeKind::Content:
        return QStringLiteral("content");
    case JournalChangeKind::Dates:
        return QStringLiteral("dates");
    case JournalChangeKind::Trash:
        return QStringLiteral("trash");
    case JournalChangeKind::Create:
        return QStringLiteral("create");
    }
    return {};
}

} // namespace tarvik

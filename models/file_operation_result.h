#pragma once

#include <QString>

namespace tarvik {

// The outcome of one single-file action (rename, Move to Trash, rotate). `path` is
// where the file is afterwards (also on a failure that came after the file was
// changed); `message` is the text for the user when the action did not fully happen.
struct FileOperationResult
{
    enum class Status {
        Done,
        Unchanged,    // nothing to do: the new name is the old one
        Refused,      // refused before anything was touched (the name is taken)
        NotDecodable, // rotation: no decoder recognises the content
        Failed,       // a step failed; steps already done stay done
    };

    Status status = Status::Done;
    QString path;
    QString message;

    bool done() const { return status == Status::Done; }

    static FileOperationResult succeeded(QString path)
    {
        return {Status::Done, std::move(path), {}};
    }
    static FileOperationResult failed(Status status, QString message)
    {
        return {status, {}, std::move(message)};
    }
};

} // namespace tarvik

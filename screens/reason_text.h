#pragma once

#include <QCoreApplication>
#include <QString>

namespace tarvik {

// Why a file or a track was left alone, as the window shows it. The services
// give their reasons in English, as tarvik-cli prints them; the window says the
// ones it knows in the user's language and any other as it came.
class ReasonText
{
    Q_DECLARE_TR_FUNCTIONS(ReasonText)
public:
    static QString shown(const QString &reason);
};

} // namespace tarvik

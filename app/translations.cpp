#include "app/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace tarvik {

namespace {

bool install(const QLocale &locale, const QString &name, const QString &folder)
{
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(locale, name, QStringLiteral("_"), folder)
        && QCoreApplication::installTranslator(translator)) {
        return true;
    }
    delete translator;
    return false;
}

// The source texts are English, but "%n files" needs a catalogue to read "1 file".
// Installed first, so that another language's catalogue, installed later, wins.
void installEnglishPlurals()
{
    install(QLocale(QLocale::English), QStringLiteral("tarvik"), QStringLiteral(":/i18n"));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installEnglishPlurals)

void installTranslations(const QLocale &locale)
{
    if (locale.language() == QLocale::English || locale.language() == QLocale::C)
        return;
    install(locale, QStringLiteral("qtbase"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    install(locale, QStringLiteral("tarvik"), QStringLiteral(":/i18n"));
}

} // namespace tarvik

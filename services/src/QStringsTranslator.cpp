#include "QStringsTranslator.h"

#include "CLanguageTools.h"
#include "StringResources.h"

#include <QDir>

bool QStringsTranslator::load(
    const QString& locale, const QString& name, const QString& folder, const QString&, const QString&)
{
    // The language file that maps the locale lies beside the translations.
    if (!folder.isEmpty())
        CLanguageTools::OverrideLanguagesXMLPath(CAtlString(folder));
    const unsigned int languageId = CLanguageTools::GetLangId(CAtlString(locale));

    QString filesFolder = folder;
    // An empty folder would turn "/Languages" into a path from the root.
    if (!folder.isEmpty() && !folder.contains(QLatin1String("Languages"), Qt::CaseInsensitive)) {
        QDir dir(folder);
        if (dir.cd(QStringLiteral("Languages")))
            filesFolder = folder + QStringLiteral("/Languages");
    }
    return CResourceManagerFactory::Initialize(
        languageId, COrvanDirectoryPath(CAtlString(filesFolder)), CAtlString(name));
}

QString QStringsTranslator::translate(
    const char* /*context*/, const char* sourceText, const char* disambiguation, int /*n*/) const
{
    if (sourceText == nullptr)
        return QString();
    return GetTranslatedString(sourceText, disambiguation);
}

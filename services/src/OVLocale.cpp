#include "OVLocale.h"

#include "CORVANLanguageSettingsCache.h"
#include "Language.h"
#include "Preferences.h"
#include "QStringsTranslator.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QSettings>

namespace {

QString& overrideLocale()
{
    static QString _overrideLocale;
    return _overrideLocale;
}

// Every load of the module fills and installs this one translator.
QStringsTranslator& translator()
{
    static QStringsTranslator m_translator;
    return m_translator;
}

QString readInstallPath(const wchar_t* keyPath, const wchar_t* valueName)
{
    DWORD status = 0;
    return QString(GetPreferenceString(0, keyPath, valueName, CAtlString(), &status, CAtlString()));
}

bool installForLocale(
    const QString& locale, const QString& name, const QString& folder, QApplication& application)
{
    if (InstallTranslator(locale, name, folder)) {
        const CAtlString rightToLeft
            = GetAttributeFromLanguagesXML(CAtlString(locale), "Code", "RightToLeft");
        application.setLayoutDirection(rightToLeft == L"1" ? Qt::RightToLeft : Qt::LeftToRight);
        return true;
    }
    // English needs no translation; any other failure keeps the direction.
    if (locale.startsWith(QLatin1String("en"))) {
        application.setLayoutDirection(Qt::LeftToRight);
        return true;
    }
    return false;
}

// The "Languages" folder beside the executable's folder.
bool defaultLanguagesFolder(QString& folder)
{
    const QString executableFolder = QCoreApplication::applicationDirPath();
    if (executableFolder.isEmpty())
        return false;
    QDir dir(executableFolder);
    if (!dir.exists() || !dir.cdUp())
        return false;
    folder = dir.absolutePath() + QStringLiteral("/Languages/");
    return true;
}

} // namespace

bool InstallTranslator(const QString& locale, const QString& name, const QString& folder)
{
    if (name.isEmpty() || !translator().load(locale, name, folder, QString(), QString()))
        return false;
    // Kept once, in front of the others.
    QCoreApplication::removeTranslator(&translator());
    return QCoreApplication::installTranslator(&translator());
}

namespace OVLocale {

void OverrideLocale(const QString& locale)
{
    overrideLocale() = locale;
}

QString GetCurrentLocaleDirName(bool useProductLanguage)
{
    if (!overrideLocale().isEmpty())
        return overrideLocale();
    if (useProductLanguage)
        return QString(
            CORVANLanguageSettingsCache::GetInstance(CAtlString())->GetCurrentUserLanguageLocaleCode());
    QString locale;
    GetSystemLocale(locale);
    return locale;
}

bool LoadExplicitTranslator(
    const QString& name, const QString& folder, QApplication& application, bool useProductLanguage)
{
    return installForLocale(GetCurrentLocaleDirName(useProductLanguage), name, folder, application);
}

bool LoadExplicitTranslator(const QString& applicationName, const QString& folder, QApplication& application,
    const char* translatorName)
{
    const QString name = translatorName ? QString::fromUtf8(translatorName) : applicationName;
    QString locale;
    GetLocaleNameForApp(locale,
        QStringLiteral("Software\\Orvan Technologies\\Language Setup\\") + applicationName,
        QStringLiteral("LanguageID"));
    return installForLocale(locale, name, folder, application);
}

bool LoadDefaultTranslator(const QString& name, QApplication& application, bool useProductLanguage)
{
    QString folder;
    if (!defaultLanguagesFolder(folder))
        return false;
    return LoadExplicitTranslator(name, folder, application, useProductLanguage);
}

bool LoadDefaultTranslator(
    const QString& applicationName, QApplication& application, const char* translatorName)
{
    QString folder;
    if (!defaultLanguagesFolder(folder))
        return false;
    return LoadExplicitTranslator(applicationName, folder, application, translatorName);
}

bool LoadTranslator(const QString& name, QApplication& application)
{
    const QString drivers = readInstallPath(
        L"Software\\Orvan Technologies\\Orvan Board Drivers\\Install Information", L"Drivers Directory");
    if (drivers.isEmpty())
        return false;
    return LoadExplicitTranslator(name, drivers + QStringLiteral("/Languages/"), application, true);
}

bool LoadTranslator(eOrvanAppGroup group, QApplication& application)
{
    switch (group) {
    case eOrvanAppGroupBoardSoftware:
        return LoadTranslator(QStringLiteral("BoardSW"), application);
    case eOrvanAppGroupScrivletTools: {
        const QString path = readInstallPath(
            L"Software\\Orvan Technologies\\Scrivlet Software\\Install Information", L"ScrivletExePath");
        return LoadExplicitTranslator(
            QStringLiteral("ScrivletTools"), path + QStringLiteral("/Languages"), application, true);
    }
    }
    return false;
}

void GetLocaleNameForApp(QString& locale, const QString& key, const QString& valueName)
{
    QSettings settings(QStringLiteral("HKEY_CURRENT_USER\\") + key, QSettings::NativeFormat);
    if (settings.contains(valueName)) {
        const unsigned int languageId = settings.value(valueName).toUInt();
        locale = QString(GetAttributeFromLanguagesXML(languageId, "Code"));
    } else {
        GetSystemLocale(locale);
    }
}

bool GetPathForApp(QString& path, const QString& key, const QString& valueName)
{
    QSettings settings(QStringLiteral("HKEY_LOCAL_MACHINE\\") + key, QSettings::NativeFormat);
    path = settings.value(valueName).toString();
    return !path.isEmpty();
}

bool LoadQmTranslator(
    QTranslator& translator, const QString& name, const QString& baseFolder, const QString& locale)
{
    // The locale becomes part of a file name.
    if (!LanguageXml::Language::IsSafeCode(locale))
        return false;
    return translator.load(name + QLatin1Char('_') + locale, baseFolder + QStringLiteral("/Languages/"));
}

bool AdjustString4RTL(QString& text)
{
    if (!text.endsWith(QLatin1Char(')')))
        return false;
    text.append(QChar(0x200E));
    return true;
}

void AdjustTitlebarLayoutDirection(QWidget* /*widget*/) { }

} // namespace OVLocale

#pragma once

// The locale module of the Qt applications: picks the locale an application
// shows itself in and installs the one translator that serves its texts from
// the ".strings" files. Everything runs on the thread that owns the Qt
// application, before windows are shown.

#include "SystemLocale.h"

#include <QString>

class QApplication;
class QTranslator;
class QWidget;

// Fixed to int: a group number from elsewhere that names no group is a
// value the enumeration can hold, and is refused rather than undefined.
enum eOrvanAppGroup : int {
    eOrvanAppGroupBoardSoftware = 0,
    eOrvanAppGroupScrivletTools = 1,
};

namespace OVLocale {

// A non-empty override is the locale, whatever the settings say.
void OverrideLocale(const QString& locale);
// The override, else the product language's locale code (when asked for),
// else the supported system locale.
QString GetCurrentLocaleDirName(bool useProductLanguage);

// Load name's translations from the "Languages" folder beside the
// executable's folder.
bool LoadDefaultTranslator(const QString& name, QApplication& application, bool useProductLanguage);
bool LoadDefaultTranslator(
    const QString& applicationName, QApplication& application, const char* translatorName);
// True when the translation loaded, or when the locale is English and needs
// none; a successful load sets the layout direction from the language file.
bool LoadExplicitTranslator(
    const QString& name, const QString& folder, QApplication& application, bool useProductLanguage);
// The locale is the one the application's language setup names.
bool LoadExplicitTranslator(const QString& applicationName, const QString& folder, QApplication& application,
    const char* translatorName);
// Translations of the board drivers' installation.
bool LoadTranslator(const QString& name, QApplication& application);
bool LoadTranslator(eOrvanAppGroup group, QApplication& application);

void GetLocaleNameForApp(QString& locale, const QString& key, const QString& valueName);
bool GetPathForApp(QString& path, const QString& key, const QString& valueName);
// A Qt translation file name_locale from baseFolder + "/Languages/".
bool LoadQmTranslator(
    QTranslator& translator, const QString& name, const QString& baseFolder, const QString& locale);

// Appends a left-to-right mark after a closing parenthesis so that it stays
// in place in right-to-left text; true when it did.
bool AdjustString4RTL(QString& text);
// Title bars follow the application's direction on this platform.
void AdjustTitlebarLayoutDirection(QWidget* widget);

} // namespace OVLocale

// Loads the module's translator for locale and installs it in the Qt
// application; false when name is empty or the load fails.
bool InstallTranslator(const QString& locale, const QString& name, const QString& folder);

#pragma once

// Owns everything the command line decides: the parsed context, the shared
// configuration, the option table and the one action that Run calls.

#include "CActionParameter.h"
#include "CCmdLineContext.h"
#include "CCommandLineParser.h"
#include "CErrorParameter.h"
#include "CFlagParameter.h"
#include "CMultiValueParameter.h"
#include "CPathParameter.h"
#include "CStringParameter.h"
#include "CValueActionParameter.h"
#include "CmdLineAction.h"
#include "QtEventProxy.h"

#include <QString>
#include <QStringList>
#include <QTranslator>
#include <boost/shared_ptr.hpp>

class QApplication;
class QCoreApplication;

class CApplicationFactory {
public:
    static const QString DEFAULT_STYLE_SHEET;

    CApplicationFactory();
    virtual ~CApplicationFactory();
    CApplicationFactory(const CApplicationFactory&) = delete;
    CApplicationFactory& operator=(const CApplicationFactory&) = delete;

    bool ParseArguments(int argc, char** argv);
    // The index of the first argument that is not UTF-8 (nothing else of
    // the command line was then read), or -1.
    int ArgumentNotUtf8() const { return parser.WordNotUtf8(); }
    // An unknown option, a missing value or another error was reported.
    bool HasParameterErrors() const { return !context.errors.empty(); }
    // The usage text with the errors; its exit code.
    int RunUsage();
    // Windows wanted, neither authorized nor forceuser, and not root.
    bool NeedsElevation() const;
    // The child's exit code.
    int RunElevated();
    // The words of this run, then "--authorized" and "--locale" with the
    // locale. A proxy password is left out: elevation programs log command
    // lines, and the child asks through its proxy dialog instead.
    QStringList GetAuthorizedArguments() const;
    CAtlString GetFullExePath() const;
    CAtlString GetLocale() const;
    bool UsesWindows() const;
    // The chosen action opens a window of its own: the wizard (also after
    // a self-update or a found disc) or any "ui" action.
    bool ShowsWindows() const;
    // An action word was given (without one the wizard runs).
    bool ActionChosen() const { return actionChosen; }
    void SetStylesheet(QApplication* application);
    void InstallAdditionalTranslator(QCoreApplication* application);
    // Nothing to install on this platform.
    void InstallEventFilter(QCoreApplication* application);
    bool OnOpenFileOSX(QObject* watched, QEvent* event);

    bool LoadConfigurationGuid(CAtlString id);
    bool LoadConfigurationPath(CAtlString path);
    void OnConfigurationLoaded(ConfigurationWrapper const* wrapper);

    // Restarted after a self-update: the parked words are parsed again and
    // the wizard (or the error's usage text) runs.
    int JustUpdated();
    int Run();

    const NGallerySet::CCmdLineContext& Context() const { return context; }
    const boost::shared_ptr<ConfigurationWrapper>& Configuration() const { return configuration; }
    QString StyleSheet() const { return styleSheet; }

private:
    CmdLineAction WorkFlowAction(
        int (*operation)(const NGallerySet::CCmdLineContext&, boost::shared_ptr<ConfigurationWrapper>));
    void PutAction(CActionParameter& parameter, const wchar_t* word, CmdLineAction action, bool guiValue);
    void RefuseStrayWords();
    // Hands the parser's reading of the password words to the context.
    void NotePasswordWords();

    QString styleSheet;
    QTranslator translator;
    QtEventProxy eventProxy;
    bool actionChosen = false;
    bool errorChosen = false;
    bool configurationGiven = false;
    NGallerySet::CCmdLineContext context;

    CStringParameter localeParameter;
    CStringParameter proxyParameter;
    CStringParameter userNameParameter;
    CStringParameter passwordParameter;
    CStringParameter uParameter;
    CStringParameter gParameter;
    CPathParameter sourceParameter;
    CPathParameter destinationParameter;
    CValueActionParameter guidParameter;
    CValueActionParameter configurationParameter;
    CMultiValueParameter categoryParameter;
    CMultiValueParameter languageParameter;

    CFlagParameter remoteParameter;
    CFlagParameter allowDownloadParameter;
    CFlagParameter verboseParameter;
    CFlagParameter authorizedParameter;
    CFlagParameter overrideProxyParameter;
    CFlagParameter forceDestParameter;
    CFlagParameter defaultLangParameter;
    CFlagParameter allowCleanupParameter;
    CFlagParameter forceUserParameter;
    CFlagParameter keepConfigsParameter;
    CFlagParameter uiParameter;

    CActionParameter waitForCdParameter;
    CActionParameter teamContentParameter;
    CActionParameter myContentParameter;
    CActionParameter uninstallParameter;
    CActionParameter uninstallAllParameter;
    CActionParameter installAllParameter;
    CActionParameter installSomeParameter;
    CActionParameter registerParameter;
    CActionParameter downloadAllParameter;
    CActionParameter downloadSomeParameter;
    CActionParameter justUpdatedParameter;
    CActionParameter repairParameter;
    CActionParameter helpParameter;
    CActionParameter versionParameter;

    CMultiValueParameter defaultParameter;
    CErrorParameter errorParameter;

    CCommandLineParser parser;
    CmdLineAction action;
    boost::shared_ptr<ConfigurationWrapper> configuration;
    bool noUi = false;
    CFlagParameter noUiParameter;
};

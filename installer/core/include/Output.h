#pragma once

// The installer's numbered messages. Every message goes to standard error
// in English, so that unattended runs leave a log; when asked, the
// translated text is also shown in a box, through one presenter that tests
// and unattended callers can replace.

#include "AfxMessageBox.h"
#include "CAtlStringA.h"

#include <QString>

class Output {
public:
    enum eStrings {
        ConfigurationNotLoaded = 0,
        DestinationNotWritable = 1,
        Title = 2,
        SelectAnotherDirectory = 3,
        PreferencesNotRead = 4,
        PreferencesNotSaved = 5,
        ConfigurationNotCopied = 6,
        DownloadFailed = 7,
        AssociationsNotRegistered = 8,
        SourceNotFound = 9,
        UpdateAvailable = 10,
        UpdateDownloadFailed = 11,
        UninstallComplete = 12,
        AnotherInstance = 13,
        LanguagesNeedUpdate = 14,
        LanguagesNeedUpdateQuestion = 15,
        TooManyLanguages = 16,
        RunFailedQuestion = 17,
        RunCancelled = 18,
        ReadFailed = 19,
    };

    Output() = delete;

    // Fills the table once; later calls do nothing.
    static void Initialize();

    // The English text; empty for a number outside the table.
    static CAtlStringA GetString(eStrings message);
    // With every "%1" replaced by argument.
    static CAtlStringA GetString(eStrings message, const CAtlStringA& argument);
    // Looked up in the translation context "QObject"; English when untranslated.
    static QString GetTranslatedString(eStrings message);
    // The lowest-numbered place marker replaced by argument (UTF-8).
    static QString GetTranslatedString(eStrings message, const CAtlStringA& argument);

    static void Error(eStrings message, bool showBox);
    static void Error(eStrings message, const CAtlStringA& argument, bool showBox);
    // English and a line break to standard error in one write; then, when
    // asked, a modal box with the translated text.
    static void Error(const QString& translated, const CAtlStringA& english, bool showBox);
    // The message as it is, then one line saying which file or folder and
    // why (not translated: it names outside things); in the box below it.
    static void ErrorWithDetail(eStrings message, const CAtlString& detail, bool showBox);

    // A box of the caller's own (icon, title, text, buttons) through the same
    // presenter; the index of the clicked button, or -1.
    static int Show(const AfxMessageBoxRequest& request);

    // Replaces the presenter of the boxes and returns the previous one. An
    // empty presenter restores the modal, stay-on-top message box, which is
    // shown only on the thread of a GUI application.
    static AfxMessageBoxPresenter SetPresenter(AfxMessageBoxPresenter presenter);
    // The presenter set above; empty while the message box is the real one.
    // The wizard shows its own questions through it too.
    static AfxMessageBoxPresenter GetPresenter();
};

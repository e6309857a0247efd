#pragma once

// The windows the operations open. The installer's core links no widgets:
// the wizard library fills this set with one explicit call that the
// program (and every test that wants the real windows) makes before an
// action runs. Nothing registers itself, as the linker drops unreferenced
// objects of static libraries.
//
// An empty hook means there is no such window: dialogs count as cancelled,
// the licence as declined, and the write test falls back to the file
// system's own answer.

#include "CAtlString.h"
#include "COrvanDirectoryPath.h"

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <memory>

class CInstallationController;
class ConfigurationWrapper;
class IProgressWindow;
class IWizardMainWindow;
class ProxyHandler;
class QWidget;

class WorkFlowWindows {
public:
    // Uninstalls the set of a configuration; true asks for message boxes,
    // the widget is the parent of its progress window.
    typedef boost::function<bool(boost::shared_ptr<ConfigurationWrapper>, bool, QWidget*)> UninstallOperation;

    // 1 when accepted or there is no licence, 0 when declined.
    boost::function<int(boost::shared_ptr<ConfigurationWrapper>)> showLicense;
    // The gallery chooser run modally; 0 when cancelled, else the set is
    // loaded into the configuration.
    boost::function<int(boost::shared_ptr<ConfigurationWrapper>, UninstallOperation)> chooseGallery;
    // The wait-for-disc dialog watching the folder; 0 when cancelled, else
    // the folder it found is put into the last argument.
    boost::function<int(
        boost::shared_ptr<ConfigurationWrapper>, const COrvanDirectoryPath&, COrvanDirectoryPath&)>
        waitForDisc;
    // Creates a missing folder, then checks that a file can be made in it.
    boost::function<bool(const CAtlString&)> checkWritePermissions;
    // Lets the user pick a writable folder, starting at the first argument,
    // with the second as title; false when cancelled.
    boost::function<bool(const CAtlString&, const CAtlString&, CAtlString&)> selectFolder;
    // A progress window for the controller's runs, over the parent.
    boost::function<boost::shared_ptr<IProgressWindow>(boost::shared_ptr<CInstallationController>, QWidget*)>
        progressWindow;
    boost::function<std::unique_ptr<IWizardMainWindow>(
        boost::shared_ptr<CInstallationController>, boost::shared_ptr<ConfigurationWrapper>, ProxyHandler*)>
        mainWindow;

    // Replaces the whole set; Get hands out a copy.
    static void Set(const WorkFlowWindows& windows);
    static WorkFlowWindows Get();
    static void Clear();

    // The write test through the hook, or the file system's answer.
    static bool CheckWritePermissions(const CAtlString& folder);
};

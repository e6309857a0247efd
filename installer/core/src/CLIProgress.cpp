/*
 * Turns installation progress reports into console lines. Each report is first passed to the base
 * class, whatever the verbosity, and printed only in verbose mode once its step reaches 100
 * percent. The line is built in one string from the kind of step, the overall percentage, the
 * category title and the name.
 */
#include "CLIProgress.h"

#include "CAtlStringA.h"
#include "CGalleryInstallationItem.h"
#include "ConsoleWrite.h"

#include <string>
#include <unistd.h>

void CLIProgress::InstallationProgress(eGalleryInstallationProgress kind, CGalleryInstallationItem* category,
    const wchar_t* name, int stepPercent, int overallPercent)
{
    IGalleryInstallationObserverChain::InstallationProgress(
        kind, category, name, stepPercent, overallPercent);
    // One line per completed step, not one per report.
    if (!verbose || stepPercent <= 99)
        return;

    std::string text;
    switch (kind) {
    case eGalleryInstallationProgressDownloading:
        text = "Downloading: ";
        break;
    case eGalleryInstallationProgressInstalling:
        text = "Installing: ";
        break;
    case eGalleryInstallationProgressUninstalling:
        text = "Uninstalling: ";
        break;
    case eGalleryInstallationProgressReading:
        text = "Reading: ";
        break;
    case eGalleryInstallationProgressCancelled:
        text = "Canceled\n";
        break;
    case eGalleryInstallationProgressComplete:
        text = "Complete\n";
        break;
    case eGalleryInstallationProgressFailed:
        text = "Failed\n";
        break;
    case eGalleryInstallationProgressRetrievingLanguagePacks:
        text = "Retrieving languages: ";
        break;
    case eGalleryInstallationProgressApplyingLanguagePacks:
        text = "Applying languages: ";
        break;
    default:
        break;
    }
    // A finished download at 40 percent overall reads "Downloading: ", a tab, "[40%] ", then title
    // and name. The cancelled, complete and failed texts end in a line break, so their percentage
    // falls on a second line; an unlisted kind starts at the tab.
    text += " \t[";
    text += std::to_string(overallPercent);
    text += "%] ";
    if (category) {
        const CAtlString title = category->GetTitle(nullptr);
        text += "(";
        text += CAtlStringA(title.GetString()).GetString();
        text += ") ";
    }
    // Category and name are both optional; a null one is left out.
    if (name)
        text += CAtlStringA(name).GetString();
    text += "\n";
    // The whole report in one write: the worker and the main thread share
    // the console.
    WriteWhole(STDOUT_FILENO, text.data(), text.size());
}

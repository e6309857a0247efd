#pragma once

// The application's environment, shared with the lesson software's code: the
// names the process gives Qt, where the program, its resources, tools,
// documentation and language files are, the user's home and desktop, the
// desktop session, the browser to start, the shipped localisations, the
// optional media converters and a few of the board software's preferences.
//
// One object per process, made on the main thread before other threads
// start and never destroyed. Paths taken from the environment and from the
// executable are computed once and cached.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>

class QDir;

class OVAppInfo {
public:
    // Creates the object on the first call; making it sets the process's Qt
    // organisation, organisation domain and application names.
    static OVAppInfo* applicationInfo();

    OVAppInfo(const OVAppInfo&) = delete;
    OVAppInfo& operator=(const OVAppInfo&) = delete;

    QString applicationName() const;
    QString applicationVersion() const;
    QString buildDate() const;
    // The build identifier without its "[:" and ":]" markers.
    QString buildVersion() const;
    static QString removeBuildMarkers(const QString& text);

    // $HOME; empty when unset, and then read again at the next call.
    QString homePath() const;
    // The home folder's "Desktop"; empty while the home is unknown.
    QString desktopPath() const;
    // The folder of the running executable.
    QString applicationPath() const;
    // Always null on this platform.
    QString libraryPath() const;
    QString applicationPluginsPath() const;
    QString applicationLibraryPath() const;
    QString applicationResourcesPath() const;
    QString applicationDocumentationPath() const;
    QString applicationToolsPath() const;
    // The language files' folder that the language setup names for product
    // (system-wide settings); empty results are looked up again next time.
    static QString applicationLanguagePath(const QString& product);
    // The Qt resource ":/resources/<folder>/<name>" for an image or "wav"
    // name, ":/documentation/<folder>/<name>" for an "html" name; null when
    // there is no such resource or the name is of another kind.
    QString pathForResource(const QString& name, const QString& folder) const;
    // The names of the "*.lproj" folders among documentation and resources,
    // sorted, each once, without the ".lproj".
    QStringList localizations() const;

    bool isRunningUnderKDE() const;
    bool isRunningUnderGnome() const;
    bool userHasRootPrivileges() const;
    // The locale code of the lesson software's current user language.
    QString currentLocale() const;

    // Searched once: "Screen Capture" among the tools, else beside the program's folder.
    bool canLaunchScreenCapture();
    QString getScreenCapturePath() const;

    // Runs program with "-c" and the codec number; true when it starts and
    // ends with code 0 within the waits. Never leaves the program running.
    bool DoesConverterSupportCodec(const QString& program, long codec) const;
    void UpdateVideoCapabilities();
    void UpdateSoundCapabilities();
    uint32_t GetVideoCapabilities() const { return m_nVideoCapabilities; }
    uint32_t GetSoundCapabilities() const { return m_nSoundCapabilities; }
    void SetAllowedToCalligraphicInk(bool allowed) { m_bAllowedToCalligraphicInk = allowed; }
    bool IsAllowedToCalligraphicInk() const { return m_bAllowedToCalligraphicInk; }

    // The stored browser, else $BROWSER, else one found on this machine
    // (which is then stored).
    QString browserPath() const;
    // The settings are saved at once; false, with the old file kept whole,
    // when they cannot be (a full disc).
    bool setBrowserPath(const QString& path) const;

    // A value of the board software's preferences; keyPath uses "\".
    QVariant getBoardPreference(
        const QString& keyPath, const QString& valueName, const QVariant& defaultValue) const;
    QString orvanboardInstallLocation() const;
    bool shouldLaunchStarthub() const;

    // Remembers dir as the last folder browsed and at the front of the five
    // most recent ones; saved as setBrowserPath is.
    bool updateLastBrowsedDirectory(const QString& dir) const;
    QString getLastBrowsedDirectory() const;
    QStringList getRecentDirectoryList() const;

private:
    OVAppInfo();
    void SetCalligraphicSettings();

    QString m_strScreenCapturePath;
    QString m_strVideoConverterPath;
    QString m_strSoundConverterPath;
    uint32_t m_nVideoCapabilities = 0;
    uint32_t m_nSoundCapabilities = 0;
    bool m_bAllowedToCalligraphicInk = false;
};

// The entries below dir (with dir's own filters), hidden names skipped at
// every level. With withEntries every entry found at the top level is listed
// (its path when fullPath, else its name) followed by the regular files
// below it; without, every regular file below dir, as absolute paths, depth
// first. Each folder is entered once, so linked loops end.
QStringList findFilesInSubDirectories(const QDir& dir, bool fullPath, bool withEntries);

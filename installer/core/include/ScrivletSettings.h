#pragma once

// Value names in the lesson software's settings (the default QSettings of the
// process) that the installer reads or writes.

namespace ScrivletSettings {

inline constexpr char BrowserPathKey[] = "BrowserPath";
inline constexpr char LastBrowsedDirKey[] = "MainWindow/LastBrowsedDirectory";
inline constexpr char RecentDirectoryListKey[] = "MainWindow/RecentDirectoryList";

} // namespace ScrivletSettings

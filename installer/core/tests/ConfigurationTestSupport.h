#pragma once

// Small helpers of the configuration and file-list tests: scratch folders
// in the run's own folder, files, and snapshots of whole trees.

#include "CAtlString.h"
#include "COrvanDirectoryPath.h"
#include "COrvanFilePath.h"
#include "TestEnvironment.h"

#include <QString>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace configtest {

namespace fs = std::filesystem;

inline std::string text(const CAtlString& s)
{
    return QString(s).toStdString();
}

inline CAtlString wide(const std::string& s)
{
    return CAtlString(s.c_str());
}

inline COrvanDirectoryPath dir(const std::string& s)
{
    return COrvanDirectoryPath(wide(s));
}

inline COrvanFilePath file(const std::string& s)
{
    return COrvanFilePath(wide(s));
}

// A new empty folder below the run's folder.
inline std::string scratch(const std::string& name)
{
    const std::string path = mosaiq::test::rootDir().toStdString() + "/work/" + name;
    fs::remove_all(path);
    fs::create_directories(path);
    return path;
}

inline void write(const std::string& path, const std::string& content)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

inline std::string read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Every entry below root with its kind and content (links by target).
inline std::map<std::string, std::string> snapshot(const std::string& root)
{
    std::map<std::string, std::string> entries;
    if (!fs::exists(root))
        return entries;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string relative = fs::relative(it->path(), root).string();
        if (it->is_symlink())
            entries[relative] = "link:" + fs::read_symlink(it->path()).string();
        else if (it->is_directory())
            entries[relative] = "dir";
        else
            entries[relative] = "file:" + read(it->path().string());
    }
    return entries;
}

inline std::string exampleConfig()
{
    return std::string(MOSAIQ_EXAMPLES_DIR) + "/gallery-set/config";
}

} // namespace configtest

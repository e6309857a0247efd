#pragma once

// A private scratch folder per test and small helpers to lay out trees on
// disk with the C library, independent of the code under test.

#include "CAtlString.h"
#include "PathNameFunctions.h"

#include <QTemporaryDir>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

class ScratchFolderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_scratch.isValid()); }

    // The scratch folder's UTF-8 path followed by "/" and relative.
    std::string native(const std::string& relative = std::string()) const
    {
        const std::string root = m_scratch.path().toStdString();
        return relative.empty() ? root : root + "/" + relative;
    }
    // The path text of those bytes, names that are not UTF-8 included.
    CAtlString wide(const std::string& relative = std::string()) const
    {
        return MakePathFromFileSystemString(native(relative).c_str());
    }

    static void writeBytes(const std::string& path, const std::string& bytes, mode_t mode = 0644)
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
        ASSERT_GE(fd, 0) << path;
        ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ::close(fd);
        ::chmod(path.c_str(), mode);
    }
    static std::string readBytes(const std::string& path)
    {
        std::string bytes;
        const int fd = ::open(path.c_str(), O_RDONLY);
        if (fd < 0)
            return "<missing>";
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
            bytes.append(buffer, static_cast<size_t>(n));
        ::close(fd);
        return bytes;
    }
    static void makeFolder(const std::string& path) { ASSERT_EQ(::mkdir(path.c_str(), 0755), 0) << path; }
    static void makeLink(const std::string& target, const std::string& link)
    {
        ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0) << link;
    }
    static bool exists(const std::string& path)
    {
        struct stat st;
        return ::lstat(path.c_str(), &st) == 0;
    }
    static bool isLink(const std::string& path)
    {
        struct stat st;
        return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    }

    // Every entry, hidden ones included.
    static int entryCount(const std::string& path)
    {
        DIR* dir = ::opendir(path.c_str());
        if (dir == nullptr)
            return -1;
        int count = 0;
        while (const struct dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                ++count;
        }
        ::closedir(dir);
        return count;
    }

    QTemporaryDir m_scratch;
};

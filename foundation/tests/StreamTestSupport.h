#pragma once

// A private scratch folder per test, plain C-library file helpers that do
// not go through the code under test, and zlib inflation for checking
// compressed output.

#include "COrvanFilePath.h"

#include <QTemporaryDir>
#include <csignal>
#include <dirent.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <zlib.h>

class StreamScratchTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_scratch.isValid()); }

    std::string native(const std::string& name) const { return m_scratch.path().toStdString() + "/" + name; }
    COrvanFilePath path(const std::string& name) const
    {
        return COrvanFilePath(CAtlString(native(name).c_str()));
    }

    static void writeBytes(const std::string& file, const std::string& bytes)
    {
        FILE* f = std::fopen(file.c_str(), "wb");
        ASSERT_NE(f, nullptr) << file;
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
        std::fclose(f);
    }
    static std::string readBytes(const std::string& file)
    {
        FILE* f = std::fopen(file.c_str(), "rb");
        if (!f)
            return "<missing>";
        std::string bytes;
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            bytes.append(buffer, n);
        std::fclose(f);
        return bytes;
    }
    static bool exists(const std::string& file)
    {
        struct stat st;
        return ::lstat(file.c_str(), &st) == 0;
    }
    // Entries of the scratch folder, hidden ones included: temporary files
    // left behind show up here.
    int entryCount() const
    {
        DIR* dir = ::opendir(m_scratch.path().toStdString().c_str());
        int count = 0;
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            count += name != "." && name != "..";
        }
        ::closedir(dir);
        return count;
    }
    static std::string zlibCompress(const std::string& bytes)
    {
        uLongf length = compressBound(static_cast<uLong>(bytes.size()));
        std::string out(length, '\0');
        compress(reinterpret_cast<Bytef*>(&out[0]), &length, reinterpret_cast<const Bytef*>(bytes.data()),
            static_cast<uLong>(bytes.size()));
        out.resize(length);
        return out;
    }
    // "<bad>" when the bytes are not one complete zlib stream.
    static std::string zlibInflate(const std::string& bytes, size_t expected)
    {
        std::string out(expected + 1, '\0');
        uLongf length = static_cast<uLongf>(out.size());
        if (uncompress(reinterpret_cast<Bytef*>(&out[0]), &length,
                reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uLong>(bytes.size()))
            != Z_OK)
            return "<bad>";
        out.resize(length);
        return out;
    }

    QTemporaryDir m_scratch;
};

// Makes every write past limit bytes fail (EFBIG) for its lifetime, like a
// full disk; this holds for root too, which no permission can stop.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit)
    {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit lowered = m_old;
        lowered.rlim_cur = limit;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old {};
    void (*m_oldHandler)(int);
};

// kill -9 of a process in the middle of SaveChanges, at random moments: the
// manifest on disk is always whole (the old document or the new one), and
// once the temporary files the killed saves left are older than the limit,
// the next save of the same manifest removes them, and nothing else.

#include "CAtomicFile.h"
#include "CGalleryFileStamp.h"
#include "GalleryTestTree.h"
#include "Sanitized.h"

#include <chrono>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace testtree;

namespace {

// A sanitizer makes each save and reread many times slower: a smaller
// manifest keeps the rounds within the suite's time on a loaded 2-core
// machine, while the kill moments still fall inside a save (they are drawn
// from the time one save takes).
constexpr int kFolders = 30;
constexpr int kItemsPerFolder = mosaiq::test::kSanitized ? 20 : 100;
constexpr int kRounds = 25;

int itemCount(const Tree& tree)
{
    int count = 0;
    for (unsigned long o = 0; o < tree->GetOrganizations()->GetCount(); ++o) {
        const CGalleryActivityCollection* folders = tree->GetOrganizations()->GetAt(o)->GetActivities();
        for (unsigned long f = 0; f < folders->GetCount(); ++f)
            count += static_cast<int>(folders->GetAt(f)->GetTotalFilesCount());
    }
    return count;
}

// The hidden temporary files of target in its folder, as the atomic
// writer names them.
std::vector<std::string> temporariesOf(const std::string& target)
{
    const size_t slash = target.rfind('/');
    const std::string folder = target.substr(0, slash);
    const std::string prefix = "." + target.substr(slash + 1) + ".";
    std::vector<std::string> found;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.rfind(prefix, 0) == 0 && name.size() == prefix.size() + 12
                && name.compare(name.size() - 4, 4, ".tmp") == 0)
                found.push_back(folder + "/" + name);
        }
        ::closedir(dir);
    }
    return found;
}

void makeOld(const std::string& path)
{
    const timespec past { std::time(nullptr) - 2 * 3600, 0 };
    const timespec times[2] = { past, past };
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// Kills the child however the test ends.
class Child {
public:
    explicit Child(pid_t pid)
        : m_pid(pid)
    {
    }
    ~Child() { Kill(); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    // True when it died of SIGKILL.
    bool Kill()
    {
        if (m_pid <= 0)
            return false;
        ::kill(m_pid, SIGKILL);
        int status = 0;
        const bool reaped = ::waitpid(m_pid, &status, 0) == m_pid;
        m_pid = -1;
        return reaped && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

private:
    pid_t m_pid;
};

TEST(GalleryManifestKill, InterruptedSavesLeaveAWholeManifestAndNoOldLitter)
{
    const COrvanDirectoryPath content = freshFolder(L"kill");
    const COrvanFilePath xml = content.CreateFilePath(L"imsmanifest.xml");
    Tree tree(L"kill");
    CGalleryOrganization* organization = tree.Organization(L"org", L"Organization");
    for (int f = 0; f < kFolders; ++f) {
        const std::wstring folderId = L"folder-" + std::to_wstring(f);
        CGalleryActivity* folder = Tree::Folder(organization, nullptr, folderId.c_str(), folderId.c_str());
        for (int i = 0; i < kItemsPerFolder; ++i) {
            const std::wstring id = folderId + L"-item-" + std::to_wstring(i);
            Tree::Item(folder, id.c_str(), (id + L".galleryitem").c_str(), id.c_str());
        }
    }
    tree->SetXmlPath(xml.GetFilePathString());
    ASSERT_EQ(tree->SaveChanges(), S_OK);
    const std::string cache = bytes(CGallery::GetCachePath(xml));
    ASSERT_TRUE(exists(cache));

    // Kills land inside a save: anywhere in one and a half of them.
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(tree->SaveChanges(), S_OK);
    const auto oneSave = std::chrono::steady_clock::now() - started;
    std::mt19937 random(91);
    std::uniform_int_distribution<long long> moment(
        0, std::chrono::duration_cast<std::chrono::microseconds>(oneSave).count() * 3 / 2);

    int kills = 0;
    for (int round = 0; round < kRounds; ++round) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(ready[0]);
            // Every save differs from the one before; the loop ends by
            // itself should the parent never kill it.
            CGalleryMetadata* metadata = organization->GetMetadata();
            const char byte = 'r';
            if (::write(ready[1], &byte, 1) != 1)
                ::_exit(2);
            for (int save = 0; save < 1000; ++save) {
                metadata->GetTitle()->RemoveAll();
                metadata->GetTitle()->Add(L"en", (L"Save " + std::to_wstring(save)).c_str());
                tree->SaveChanges();
            }
            ::_exit(0);
        }
        Child child(pid);
        ::close(ready[1]);
        char byte = 0;
        const ssize_t got = ::read(ready[0], &byte, 1);
        ::close(ready[0]);
        ASSERT_EQ(got, 1);
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        kills += child.Kill();

        Tree reread(L"reread");
        ASSERT_EQ(reread->Open(xml.GetFilePathString(), nullptr, false), S_OK) << "round " << round;
        ASSERT_EQ(itemCount(reread), kFolders * kItemsPerFolder) << "round " << round;
        ASSERT_STREQ(reread->GetOrganizations()->GetAt(0)->GetIdentifier(), L"org");
    }
    EXPECT_GE(kills, 20);

    ::testing::Test::RecordProperty("kills", kills);
    ::testing::Test::RecordProperty(
        "left", static_cast<int>(temporariesOf(bytes(xml)).size() + temporariesOf(cache).size()));

    // Whatever the killed saves left, made older than the limit, and one
    // left file of each target planted for certain; a young one stays.
    for (const std::string& target : { bytes(xml), cache }) {
        const size_t slash = target.rfind('/');
        const std::string planted
            = target.substr(0, slash) + "/." + target.substr(slash + 1) + ".0badc0de.tmp";
        write(planted, "left by a save that never finished");
        for (const std::string& left : temporariesOf(target))
            makeOld(left);
    }
    const std::string young = bytes(content) + "/.imsmanifest.xml.00c0ffee.tmp";
    write(young, "a save still at work");
    const std::string other = bytes(content) + "/.other.xml.0badc0de.tmp";
    write(other, "another file's");
    makeOld(other);

    ASSERT_EQ(tree->SaveChanges(), S_OK);
    for (const std::string& target : { bytes(xml), cache }) {
        for (const std::string& left : temporariesOf(target)) {
            struct stat info { };
            ASSERT_EQ(::lstat(left.c_str(), &info), 0);
            EXPECT_LT(std::time(nullptr) - info.st_mtime, CAtomicFile::StaleTemporaryAge.count()) << left;
        }
    }
    EXPECT_EQ(temporariesOf(bytes(xml)), std::vector<std::string> { young });
    EXPECT_TRUE(temporariesOf(cache).empty());
    EXPECT_EQ(read(other), "another file's");
    Tree reread(L"reread");
    ASSERT_EQ(reread->Open(xml.GetFilePathString(), nullptr, true), S_OK);
    EXPECT_EQ(itemCount(reread), kFolders * kItemsPerFolder);
}

} // namespace

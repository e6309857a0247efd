// A zip archive from outside, given as bytes: its entries listed, each read
// into memory, the whole archive unpacked into a fresh folder, and single
// entries through the helpers. Nothing the archive holds may end up outside
// the folder it is unpacked into, nor as a link inside it; unpacked into a
// private folder it gives the same answer and files. Then the archive
// is changed where it lies, as the gallery's writers change packages: the
// change either fails with the file as it was, or gives an archive that
// reads back with the new entry, and no temporary file is left.

#include "CZipArchive.h"
#include "CZipException.h"
#include "CZipFileHeader.h"
#include "CZipHelper.h"
#include "CZipMemFile.h"
#include "FuzzSupport.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Unpacking goes four levels below a folder that must hold nothing else
// afterwards, so an entry climbing out with "../" shows.
const char* const kTargetBelowFence = "a/b/c/target";
constexpr uint64_t kMemoryCap = 1u << 20;
// Larger archives are listed and read, but not unpacked to disk.
constexpr uint64_t kUnpackCap = 8u << 20;

void checkFence(const fs::path& fence, const fs::path& target)
{
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(fence, error); !error && it != fs::end(it);
         it.increment(error)) {
        const fs::path& path = it->path();
        const bool onTheWay = fs::path(target).string().rfind(path.string() + "/", 0) == 0;
        const bool inside = path == target || path.string().rfind(target.string() + "/", 0) == 0;
        if (!onTheWay && !inside) {
            std::fprintf(stderr, "unpacked outside the target folder: %s\n", path.c_str());
            FUZZ_CHECK(!"an entry left the target folder");
        }
        if (inside)
            FUZZ_CHECK(!fs::is_symlink(it->symlink_status()));
        // Mode bits from the archive: no set-id or sticky bit.
        if (inside && !fs::is_symlink(it->symlink_status()))
            FUZZ_CHECK((fs::status(path).permissions()
                           & (fs::perms::set_uid | fs::perms::set_gid | fs::perms::sticky_bit))
                == fs::perms::none);
    }
}

// The same entries below both folders: names, types, modes and contents.
bool sameTree(const fs::path& a, const fs::path& b)
{
    const auto listing = [](const fs::path& root) {
        std::vector<std::string> lines;
        std::error_code error;
        for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::end(it);
             it.increment(error)) {
            const fs::file_status status = it->symlink_status();
            std::string line = fs::relative(it->path(), root).string() + " "
                + std::to_string(int(status.type())) + " " + std::to_string(unsigned(status.permissions()));
            if (status.type() == fs::file_type::regular) {
                std::ifstream in(it->path(), std::ios::binary);
                line += "="
                    + std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            }
            lines.push_back(line);
        }
        std::sort(lines.begin(), lines.end());
        return lines;
    };
    return listing(a) == listing(b);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string archivePath = mosaiq::fuzz::WriteFile("input.zip", data, size);
    const CAtlString archiveName(archivePath.c_str());
    uint64_t declared = 0;
    CAtlString firstName;

    try {
        CZipArchive archive;
        if (archive.Open(archiveName.GetString(), CZipArchive::zipOpenReadOnly)) {
            for (ZIP_INDEX_TYPE i = 0; i < archive.GetCount(); ++i) {
                CZipFileHeader header;
                if (!archive.GetFileInfo(header, i))
                    continue;
                declared += header.GetSize();
                if (header.IsDirectory())
                    continue;
                if (firstName.IsEmpty())
                    firstName = header.GetFileName();
                CZipMemFile memory;
                try {
                    if (archive.ExtractFile(i, memory, true, 65536, kMemoryCap))
                        FUZZ_CHECK(memory.GetLength() == header.GetSize());
                    FUZZ_CHECK(memory.GetLength() <= kMemoryCap);
                } catch (const CZipException&) {
                    FUZZ_CHECK(memory.GetLength() <= kMemoryCap);
                }
            }
            archive.Close();
        }
    } catch (const CZipException&) {
    }

    if (!firstName.IsEmpty()) {
        void* block = nullptr;
        unsigned long length = 0;
        if (CZipHelper::UnzipToMemory(COrvanFilePath(archiveName), firstName, &block, &length, kMemoryCap))
            FUZZ_CHECK(length <= kMemoryCap && (length == 0) == (block == nullptr));
        else
            FUZZ_CHECK(block == nullptr && length == 0);
        std::free(block);
        unsigned char start[64];
        CZipHelper::GetSingleFileFromZipToBuffer(COrvanFilePath(archiveName), firstName, start, sizeof start);
    }

    if (declared <= kUnpackCap) {
        const fs::path fence = mosaiq::fuzz::FreshDir("fence");
        const fs::path target = fence / kTargetBelowFence;
        fs::create_directories(target);
        int cause = -1;
        int systemError = -1;
        const bool unpacked = CZipHelper::UnzipToFolder(COrvanFilePath(archiveName),
            COrvanDirectoryPath(CAtlString(target.c_str())),
            CZipHelper::UnpackLimits { kUnpackCap, 1u << 16 }, &cause, &systemError);
        checkFence(fence, target);
        // Never more than the caps allow, however the entries lie.
        FUZZ_CHECK(mosaiq::fuzz::BytesBelow(fence.string()) <= kUnpackCap);

        // Into a private folder the files take their names at once: the
        // same answer and the same files.
        const fs::path ownFence = mosaiq::fuzz::FreshDir("own");
        const fs::path own = ownFence / kTargetBelowFence;
        fs::create_directories(own);
        fs::permissions(own, fs::perms::owner_all);
        int ownCause = -1;
        int ownSystemError = -1;
        FUZZ_CHECK(CZipHelper::UnzipToFolder(COrvanFilePath(archiveName),
                       COrvanDirectoryPath(CAtlString(own.c_str())),
                       CZipHelper::UnpackLimits { kUnpackCap, 1u << 16 }, &ownCause, &ownSystemError,
                       CZipHelper::UnpackFolder::ownPrivate)
            == unpacked);
        FUZZ_CHECK(ownCause == cause && ownSystemError == systemError);
        checkFence(ownFence, own);
        FUZZ_CHECK(sameTree(target, own));
        mosaiq::fuzz::Remove(ownFence);
        const std::string single = (fence / "a/single.bin").string();
        if (!firstName.IsEmpty())
            CZipHelper::GetSingleFileFromZip(
                COrvanFilePath(archiveName), firstName, COrvanFilePath(CAtlString(single.c_str())), false);
        mosaiq::fuzz::Remove(fence);
    }

    const fs::path folder = mosaiq::fuzz::FreshDir("rewrite");
    const std::string rewritten = (folder / "package.zip").string();
    {
        std::ofstream out(rewritten, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    static const uint8_t addedBytes[] = "added by the rewrite";
    const std::string added = mosaiq::fuzz::WriteFile("added.txt", addedBytes, sizeof addedBytes - 1);
    if (CZipHelper::ReplaceFileInArchive(COrvanFilePath(CAtlString(rewritten.c_str())), L"added.txt",
            COrvanFilePath(CAtlString(added.c_str())))) {
        void* block = nullptr;
        unsigned long length = 0;
        FUZZ_CHECK(CZipHelper::UnzipToMemory(
            COrvanFilePath(CAtlString(rewritten.c_str())), L"added.txt", &block, &length, kMemoryCap));
        FUZZ_CHECK(length == sizeof addedBytes - 1 && std::memcmp(block, addedBytes, length) == 0);
        std::free(block);
    } else {
        std::ifstream in(rewritten, std::ios::binary);
        const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        FUZZ_CHECK(kept.size() == size && std::memcmp(kept.data(), data, size) == 0);
    }
    size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        (void)entry;
        ++entries;
    }
    FUZZ_CHECK(entries == 1);
    mosaiq::fuzz::Remove(folder.string());
    return 0;
}

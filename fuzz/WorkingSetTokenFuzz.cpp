// Tokens and names read from lesson files, through a lesson's working set:
// the token (first part, bytes of a name on disk) is resolved, made absolute
// and looked up; the name (second part) becomes the base name of a copy and
// the name of a Flash movie. No path the working set hands out may lie
// outside its folder, also past the links planted in it.

#include "CAtlString.h"
#include "COrvanDirectoryPath.h"
#include "COrvanFilePath.h"
#include "FuzzSupport.h"
#include "GXBitmap.h"
#include "GXImage.h"
#include "OrvanDrawImageHelper.h"
#include "PathNameFunctions.h"
#include "tempfilemanager.h"

#include <QPixmap>
#include <cstdio>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The GUI application and the drawing of a first thumbnail set up Qt's and
// fontconfig's process-wide caches; done before the first input, so that
// they are not taken for leaks of one.
void WorkingSetTokenWarmUp()
{
    static const bool done = [] {
        mosaiq::fuzz::EnsureGuiApplication();
        const boost::shared_ptr<GXImage> picture(new GXImage(QPixmap(4, 4)));
        OrvanDrawImageHelper::ScaleImage(80, 60, picture);
        return true;
    }();
    (void)done;
}

COrvanDirectoryPath WorkingSetTokenFuzzPath(const std::string& path)
{
    return COrvanDirectoryPath(MakePathFromFileSystemString(path.c_str()));
}

void WorkingSetTokenFuzzWrite(const std::string& path, const char* text)
{
    if (FILE* file = std::fopen(path.c_str(), "w")) {
        std::fputs(text, file);
        std::fclose(file);
    }
}

// One working set for the lookups, with links out of it planted in the
// attachments and images folders.
CTempFileManager& WorkingSetTokenFuzzLookups()
{
    static CTempFileManager* set = [] {
        WorkingSetTokenWarmUp();
        const std::string root = mosaiq::fuzz::FreshDir("tokens");
        const std::string work = root + "/work";
        ::mkdir((root + "/outside").c_str(), 0700);
        WorkingSetTokenFuzzWrite(root + "/outside/secret.txt", "secret");
        auto* made = new CTempFileManager(nullptr, {}, WorkingSetTokenFuzzPath(work), COrvanFilePath(),
            COrvanFilePath(), COrvanDirectoryPath());
        ::mkdir((work + "/attachments").c_str(), 0700);
        WorkingSetTokenFuzzWrite(work + "/attachments/report.pdf", "pdf");
        FUZZ_CHECK(::symlink((root + "/outside").c_str(), (work + "/attachments/out").c_str()) == 0);
        FUZZ_CHECK(
            ::symlink((root + "/outside/secret.txt").c_str(), (work + "/attachments/secret").c_str()) == 0);
        FUZZ_CHECK(::symlink((root + "/outside").c_str(), (work + "/images/out").c_str()) == 0);
        return made;
    }();
    return *set;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<std::string> parts = mosaiq::fuzz::SplitAtNul(data, size, 2);
    const CAtlString token = MakePathFromFileSystemString(parts[0].c_str());
    const CAtlString name = MakePathFromFileSystemString(parts[1].c_str());

    CTempFileManager& lookups = WorkingSetTokenFuzzLookups();
    const COrvanDirectoryPath work = lookups.GetWorkingDirectory();
    COrvanDirectoryPath attachments = work;
    attachments.AddDirectoryToPath(L"attachments");

    const COrvanFilePath resolved = lookups.GetPathNameForToken(token);
    if (!resolved.IsEmptyPath()) {
        FUZZ_CHECK(work.ContainsRealPath(resolved));
        if (NormalizeUnicodeString(token).Left(18).CompareNoCase(L"file://attachments") == 0)
            FUZZ_CHECK(attachments.ContainsRealPath(resolved));
    }
    const COrvanFilePath absolute = lookups.CreateAbsoluteFilePathFromToken(token);
    if (!absolute.IsEmptyPath())
        FUZZ_CHECK(work.ContainsRealPath(absolute));
    lookups.LookupToken(token);
    COrvanFilePath model;
    lookups.Query3DResourceFileByToken(token, model);
    FUZZ_CHECK(lookups.GetImage(token) == nullptr);

    // A saved page names the file by its token: no "#", "?" or "%" that a
    // reader would take as part of an address.
    const auto followable = [](const CAtlString& text) { return text.FindOneOf(L"#?%") < 0; };
    const COrvanFilePath free = lookups.CreateWorkingFilePathName(name, L".png");
    if (!free.IsEmptyPath()) {
        FUZZ_CHECK(IsPlainFileName(free.GetFileName()));
        FUZZ_CHECK(work.ContainsRealPath(free));
        FUZZ_CHECK(followable(free.GetFileName()));
    }

    // A copy and a Flash movie named from the input, in a working set of
    // their own.
    if (parts[1].size() > 200)
        return 0;
    const std::string root = mosaiq::fuzz::FreshDir("copies");
    const std::string sources = root + "/sources";
    ::mkdir(sources.c_str(), 0700);
    {
        CTempFileManager set(nullptr, {}, WorkingSetTokenFuzzPath(root + "/work"), COrvanFilePath(),
            COrvanFilePath(), COrvanDirectoryPath());
        const std::string picture = sources + "/picture.png";
        WorkingSetTokenFuzzWrite(picture, "not a picture");
        CAtlString copied;
        if (set.CopyFileToWorkingSet(COrvanFilePath(CAtlString(picture.c_str())), name, copied) == S_OK) {
            const COrvanFilePath stored = set.GetPathNameForToken(copied);
            FUZZ_CHECK(set.GetWorkingDirectory().ContainsRealPath(stored));
            // Never one of the lesson's own files at the top of the folder.
            FUZZ_CHECK(stored.GetDirectoryPath().GetDirectoryPathString()
                != set.GetWorkingDirectory().GetDirectoryPathString());
            FUZZ_CHECK(followable(copied));
        }

        const CAtlString movieName = name + L".swf";
        if (IsPlainFileName(movieName)) {
            const CAtlStringA native = MakeFileSystemStringFromPath(movieName);
            if (!native.IsEmpty()) {
                const std::string movie = sources + "/" + native.GetString();
                WorkingSetTokenFuzzWrite(movie, "FWS");
                CAtlString flash;
                COrvanDirectoryPath flashFolder = set.GetWorkingDirectory();
                flashFolder.AddDirectoryToPath(L"flash");
                if (set.AddFlashFile(COrvanFilePath(MakePathFromFileSystemString(movie.c_str())), flash, true)
                    == S_OK) {
                    const COrvanFilePath stored = set.GetPathNameForToken(flash);
                    FUZZ_CHECK(IsPlainFileName(stored.GetFileName()));
                    FUZZ_CHECK(flashFolder.ContainsRealPath(stored));
                    FUZZ_CHECK(followable(flash));
                }
            }
        }
    }
    mosaiq::fuzz::Remove(root);
    return 0;
}

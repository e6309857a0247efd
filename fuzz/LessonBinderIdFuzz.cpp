// The binder identifier file of a lesson folder, read as found (a recovery
// folder left by another run): any bytes give the text they decode to, at
// most 64 KiB are read, and the text written back reads back unchanged.

#include "CScrivletDocument.h"
#include "FuzzSupport.h"
#include "PathNameFunctions.h"

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 70000)
        return 0;
    const std::string folder = mosaiq::fuzz::FreshDir("binder");
    const std::string file = folder + "/scrivlet_se_binder_id.txt";
    if (FILE* out = std::fopen(file.c_str(), "wb")) {
        if (size > 0)
            std::fwrite(data, 1, size, out);
        std::fclose(out);
    }
    boost::shared_ptr<CScrivletDocument> document
        = CreateScrivletDocument(COrvanDirectoryPath(MakePathFromFileSystemString(folder.c_str())),
            COrvanDirectoryPath(), CAtlString(L"Lesson"), nullptr, COrvanFilePath(), COrvanFilePath(), 100);
    const CAtlString id = document->GetCrashRecoveryBinderDocId();
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    if (size > 64 * 1024)
        FUZZ_CHECK(id.IsEmpty());
    else
        FUZZ_CHECK(QString(id) == QString::fromUtf8(bytes));
    document->SaveBinderDocId(id);
    FUZZ_CHECK(document->GetCrashRecoveryBinderDocId() == id);
    return 0;
}

// Attachment records of a lesson manifest through a lesson's attachments:
// lines in pairs, reference then name. Only files inside the unpacked
// attachments folder may be registered, also past the links and "\" names
// planted in it, and every file written lands in the attachments folder.

#include "AttachmentFileManager.h"
#include "COrvanDirectoryPath.h"
#include "COrvanFilePath.h"
#include "FuzzSupport.h"
#include "IORVANXMLWriter.h"
#include "IPublicAttachmentInfo.h"
#include "PathNameFunctions.h"
#include "SaveAttachment.h"
#include "attachmentscontroller.h"
#include "attachmentsmodel.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Builds a small folder tree, turns the input into attachment records and loads them through a
// controller into its model. Each resulting entry is then checked for where its file really lies,
// and the model is saved as XML. Beside the unpacked folder stands a file that planted links lead
// to, and its text is read back at the end. The folders must exist before the load and stay until
// the controller is gone.
COrvanDirectoryPath AttachmentsManifestFuzzPath(const std::string& path)
{
    return COrvanDirectoryPath(MakePathFromFileSystemString(path.c_str()));
}

void AttachmentsManifestFuzzWrite(const std::string& path, const char* text)
{
    if (FILE* file = std::fopen(path.c_str(), "w")) {
        std::fputs(text, file);
        std::fclose(file);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The limit also keeps the later conversion of size to int in range.
    if (size > 16384)
        return 0;
    const std::string root = mosaiq::fuzz::FreshDir("attachments");
    const std::string work = root + "/work";
    const std::string unpacked = root + "/unpacked";
    ::mkdir(work.c_str(), 0700);
    ::mkdir(unpacked.c_str(), 0700);
    ::mkdir((unpacked + "/sub").c_str(), 0700);
    // Lies beside the unpacked folder, not in it, so it can be reached only through a link or a
    // path that climbs out.
    AttachmentsManifestFuzzWrite(root + "/secret.txt", "secret");
    AttachmentsManifestFuzzWrite(unpacked + "/a.txt", "a");
    AttachmentsManifestFuzzWrite(unpacked + "/sub/b.txt", "b");
    (void)::symlink((root + "/secret.txt").c_str(), (unpacked + "/out.txt").c_str());
    (void)::symlink(root.c_str(), (unpacked + "/up").c_str());

    CAtlArray<SaveAttachment> records;
    const QList<QByteArray> lines = QByteArray(reinterpret_cast<const char*>(data), int(size)).split('\n');
    // A last line without a partner is dropped: three lines give one record. No more than 64
    // records are taken.
    for (int i = 0; i + 1 < lines.size() && records.GetCount() < 64; i += 2)
        records.Add(SaveAttachment {
            CAtlString(QString::fromUtf8(lines[i])), CAtlString(QString::fromUtf8(lines[i + 1])) });

    const COrvanDirectoryPath unpackedFolder = AttachmentsManifestFuzzPath(unpacked);
    {
        // Starts empty and is handed to the controller, which has to fill it, since it is used
        // below without a check. The block ends the lives of both before the folders are removed.
        boost::shared_ptr<CAttachmentsModel> model;
        CAttachmentsController controller(nullptr, AttachmentsManifestFuzzPath(work), model);
        controller.LoadFromManifest(unpackedFolder, records);
        // The same records go in a second time, so entries from both ways of loading stand in the
        // model together.
        controller.MergeLinksOnlyFromManifest(records);

        const COrvanDirectoryPath attachments(model->GetAttachmentsFolder());
        CAtlArray<tagATTACHMENT_ID> ids;
        model->GetAttachmentIDs(ids);
        for (size_t i = 0; i < ids.GetCount(); ++i) {
            boost::shared_ptr<IPublicAttachmentInfo> entry;
            FUZZ_CHECK(SUCCEEDED(model->GetAttachmentInfo(ids[i], &entry)) && entry);
            const COrvanFilePath raw = entry->GetRawFilePath();
            // A file entry must still lie in the unpacked folder, while the other kinds must have
            // a file present in the attachments folder. The real path matters because a linked
            // name can look inside while leading out.
            if (entry->GetAttachmentType() == ATTACHMENT_FILE)
                FUZZ_CHECK(unpackedFolder.ContainsRealPath(raw));
            else
                FUZZ_CHECK(attachments.ContainsRealPath(raw) && raw.FileExists());
        }
        CComPtr<IORVANXMLWriter> writer;
        FUZZ_CHECK(IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer.p) == S_OK);
        controller.SaveToXML(writer, XSAVE_LEGACY2);
        FUZZ_CHECK(writer->get_output().GetLength() > 0);
    }
    // Opened by its own path, so a write that went through one of the links shows up as changed
    // text.
    FILE* secret = std::fopen((root + "/secret.txt").c_str(), "r");
    FUZZ_CHECK(secret);
    // Room for more than the six letters expected, so text added after them also fails the
    // comparison.
    char text[16] = {};
    FUZZ_CHECK(std::fgets(text, sizeof text, secret) && std::string(text) == "secret");
    std::fclose(secret);
    mosaiq::fuzz::Remove(root);
    return 0;
}

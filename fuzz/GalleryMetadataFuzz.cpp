// The LOM record of a gallery node from outside: a "lom:lom" element parsed
// from the bytes, and a package whose "metadata.xml" holds the bytes. A
// record that was read writes out as a document that parses and reads again.

#include "CGalleryMetadata.h"
#include "COrvanDirectoryPath.h"
#include "COrvanFilePath.h"
#include "CZipHelper.h"
#include "FuzzSupport.h"
#include "IORVANXMLWriter.h"
#include "TiXmlHelper.h"

#include <boost/make_shared.hpp>
#include <tinyxml.h>

namespace {

class Record {
public:
    Record() { FUZZ_CHECK(CGalleryMetadata::CreateInstance(&m_p) == S_OK); }
    ~Record() { CGalleryMetadata::DeleteInstance(&m_p); }
    CGalleryMetadata* operator->() const { return m_p; }
    CGalleryMetadata* get() const { return m_p; }

private:
    CGalleryMetadata* m_p = nullptr;
};

// What a record that was read writes parses and reads again.
void CheckWritesBack(CGalleryMetadata* record)
{
    for (const bool embedded : { false, true }) {
        IORVANXMLWriter* writer = nullptr;
        FUZZ_CHECK(IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer) == S_OK);
        const HRESULT written = record->Write(writer, embedded);
        const CAtlStringA text = writer->get_output();
        writer->Release();
        if (FAILED(written))
            continue;
        auto document = boost::make_shared<TiXmlDocument>();
        FUZZ_CHECK(TiXmlHelper::InitializeTiXmlDocumentFromText(document, text.GetString()) == S_OK);
        Record reread;
        FUZZ_CHECK(reread->Load(document->RootElement()) == S_OK);
        FUZZ_CHECK(CAtlString(reread->GetIdentifier()) == CAtlString(record->GetIdentifier()));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto document = boost::make_shared<TiXmlDocument>();
    if (TiXmlHelper::InitializeTiXmlDocumentFromText(document, text.c_str()) == S_OK
        && document->RootElement()) {
        Record record;
        FUZZ_CHECK(record->Load(document->RootElement()) == S_OK);
        record->PerformSanityChecks(true);
        CheckWritesBack(record.get());
    }

    // The bytes as the package's "metadata.xml".
    const std::string folder = mosaiq::fuzz::FreshDir("package");
    mosaiq::fuzz::WriteFile("package/metadata.xml", data, size);
    const std::string package = mosaiq::fuzz::RunDir() + "/item.galleryitem";
    FUZZ_CHECK(CZipHelper::ZipFolderToFile(
        COrvanDirectoryPath(CAtlString(folder.c_str())), COrvanFilePath(CAtlString(package.c_str()))));
    Record fromPackage;
    const HRESULT loaded = fromPackage->Load(COrvanFilePath(CAtlString(package.c_str())));
    FUZZ_CHECK(loaded == S_OK || FAILED(loaded));
    if (loaded == S_OK)
        CheckWritesBack(fromPackage.get());
    return 0;
}

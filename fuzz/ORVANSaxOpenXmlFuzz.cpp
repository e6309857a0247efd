// Reading a manifest document into a tree. Whatever the document, every
// href the reader accepts stays inside the content folder and names none of
// the gallery's own files (its manifest, the manifest's compressed copy,
// the uninstall copies), and the tree it leaves (complete or not) can be
// walked, written out and disposed.

#include "CGalleryActivity.h"
#include "CGalleryActivityCollection.h"
#include "CGalleryFile.h"
#include "CGalleryFileCollection.h"
#include "CGalleryManifest.h"
#include "CGalleryOrganization.h"
#include "CGalleryOrganizationCollection.h"
#include "FuzzSupport.h"
#include "GalleryManifestHref.h"
#include "GalleryManifestXmlWriter.h"
#include "IORVANXMLWriter.h"
#include "ORVANSax.h"
#include "ORVANSaxOpenXmlHandler.h"

namespace {

void CheckFolders(const CGalleryActivityCollection* folders)
{
    for (unsigned long i = 0; i < folders->GetCount(); ++i) {
        const CGalleryActivity* folder = folders->GetAt(i);
        const CGalleryFileCollection* files = folder->GetFiles();
        for (unsigned long j = 0; j < files->GetCount(); ++j)
            FUZZ_CHECK(files->GetAt(j)->GetParent() == folder);
        CheckFolders(folder->GetActivities());
    }
}

bool HrefsContained(const CGalleryActivityCollection* folders)
{
    for (unsigned long i = 0; i < folders->GetCount(); ++i) {
        const CGalleryActivity* folder = folders->GetAt(i);
        const CGalleryFileCollection* files = folder->GetFiles();
        for (unsigned long j = 0; j < files->GetCount(); ++j) {
            const wchar_t* href = files->GetAt(j)->GetHref();
            if (!GalleryManifestHref::IsContained(href) || GalleryManifestHref::NamesGalleryFile(href))
                return false;
        }
        if (!HrefsContained(folder->GetActivities()))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CGalleryManifest* manifest = nullptr;
    FUZZ_CHECK(CGalleryManifest::CreateInstance(&manifest) == S_OK);
    HRESULT hr = E_FAIL;
    {
        ORVANSaxOpenXmlHandler handler(manifest, nullptr);
        hr = ORVANSax::ReadXml(
            reinterpret_cast<const char*>(data), static_cast<unsigned long>(size), &handler);
    }
    CGalleryOrganizationCollection* organizations = manifest->GetOrganizations();
    for (unsigned long i = 0; i < organizations->GetCount(); ++i) {
        CheckFolders(organizations->GetAt(i)->GetActivities());
        if (hr == S_OK)
            FUZZ_CHECK(HrefsContained(organizations->GetAt(i)->GetActivities()));
    }
    IORVANXMLWriter* writer = nullptr;
    FUZZ_CHECK(IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer) == S_OK);
    GalleryManifestXmlWriter::Write(*manifest, writer);
    writer->Release();
    manifest->Dispose();
    CGalleryManifest::DeleteInstance(&manifest);
    return 0;
}

#include "InstalledXmlWriter.h"

#include "CFileManipulator.h"
#include "CGalleryInstallation.h"
#include "CGalleryInstallationItem.h"
#include "CInstallationController.h"
#include "COrvanDirectoryPath.h"
#include "CWritableFileStream.h"
#include "ConfigurationWrapper.h"

#include <tinyxml.h>

namespace NGallerySet {

namespace {

std::string utf8(const CAtlString& text)
{
    return QString::fromWCharArray(text.GetString(), text.GetLength()).toStdString();
}

// The record has always held the low byte of each character of a version.
std::string lowBytes(const CAtlString& text)
{
    std::string out;
    for (int i = 0; i < text.GetLength(); ++i)
        out += char(text.GetString()[i] & 0xff);
    return out;
}

} // namespace

void InstalledXmlWriter::SetConfiguration(boost::shared_ptr<ConfigurationWrapper> configuration)
{
    m_configuration = configuration;
}

COrvanFilePath InstalledXmlWriter::GetRecordPath() const
{
    if (!m_configuration)
        return COrvanFilePath();
    CAtlString folder = m_configuration->GetDestination().GetDirectoryPathString();
    if (folder.IsEmpty())
        return COrvanFilePath();
    if (folder[folder.GetLength() - 1] != L'/')
        folder += L"/";
    return COrvanFilePath(folder + L"Uninstall/updateinfo.xml");
}

void InstalledXmlWriter::WriteInstalledXml(CGalleryInstallation* engine)
{
    // A download folder is a source, not an installed gallery; a folder
    // another set's gallery holds keeps that set's record.
    if (!engine || engine->GetIsDownloadOnly())
        return;
    const COrvanFilePath path = GetRecordPath();
    if (path.IsEmptyPath()
        || !CInstallationController::ForeignCategoryList(
            m_configuration->GetDestination(), m_configuration->GetGuid())
                .IsEmpty())
        return;

    TiXmlDocument document;
    TiXmlElement* root = new TiXmlElement("categories");
    document.LinkEndChild(root);
    int counted = 0;
    for (size_t i = 0; i < engine->GetCount(); ++i) {
        const CGalleryInstallationItem* category = engine->GetAt(i);
        if (!category)
            continue;
        // What is on disc: a category whose install or uninstall did not
        // complete (failed, cancelled, never reached) is as it was before
        // the run; a failed update keeps the old version.
        const int action = int(category->GetAction());
        const bool finished = category->GetFinished();
        const int status = category->GetStatus();
        bool done = false;
        if (action == 1 || action == 2)
            done = finished && SUCCEEDED(status) && status != S_FALSE;
        else if (action == 3)
            done = !(finished && FAILED(status));
        else if (action > 3)
            done = finished && SUCCEEDED(status);
        CAtlString version;
        if (done && action <= 3)
            version = category->GetUpdateVersion();
        else if (!done && category->GetIsInstalled())
            version = category->GetInstalledVersion();
        else
            continue;
        TiXmlElement* element = new TiXmlElement("category");
        element->SetAttribute("id", utf8(category->GetIdentifier()));
        element->SetAttribute("version", lowBytes(version));
        root->LinkEndChild(element);
        ++counted;
    }

    if (counted == 0) {
        CFileManipulator::DeleteFile(path);
        return;
    }
    // Without the folder the record is not kept (nothing was installed there).
    if (!path.GetDirectoryPath().DirectoryExists())
        return;
    TiXmlPrinter printer;
    document.Accept(&printer);
    CWritableFileStream* stream = new CWritableFileStream(path, 0);
    const std::string text = printer.Str();
    unsigned int written = 0;
    bool ok = stream->IsOpened() && SUCCEEDED(stream->Write(text.data(), unsigned(text.size()), &written))
        && SUCCEEDED(stream->Commit(0));
    if (!ok)
        stream->Discard();
    stream->Release();
    if (!ok)
        m_failed = true;
}

} // namespace NGallerySet

/*
 * Brackets the work on one archive: construction calls BeginArchive on the registered helper, and
 * destruction passes the token it returned to EndArchive, unless that token is zero.
 */
#include "CGalleryZipArchiveOEMCPHelper.h"

#include "IGalleryZipArchiveOEMCPHelper.h"

namespace {

IGalleryZipArchiveOEMCPHelper* registered = nullptr;

} // namespace

CGalleryZipArchiveOEMCPHelper::CGalleryZipArchiveOEMCPHelper(const COrvanFilePath& archive)
    // The helper that began the archive is the one that ends it.
    : m_helper(registered)
    , m_token(registered ? registered->BeginArchive(archive) : 0)
{
}

CGalleryZipArchiveOEMCPHelper::~CGalleryZipArchiveOEMCPHelper()
{
    if (m_token != 0 && m_helper)
        m_helper->EndArchive(m_token);
}

bool CGalleryZipArchiveOEMCPHelper::RegisterHelper(IGalleryZipArchiveOEMCPHelper* helper)
{
    if (!helper || registered)
        return false;
    registered = helper;
    return true;
}

bool CGalleryZipArchiveOEMCPHelper::UnregisterHelper(IGalleryZipArchiveOEMCPHelper* helper)
{
    if (!helper || helper != registered)
        return false;
    // Existing objects keep their own pointer to the helper, so it must outlive them even after it
    // is unregistered.
    registered = nullptr;
    return true;
}

/*
 * Finds or builds the two nested levels, an organization and its top folder, working from the
 * outside in because the folder is looked up in the organization's own list. Each missing node is
 * filled in first and added to its parent last, so a node that fails halfway is still unattached
 * and can be discarded here. The output pointers are cleared early and set only when both levels
 * exist.
 */
#include "GalleryMyContent.h"

#include "CGallery.h"
#include "CGalleryActivity.h"
#include "CGalleryActivityCollection.h"
#include "CGalleryLanguageStringCollection.h"
#include "CGalleryManifest.h"
#include "CGalleryMetadata.h"
#include "CGalleryOrganization.h"
#include "CGalleryOrganizationCollection.h"

HRESULT GalleryMyContent::FindOrCreate(
    CGalleryManifest* manifest, CGalleryOrganization** organization, CGalleryActivity** folder)
{
    if (!manifest || !manifest->GetOrganizations() || !organization || !folder)
        return E_INVALIDARG;
    *organization = nullptr;
    *folder = nullptr;

    CGalleryOrganization* found
        = manifest->GetOrganizations()->GetByIdentifier(CGallery::MyContentOrganizationIdentifier);
    if (!found) {
        HRESULT hr = CGalleryOrganization::CreateInstance(&found);
        if (FAILED(hr))
            return hr;
        found->SetManifest(manifest);
        hr = found->GetMetadata()->SetIdentifier(CGallery::MyContentOrganizationIdentifier);
        if (SUCCEEDED(hr))
            hr = found->GetMetadata()->GetTitle()->Add(CGallery::DefaultLanguage, L"My Content");
        if (SUCCEEDED(hr))
            hr = manifest->GetOrganizations()->Add(found);
        // The caller never sees the half-made organization: it is disposed, deleted and the first
        // error returned.
        if (FAILED(hr)) {
            found->Dispose();
            CGalleryOrganization::DeleteInstance(&found);
            return hr;
        }
    }

    CGalleryActivity* top = found->GetActivities()->GetByIdentifier(CGallery::MyContentActivityIdentifier);
    if (!top) {
        HRESULT hr = CGalleryActivity::CreateInstance(&top);
        if (FAILED(hr))
            return hr;
        top->SetOrganization(found);
        hr = top->GetMetadata()->SetIdentifier(CGallery::MyContentActivityIdentifier);
        if (SUCCEEDED(hr))
            hr = top->GetMetadata()->GetTitle()->Add(CGallery::DefaultLanguage, L"My Content");
        if (SUCCEEDED(hr))
            hr = found->GetActivities()->Add(top);
        // Only the folder is undone. An organization added just above stays in the manifest, and
        // the next call finds it and retries the folder.
        if (FAILED(hr)) {
            top->Dispose();
            CGalleryActivity::DeleteInstance(&top);
            return hr;
        }
    }
    *organization = found;
    *folder = top;
    return S_OK;
}

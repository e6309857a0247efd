/*
 * Rebuilds the global program-version collection from the given pairs and deletes it at scope end.
 */
#include "ScopedProgramVersions.h"

#include "CGalleryKeyedStringCollection.h"
#include "GalleryState.h"

ScopedProgramVersions::ScopedProgramVersions(
    std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> versions)
{
    // Removes a collection left there earlier; the destructor does not bring it back.
    CGalleryKeyedStringCollection::DeleteInstance(&g_pProgramVersions);
    CGalleryKeyedStringCollection::CreateInstance(&g_pProgramVersions);
    for (const auto& version : versions)
        g_pProgramVersions->Add(version.first, version.second);
}

ScopedProgramVersions::~ScopedProgramVersions()
{
    CGalleryKeyedStringCollection::DeleteInstance(&g_pProgramVersions);
}

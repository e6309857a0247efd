/*
 * Creates the global repository list and tears it down in two steps.
 */
#include "ScopedRepositories.h"

#include "CGalleryRepositoryCollection.h"
#include "GalleryState.h"

ScopedRepositories::ScopedRepositories()
{
    CGalleryRepositoryCollection::CreateInstance(&g_pgrcRepositories);
}

ScopedRepositories::~ScopedRepositories()
{
    // Dispose must run while the list still exists, and is skipped if the global is null.
    if (g_pgrcRepositories)
        g_pgrcRepositories->Dispose();
    CGalleryRepositoryCollection::DeleteInstance(&g_pgrcRepositories);
}

CGalleryRepositoryCollection* ScopedRepositories::get() const
{
    return g_pgrcRepositories;
}

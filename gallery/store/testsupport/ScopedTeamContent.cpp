/*
 * Creates the global manifest list, which get() reads afresh on each call.
 */
#include "ScopedTeamContent.h"

#include "CGalleryManifestCollection.h"
#include "GalleryState.h"

ScopedTeamContent::ScopedTeamContent()
{
    CGalleryManifestCollection::CreateInstance(&g_pgmcCollections);
}

ScopedTeamContent::~ScopedTeamContent()
{
    // Dispose comes before DeleteInstance because it needs the live list.
    if (g_pgmcCollections)
        g_pgmcCollections->Dispose();
    CGalleryManifestCollection::DeleteInstance(&g_pgmcCollections);
}

CGalleryManifestCollection* ScopedTeamContent::get() const
{
    return g_pgmcCollections;
}

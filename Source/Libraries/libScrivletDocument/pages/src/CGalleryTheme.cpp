/*
 * Gives a theme a scratch folder of its own, dropping the previous one first; the path stays empty
 * when no valid folder could be made.
 */
#include "CGalleryTheme.h"

#include "GalleryScratchFolder.h"
#include "IAnnotation4Base.h"

CGalleryTheme::CGalleryTheme() = default;

CGalleryTheme::~CGalleryTheme() = default;

void CGalleryTheme::NewWorkingFolder()
{
    m_folder.reset();
    m_workingFolder = COrvanDirectoryPath();
    std::unique_ptr<GalleryScratchFolder> folder(new GalleryScratchFolder("orvantheme"));
    if (!folder->IsValid())
        return;
    m_workingFolder = folder->GetPath();
    m_folder = std::move(folder);
}

#pragma once

// Reading and writing theme gallery items, and the pages a theme is
// designed on.

#include "CAtlArray.h"
#include "CGalleryTheme.h"
#include "COrvanFilePath.h"
#include "LessonDeclarations.h"

#include <boost/shared_ptr.hpp>

class CTemplateInfo;
class IAnnotation4Base;
class ITempFileManager;

using COrvanFilePathArray = CAtlArray<COrvanFilePath>;

class CGalleryThemeHelper {
public:
    // Whether the path names a theme package: a regular file whose metadata
    // says "theme". The theme operations that take a file refuse any other.
    static bool IsThemeGalleryItem(const COrvanFilePath& item);
    // Fill theme from an item; an item without exactly one page gives the
    // look of an empty page. Always 0.
    static long LoadThemeFromGalleryItem(COrvanFilePath item, CGalleryTheme& theme);
    // The item "theme.galleryitem" of a saved lesson's theme folder.
    static long LoadThemeFromScrivlet(CGalleryTheme& theme, COrvanDirectoryPath folder);
    // A new item file in the private temporary folder from the theme's
    // design page; empty, and no file left, when it cannot be written whole.
    static COrvanFilePath CreateNewGalleryThemeObject(CGalleryTheme& theme);

    // Design pages of the open lesson.
    static PAGE_ID AddThemePage(boost::shared_ptr<IScrivletDocument> document, bool withText);
    static void AddThemeTextAnnotation(
        boost::shared_ptr<IScrivletDocument> document, PAGE_ID page, CAtlString faceName, unsigned int size);
    static long CopyPageInThemePage(PAGE_ID source, CGalleryTheme& theme);
    // Reads the item onto the theme's design page; E_INVALIDARG, and the
    // theme left as it was, for a path that is no theme package.
    static long EditTheme(COrvanFilePath item, CGalleryTheme& theme);
    static bool ContainsInteractiveAnnotation(CGalleryTheme& theme);
};

// The model of a lesson's page; null without a lesson, page list or page.
boost::shared_ptr<IScrivPageModel> GalleryThemePage(IScrivletDocument* document, const PAGE_ID& page);
// Pages of a theme item, read through the working set's staging folder.
long GetPagesFromGalleryItem(const boost::shared_ptr<ITempFileManager>& workingSet, COrvanFilePath item,
    CAtlArray<boost::shared_ptr<CTemplateInfo>>& pages);
// Writes the theme's design page; false when the page file was not written.
bool SaveThemePageSVG(CGalleryTheme& theme, COrvanFilePath svgFile, const COrvanDirectoryPath& itemFolder,
    COrvanFilePathArray& images, COrvanFilePathArray& sounds, COrvanFilePathArray& flash,
    COrvanFilePathArray& threeD, COrvanFilePathArray& attachments);
// A 128 x 128 picture of the theme's design page.
void CreatePreviewImage(COrvanFilePath file, CGalleryTheme& theme);
// Flash, video, sound and linked objects cannot stand on a theme background.
bool IsAnnotationValidForThemeBackground(IAnnotation4Base* object);

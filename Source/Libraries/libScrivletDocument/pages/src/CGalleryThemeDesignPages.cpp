// The theme design pages of an open lesson: made, filled and checked for
// objects a theme background cannot carry.

#include "CGalleryThemeHelper.h"

#include "CAnnotationManipulator.h"
#include "CBoolProp.h"
#include "CFontInfoProp.h"
#include "CResourceManagerFactory.h"
#include "CTextHelper.h"
#include "CToolManager.h"
#include "IAnnotation4Base.h"
#include "IDocumentUIState.h"
#include "IPageListController.h"
#include "IPageListModel.h"
#include "IScrivPageModel.h"
#include "IScrivletDocument.h"
#include "ITempFileManager.h"
#include "xmlpage.h"

// Returns an empty identifier when the document or one of its page services is absent. The flag
// and the sample text are set before the new page becomes the current one.
PAGE_ID CGalleryThemeHelper::AddThemePage(boost::shared_ptr<IScrivletDocument> document, bool withText)
{
    if (!document)
        return {};
    const boost::shared_ptr<IDocumentUIState> view = document->GetDocUIState();
    const boost::shared_ptr<IPageListModel> pages = document->GetPageListModel();
    const boost::shared_ptr<IPageListController> controller = document->GetPageListController();
    if (!view || !pages || !controller)
        return {};
    const PAGE_ID current = view->GetCurrentPage();
    // Not found reads as -1: the new page then goes first.
    const unsigned index = current.IsEmpty() ? 0xFFFFFFFFu : pages->GetPageDisplayIndex(current);
    // The addition is unsigned: 0xFFFFFFFF wraps to 0, while a current page at index 2 puts the
    // new page at 3.
    const PAGE_ID added = controller->AddPage(index + 1);
    if (const boost::shared_ptr<IScrivPageModel> model = pages->GetPageModel(added)) {
        model->SetThemeDesignPageFlag(true);
        if (withText)
            AddThemeTextAnnotation(document, added, CAtlString(L"Arial"), 0);
    }
    view->SetCurrentPage(added, true, false);
    return added;
}

// Adds the sample text whose font a theme takes over when it is loaded. GalleryThemePage accepts a
// null document, so the check on the model also covers the uses of the document further down.
void CGalleryThemeHelper::AddThemeTextAnnotation(
    boost::shared_ptr<IScrivletDocument> document, PAGE_ID page, CAtlString, unsigned int)
{
    const boost::shared_ptr<IScrivPageModel> model = GalleryThemePage(document.get(), page);
    if (!model)
        return;
    CAtlString text
        = CResourceManagerFactory::GetResourceManager()->GetTranslatedString("Theme text style", nullptr);
    // The host's text tool gives the font; face and size of the caller are
    // not used.
    CFontInfoProp font;
    if (pGlobalToolManager_G)
        pGlobalToolManager_G->GetToolProperty(font, 5);
    const boost::shared_ptr<ITempFileManager> workingSet = document->GetTempFileManager();
    CComPtr<IAnnotation4Base> object
        = CTextHelper::CreateTextAnnotation(text, &font.m_Value, workingSet.get(), 800, 400, true);
    if (!object)
        return;
    // The master list comes first, because the foreground takes the identifier it hands out.
    const ANNOTATION_ID id = model->AddToMasterList(object, true);
    model->AddToForeground(id, 1);
    RectF bounds;
    object->get_RawPosition(&bounds);
    // Moves the text to 150, 30 and keeps the width and height it was created with.
    object->put_RawPosition(RectF(150, 30, bounds.Width, bounds.Height));
    // GalleryThemeIsStyleObject looks for this property. Without it, loading would treat the text
    // as part of the background picture, and the preview would draw it.
    object->PutProperty(CBoolProp(PROPERTYID(90), true));
}

// Adds clones of the source page's objects to the theme page, whose own objects stay, and replaces
// its background brush. The result is 0 even when one of the pages is not found.
long CGalleryThemeHelper::CopyPageInThemePage(PAGE_ID source, CGalleryTheme& theme)
{
    const boost::shared_ptr<IScrivPageModel> target = GalleryThemePage(theme.m_document, theme.m_pageId);
    const boost::shared_ptr<IScrivPageModel> from = GalleryThemePage(theme.m_document, source);
    if (!target || !from)
        return 0;
    const boost::shared_ptr<ITempFileManager> workingSet = theme.m_document->GetTempFileManager();
    target->SetBackgroundBrush(from->GetBackgroundBrush());
    CAnnotationArray objects;
    from->GetAnnotationArray(objects);
    for (size_t i = 0; i < objects.GetCount(); ++i) {
        // The same test as in ContainsInteractiveAnnotation and SaveThemePageSVG, so a copied page
        // brings in nothing that saving would take out again.
        if (!objects[i] || !IsAnnotationValidForThemeBackground(objects[i]))
            continue;
        CComPtr<IAnnotation4Base> copy
            = CAnnotationManipulator::CloneAnnotation(objects[i], workingSet.get());
        if (!copy)
            continue;
        target->AddToForeground(target->AddToMasterList(copy, true), 0xFFFFFFFFu);
    }
    // A source page without this pattern leaves the theme page's own one in place; the same goes
    // for the repeating pattern below.
    if (CComPtr<IAnnotation4Base> pattern = from->GetProtectedNonRepeatingPattern())
        target->SetProtectedNonRepeatingPattern(
            CAnnotationManipulator::CloneAnnotation(pattern, workingSet.get()));
    if (CComPtr<IAnnotation4Base> pattern = from->GetProtectedRepeatingPattern())
        target->SetProtectedRepeatingPattern(
            CAnnotationManipulator::CloneAnnotation(pattern, workingSet.get()));
    return 0;
}

// Fails only for a file that is not a theme item, and then leaves the theme untouched. Otherwise
// the theme takes the item's name even if no page can be filled, and the result is 0.
long CGalleryThemeHelper::EditTheme(COrvanFilePath item, CGalleryTheme& theme)
{
    if (!IsThemeGalleryItem(item))
        return E_INVALIDARG;
    theme.m_themeName = item.GetBaseFileName();
    if (!theme.m_document)
        return 0;
    CAtlArray<boost::shared_ptr<CTemplateInfo>> pages;
    GetPagesFromGalleryItem(theme.m_document->GetTempFileManager(), item, pages);
    // A theme is a single page: an item that yields none, or two, leaves the design page as it
    // was.
    if (pages.GetCount() != 1)
        return 0;
    if (const boost::shared_ptr<IScrivPageModel> page = GalleryThemePage(theme.m_document, theme.m_pageId))
        page->ReadPageFromTemplateInfo(pages[0]);
    return 0;
}

bool CGalleryThemeHelper::ContainsInteractiveAnnotation(CGalleryTheme& theme)
{
    const boost::shared_ptr<IScrivPageModel> page = GalleryThemePage(theme.m_document, theme.m_pageId);
    if (!page)
        return false;
    CAnnotationArray objects;
    page->GetAnnotationArray(objects);
    // Null entries are skipped here because IsAnnotationValidForThemeBackground answers false for
    // null, which would count an empty entry as an interactive object.
    for (size_t i = 0; i < objects.GetCount(); ++i)
        if (objects[i] && !IsAnnotationValidForThemeBackground(objects[i]))
            return true;
    return false;
}

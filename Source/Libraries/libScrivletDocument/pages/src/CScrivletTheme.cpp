/*
 * Keeps one theme's look in m_content and puts it on pages. An object starts with only an id and a
 * document; one of the two load methods fills m_content, from a gallery item or from a folder
 * saved with a lesson. UseThemeOnAPage then copies brush, picture and font from it to a page, and
 * SaveTheme writes the theme's gallery item into a folder named after the id.
 */
#include "CScrivletTheme.h"

#include "CDirectoryManipulator.h"
#include "CFileManipulator.h"
#include "CFontInfoProp.h"
#include "CGalleryThemeHelper.h"
#include "IAnnotation4Base.h"
#include "IPageListModel.h"
#include "IScrivPageModel.h"
#include "IScrivletDocument.h"
#include "PathNameFunctions.h"

CScrivletTheme::CScrivletTheme(tagTHEMEID id, IScrivletDocument* document)
    : m_document(document)
    , m_id(id)
{
    m_content.m_document = document;
    m_content.m_pageId = PAGE_ID(id);
}

CScrivletTheme::~CScrivletTheme() = default;

// Returns 0 whether or not the page was found, so the result does not tell a caller that anything
// changed.
long CScrivletTheme::UseThemeOnAPage(PAGE_ID page)
{
    const boost::shared_ptr<IPageListModel> pages = m_document ? m_document->GetPageListModel() : nullptr;
    const boost::shared_ptr<IScrivPageModel> model = pages ? pages->GetPageModel(page) : nullptr;
    if (!model)
        return 0;
    // Both patterns are cleared first, so a theme without a picture does not leave the previous
    // picture on the page.
    model->SetProtectedNonRepeatingPattern(CComPtr<IAnnotation4Base>());
    model->SetProtectedRepeatingPattern(CComPtr<IAnnotation4Base>());
    model->SetBackgroundBrush(m_content.m_backgroundBrush);
    if (m_content.m_backgroundPicture) {
        // Every page of the theme shows the theme's one picture object.
        model->SetProtectedNonRepeatingPattern(m_content.m_backgroundPicture);
        model->RecalculatePageHeight();
    }
    // An empty face means the theme sets no font, and the page's text stays as it is.
    if (m_content.m_themeFont.m_Face.IsEmpty())
        return 0;
    CFontInfo font = m_content.m_themeFont;
    font.ResetValidFields(true);
    const unsigned count = model->GetForegroundAnnotationCount();
    for (unsigned i = 0; i < count; ++i) {
        CComPtr<IAnnotation4Base> object = model->GetForegroundAnnotationByIndex(i);
        if (!object)
            continue;
        const ANNOTATION_TYPE type = object->GetAnnotationType();
        if (type == ANNOTATION_TEXT || type == ANNOTATION_TABLE || type == ANNOTATION_GRAPHTABLE)
            object->PutProperty(CFontInfoProp(font));
    }
    return 0;
}

// Only this load method records the source path, so GetThemeFilePath gives nothing new after
// LoadThemeFromScrivlet.
void CScrivletTheme::LoadThemeFromGalleryObject(COrvanFilePath galleryItem)
{
    m_themeFile = galleryItem;
    m_content.m_document = m_document;
    CGalleryThemeHelper::LoadThemeFromGalleryItem(galleryItem, m_content);
}

void CScrivletTheme::LoadThemeFromScrivlet(COrvanDirectoryPath folder)
{
    CGalleryThemeHelper::LoadThemeFromScrivlet(m_content, folder);
}

CAtlStringA CScrivletTheme::GetFontName()
{
    return MakeUTF8StringFromUnicodeString(m_content.m_fontName);
}

unsigned CScrivletTheme::GetFontColor()
{
    return m_content.m_fontColor;
}

tagTHEMEID CScrivletTheme::GetThemeID()
{
    return m_id;
}

COrvanFilePath CScrivletTheme::GetThemeFilePath()
{
    return m_themeFile;
}

// The id serves as the save name. SaveTheme uses it for the folder and the controller writes it
// into the manifest, which is how a saved theme is found again.
CAtlString CScrivletTheme::GetThemeSaveName()
{
    return m_id;
}

bool CScrivletTheme::IsThemeBackgroundImage()
{
    return bool(m_content.m_backgroundPicture);
}

CFontInfo CScrivletTheme::GetThemeFont() const
{
    return m_content.m_themeFont;
}

// The copied file has to be called theme.galleryitem, because the controller looks for that name
// when it loads a saved theme. With no working folder the new directory stays empty, and 0 is
// returned in each case.
long CScrivletTheme::SaveTheme(COrvanDirectoryPath folder)
{
    const COrvanDirectoryPath target
        = COrvanDirectoryPath::CreateUniqueSubDirectoryPath(folder, GetThemeSaveName());
    if (target.IsEmptyPath() || !CDirectoryManipulator::CreateDirectory(target))
        return 0;
    if (!m_content.m_workingFolder.IsEmptyPath())
        CFileManipulator::CopyFileTo(m_content.m_workingFolder.CreateFilePath(L"theme.galleryitem"),
            target.CreateFilePath(L"theme.galleryitem"), true);
    return 0;
}

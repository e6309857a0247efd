/*
 * Ties a theme id and its gallery content to a lesson document. The document pointer is kept
 * twice, here and inside the content, and both copies are cleared together because a theme may
 * outlive its document.
 */
#pragma once

// One theme of a lesson.

#include "CFontInfo.h"
#include "CGalleryTheme.h"
#include "COrvanFilePath.h"
#include "IScrivletTheme.h"
#include "LessonDeclarations.h"

class CScrivletTheme : public IScrivletTheme {
public:
    CScrivletTheme(tagTHEMEID id, IScrivletDocument* document);
    ~CScrivletTheme() override;

    // Holders share one object through boost::shared_ptr, so a single DetachDocument reaches them
    // all; a copy would keep its own document pointer.
    CScrivletTheme(const CScrivletTheme&) = delete;
    CScrivletTheme& operator=(const CScrivletTheme&) = delete;

    // The document is ending; see CScrivletThemeController::DetachDocument.
    void DetachDocument() { m_document = m_content.m_document = nullptr; }

    // IScrivletTheme
    long UseThemeOnAPage(PAGE_ID page) override;
    void LoadThemeFromGalleryObject(COrvanFilePath galleryItem) override;
    void LoadThemeFromScrivlet(COrvanDirectoryPath folder) override;
    CAtlStringA GetFontName() override;
    unsigned GetFontColor() override;
    tagTHEMEID GetThemeID() override;
    COrvanFilePath GetThemeFilePath() override;
    CAtlString GetThemeSaveName() override;
    bool IsThemeBackgroundImage() override;
    CFontInfo GetThemeFont() const override;

    long SaveTheme(COrvanDirectoryPath folder);

private:
    // Null after DetachDocument, so test it before use.
    IScrivletDocument* m_document;
    tagTHEMEID m_id;
    COrvanFilePath m_themeFile;
    CGalleryTheme m_content;
};

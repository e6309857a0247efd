/*
 * An abstract callback interface lets lesson code reach its host for page navigation, dropped
 * files and prompts without depending on any window class. The prompts that return an int bring an
 * answer back to the caller, while the void ones can only inform. Every operation except the
 * destructor is pure virtual, so a concrete host must implement even the prompts it has no use
 * for.
 */
#pragma once

// The window that shows a lesson. The document asks it for the current page
// and hands it the user's questions; answer 6 means Yes.

#include "LessonDeclarations.h"

class IDocumentParent {
public:
    virtual ~IDocumentParent() = default;
    virtual PAGE_ID GetCurrentPage() = 0;
    virtual void SetCurrentPage(PAGE_ID page) = 0;
    virtual void OnPageSizeChanged() = 0;
    virtual bool ConvertForeignFile(COrvanFilePath source, COrvanFilePath destination) = 0;
    virtual HRESULT HandleZWKFileDrop(const COrvanFilePath& file) = 0;
    virtual HRESULT HandleZWIFileDrop(const CAtlArray<COrvanFilePath>& files) = 0;
    virtual int MessageBoxAttachEXE(const CAtlString& name) = 0;
    virtual void MessageBoxAttachBadShortcut() = 0;
    virtual int MessageBoxDuplicateAttachment(const CAtlString& name, bool moreToCome) = 0;
    virtual void MessageBoxAttachmentNameTooLong() = 0;
    virtual void MessageBoxLostData() = 0;
    virtual void MessageBoxFileInUse() = 0;
    virtual void MessageBoxCantOpenDroppedFile(const CAtlString& name, int reason) = 0;
    virtual void MessageBoxAttachmentFailed() = 0;
    virtual void MessageBoxCantOpenWebLink(const CAtlString& link) = 0;
    virtual int MessageBoxCantOpenFileLink() = 0;
    virtual int MessageBoxCantOpenPageLink() = 0;
    virtual int OpenSVFileLink(const CAtlString& link) = 0;
};

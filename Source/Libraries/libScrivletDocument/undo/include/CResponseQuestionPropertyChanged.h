#pragma once

// The attributes of a response question changed.

#include "CUndoBit.h"

class CResponseQuestionPropertyChanged : public CUndoBit {
public:
    CResponseQuestionPropertyChanged(CScrivletDocument* document, PAGE_ID page, ANNOTATION_ID id,
        boost::shared_ptr<const CQuestionAttributes> before,
        boost::shared_ptr<const CQuestionAttributes> after);
    ~CResponseQuestionPropertyChanged() override;

    // Each turn tells the hub that an answer edit was replayed; false, with
    // nothing told, when the page is gone.
    bool Undo() override;
    bool Redo() override;

protected:
    PAGE_ID m_page;
    ANNOTATION_ID m_id;
    boost::shared_ptr<const CQuestionAttributes> m_before;
    boost::shared_ptr<const CQuestionAttributes> m_after;
    CScrivletDocument* m_document;

private:
    bool Put(const boost::shared_ptr<const CQuestionAttributes>& attributes);
};

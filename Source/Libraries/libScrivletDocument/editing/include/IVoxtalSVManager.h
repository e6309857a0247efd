#pragma once

// The host's response session manager: votes on question pages and their
// results. The document keeps the host's pointer without owning it.

#include "LessonDeclarations.h"

class IVoxtalSVManager {
public:
    virtual ~IVoxtalSVManager() = default;
    virtual int StartVoting(const char16_t* first, const char16_t* second, int mode) = 0;
    virtual void StopVoting(int mode, bool flag) = 0;
    virtual long InvokeClearResultsDialog(bool flag, bool second) = 0;
    virtual long ClearResults(const CAtlString& key, bool flag) = 0;
    virtual long ClearPageResults(const PAGE_ID& page) = 0;
    virtual void RdfChanged() = 0;
    virtual bool IsResponseInstalled() = 0;
    virtual boost::shared_ptr<IScrivletDocument> GetDocument() = 0;
    virtual void SetCurrentVote(const CAtlStringA* vote) = 0;
    virtual int GetVotingState(int code) = 0;
    virtual bool IsVotingOnPage(const PAGE_ID& page, const CAtlStringA& vote) = 0;
};

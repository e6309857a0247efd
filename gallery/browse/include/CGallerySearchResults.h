#pragma once

// The gallery's one search: a node of the tree (type search results, no
// metadata) and a job on the gallery's thread base. The host sets a text;
// the run lists every item whose titles, keywords or format satisfy each
// query word, exact hits and related folders first, near hits after, and
// tells the observers (search results ready).
//
// Query and texts are compared as canonical words: compatibility-decomposed
// (NFKD), letters lower-cased, ideographs kept, digits of any script as
// ASCII digits, everything else dropped. A word of up to five characters
// must match exactly or as a prefix; a longer one may differ by one typing
// error.
//
// The run holds the gallery lock for the whole search. The finished flag is
// atomic: SetSearchText tests and sets it in one step, so only one search
// runs at a time.

#include "CAtlArray.h"
#include "CAtlString.h"
#include "CGalleryObject.h"
#include "CGalleryThreadBase.h"
#include "IGallerySearchResults.h"

#include <atomic>
#include <memory>
#include <vector>

class CGalleryActivity;
class GallerySearchIndex;

enum eGalleryMatchType {
    eGalleryMatchTypeNearOrExact = 0,
    eGalleryMatchTypeExact = 1,
    eGalleryMatchTypeNearNotExact = 2,
};

class CGallerySearchResults : public CGalleryObject, public CGalleryThreadBase, public IGallerySearchResults {
public:
    // A query word and the text an item's format must contain for it.
    struct KeywordFormat {
        const wchar_t* word;
        const wchar_t* format;
    };
    static const KeywordFormat MMM[9];
    // The longest word kept; longer ones are cut there.
    static constexpr int MaxWordLength = 3200;

    // E_INVALIDARG for a null out or one already set.
    static HRESULT CreateInstance(CGallerySearchResults** out);
    static void DeleteInstance(CGallerySearchResults** p);

    ~CGallerySearchResults() override;

    CGalleryObject* GetGalleryObject() override { return this; }
    const wchar_t* GetSearchText() override { return m_searchText.GetString(); }
    // E_FAIL while a search runs. An empty text clears the results and
    // gives E_FAIL; otherwise the start result.
    HRESULT SetSearchText(const CAtlString& text, bool synchronous) override;
    CAtlArray<CGalleryObject*>& GetList() override { return m_list; }
    void Cancel() override { CGalleryThreadBase::Cancel(); }
    void Join() override { CGalleryThreadBase::Join(); }

    CAtlArray<CAtlString>& GetSuggestions() { return m_suggestions; }
    bool GetSuccessful() const { return m_list.GetCount() > 0; }
    bool IsFinished() const { return m_finished.load(); }
    uint32_t GetActions() const { return 0x1240; }
    // Empty means every top-level folder of the gallery.
    void SetTopLevelActivitiesToSearch(CAtlArray<CGalleryActivity*>& folders);

    // Wraps a text holding gallery white space in double quotes.
    static void QuoteSuggestion(CAtlString& text);

    // The canonical words of a text, appended in order.
    static void Canonicalize(const wchar_t* text, std::vector<CAtlString>& words);
    // Near comparison of query word a (length m) with text word b (length
    // n); b may be longer.
    static bool Compare(const wchar_t* a, int m, const wchar_t* b, int n);
    // The query word (canonical) against the canonical words of a text.
    static bool Match(const CAtlString& word, const wchar_t* text, eGalleryMatchType type);
    static bool Match(
        const CAtlString& word, const std::vector<CAtlString>& textWords, eGalleryMatchType type);

    // E_INVALIDARG for a null list; S_FALSE when the text has no words.
    // Answers from a word index of the searched folders, made at the first
    // search and again after any change to the gallery's tree.
    HRESULT Search(const wchar_t* text, CAtlArray<CGalleryObject*>* exactFiles,
        CAtlArray<CGalleryObject*>* nearFiles, CAtlArray<CGalleryObject*>* folders,
        CAtlArray<CAtlString>* suggestions);
    // The same answers, in the same order, from a walk over every item.
    HRESULT SearchByScan(const wchar_t* text, CAtlArray<CGalleryObject*>* exactFiles,
        CAtlArray<CGalleryObject*>* nearFiles, CAtlArray<CGalleryObject*>* folders,
        CAtlArray<CAtlString>* suggestions);

protected:
    HRESULT ThreadProc() override;

private:
    CGallerySearchResults();

    struct Query;
    // S_FALSE when the text has no words.
    HRESULT prepare(const wchar_t* text, Query& query, CAtlArray<CGalleryActivity*>& roots) const;
    HRESULT SearchHelper(Query& query, CGalleryActivity* folder, CAtlArray<CGalleryObject*>& exactFiles,
        CAtlArray<CGalleryObject*>& nearFiles, CAtlArray<CGalleryObject*>& folders);
    // The walk over every item of the roots; what was found until a
    // failure or a cancel stays listed.
    void scanRoots(Query& query, const CAtlArray<CGalleryActivity*>& roots,
        CAtlArray<CGalleryObject*>& exactFiles, CAtlArray<CGalleryObject*>& nearFiles,
        CAtlArray<CGalleryObject*>& folders);

    CAtlString m_searchText;
    CAtlArray<CGalleryObject*> m_list;
    CAtlArray<CAtlString> m_suggestions;
    CAtlArray<CGalleryActivity*> m_topLevelActivities;
    std::atomic<bool> m_finished { true };
    std::unique_ptr<GallerySearchIndex> m_index;
};

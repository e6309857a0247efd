#pragma once

// A page's objects by id, with the ids of those the response statements
// can name (question texts and the objects students answer with) kept
// aside as entries come and go. Removing a page's statements looks at
// those alone: walking every object at each change of a large page made
// each edit cost as much as the page.

#include "CAtlArray.h"
#include "CAtlMap.h"
#include "CComPtr.h"
#include "IAnnotation4Base.h"

#include <set>

class CPageObjectMap {
public:
    typedef CAtlMap<unsigned, CComPtr<IAnnotation4Base>> Map;

    // Whether an object of this kind may be named by response statements.
    static bool CarriesResponses(IAnnotation4Base* object);

    void SetAt(unsigned id, const CComPtr<IAnnotation4Base>& object);
    bool Lookup(unsigned id, CComPtr<IAnnotation4Base>& object) const { return m_objects.Lookup(id, object); }
    void RemoveAll();
    size_t GetCount() const { return m_objects.GetCount(); }
    POSITION GetStartPosition() const { return m_objects.GetStartPosition(); }
    const Map::CPair* GetNext(POSITION& pos) const { return m_objects.GetNext(pos); }
    const CComPtr<IAnnotation4Base>& GetNextValue(POSITION& pos) const { return m_objects.GetNextValue(pos); }

    // The objects that may carry response statements, by ascending id.
    void GetResponseObjects(CAtlArray<CComPtr<IAnnotation4Base>>& objects) const;

private:
    Map m_objects;
    std::set<unsigned> m_responseIds;
};

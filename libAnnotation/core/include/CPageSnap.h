#pragma once

// The snap targets of one page, in insertion order, each held by one
// reference. Lists of several pages may share targets.

#include "CAtlArray.h"
#include "PointF.h"

#include <boost/shared_ptr.hpp>

class CSnap;
class GXGraphicsContext;
class IORVANXMLWriter;
class TiXmlElement;

class CPageSnap {
public:
    CPageSnap() = default;
    ~CPageSnap();
    CPageSnap(const CPageSnap&) = delete;
    CPageSnap& operator=(const CPageSnap&) = delete;

    void AddSnap(CSnap* snap);
    void RemoveAll();
    // Shares the other list's targets, in its order.
    void CopyFrom(const CPageSnap& other);
    // The nearest target that answers to hint; ties keep the earlier one.
    bool GetBestSnap(PointF point, const char* hint, PointF& snapped);
    // A "snapto" element with one child per target; nothing for no targets.
    long SaveToXML(IORVANXMLWriter* writer);
    // The children of a "snapto" element; other names are skipped.
    long LoadFromXML(CAtlArray<TiXmlElement*>& elements);
    void DebugShowSnapTo(const boost::shared_ptr<GXGraphicsContext>& gc);

    size_t GetCount() const { return m_Snaps.GetCount(); }
    CSnap* GetAt(size_t index) const { return m_Snaps[index]; }

private:
    CAtlArray<CSnap*> m_Snaps;
};

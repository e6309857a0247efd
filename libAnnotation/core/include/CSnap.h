#pragma once

// A snap target of a page: a place towards which a dragged point is pulled
// when it comes within the target's radius and the drag names one of the
// target's hints. Targets are shared between page lists by a plain,
// single-thread reference count.

#include "CAtlArray.h"
#include "CAtlStringA.h"
#include "PointF.h"

#include <boost/shared_ptr.hpp>

class GXGraphicsContext;
class IORVANXMLWriter;
class TiXmlElement;

class CSnap {
public:
    CSnap() = default;
    CSnap(const char* hints, float distance);
    CSnap(const CSnap&) = delete;
    CSnap& operator=(const CSnap&) = delete;

    // On a hit writes the squared distance and the snapped point; on a miss
    // writes nothing.
    virtual bool IsInSnapRadius(PointF point, float* distanceSquared, PointF& snapped) = 0;
    virtual ~CSnap() = default;
    virtual long SaveToXML(IORVANXMLWriter* writer) = 0;
    virtual void DebugShowSnapTo(const boost::shared_ptr<GXGraphicsContext>& gc) = 0;
    // Appends the hints of a comma-separated list.
    virtual void SetSnapHints(const CAtlStringA& hints);
    virtual void SetDistance(float distance) { m_fDistance = distance; }

    long AddRef() { return ++m_nRefCount; }
    // Deletes the target when the count reaches 0.
    long Release();

    // A hit whose target answers to hint (exactly, case-sensitive).
    bool DoesHandleSnapHint(const char* hint, PointF point, float* distanceSquared, PointF& snapped);
    // The first hint in red at (x, y); nothing without hints.
    void DrawDebugName(const boost::shared_ptr<GXGraphicsContext>& gc, float x, float y);

    // A new target (count 0) from a "snappoint", "snaplinex" or "snapliney"
    // element; null for any other.
    static CSnap* CreateSnapFromXML(TiXmlElement* element);

    const CAtlArray<CAtlStringA>& Hints() const { return m_Hints; }
    float Distance() const { return m_fDistance; }

protected:
    bool AnswersTo(const char* hint) const;
    // Writes "distance" and "name", the attributes every saved target starts with.
    void WriteCommonAttributes(IORVANXMLWriter* writer);

    CAtlArray<CAtlStringA> m_Hints;
    float m_fDistance = 0;
    long m_nRefCount = 0;
};

// Appends every comma-separated piece, trimmed; a trailing comma gives a
// final empty piece and an empty text gives none.
void ExtractArrayFromCommaSeperatedString(const CAtlStringA& text, CAtlArray<CAtlStringA>& parts);

// Rounds an angle in degrees to a right angle when within a few degrees of
// one; otherwise answers it normalised into [0, 360].
float SnapAngle(float degrees);

/*
 * Keeps a page's snap targets, holding one reference to each, and picks the closest match for a
 * point. Snaps enter through AddSnap, which CopyFrom and LoadFromXML also use, and RemoveAll gives
 * the references back.
 */
#include "CPageSnap.h"

#include "CSnap.h"
#include "IORVANXMLWriter.h"

#include <new>

CPageSnap::~CPageSnap()
{
    RemoveAll();
}

void CPageSnap::AddSnap(CSnap* snap)
{
    if (!snap)
        return;
    try {
        m_Snaps.Add(snap);
    } catch (const std::bad_alloc&) {
        return; // left out, no reference taken
    }
    snap->AddRef();
}

void CPageSnap::RemoveAll()
{
    CAtlArray<CSnap*> snaps;
    for (size_t i = 0; i < m_Snaps.GetCount(); ++i)
        snaps.Add(m_Snaps[i]);
    // The list is emptied before any Release, so it never holds a pointer to a snap that has just
    // deleted itself.
    m_Snaps.RemoveAll();
    for (size_t i = 0; i < snaps.GetCount(); ++i)
        snaps[i]->Release();
}

void CPageSnap::CopyFrom(const CPageSnap& other)
{
    if (&other == this)
        return;
    RemoveAll();
    for (size_t i = 0; i < other.m_Snaps.GetCount(); ++i)
        AddSnap(other.m_Snaps[i]);
}

bool CPageSnap::GetBestSnap(PointF point, const char* hint, PointF& snapped)
{
    bool found = false;
    float best = 100000.0f;
    for (size_t i = 0; i < m_Snaps.GetCount(); ++i) {
        float d2 = 0;
        PointF candidate(0, 0);
        // candidate may be written even on a false result, so snapped changes only for a real
        // match. On equal distances the earlier snap wins, and squared distances from 100000 up,
        // about 316 units, never match.
        if (m_Snaps[i]->DoesHandleSnapHint(hint, point, &d2, candidate) && d2 < best) {
            best = d2;
            snapped = candidate;
            found = true;
        }
    }
    return found;
}

long CPageSnap::SaveToXML(IORVANXMLWriter* writer)
{
    if (!writer || m_Snaps.GetCount() == 0)
        return 0;
    writer->startElement("snapto");
    for (size_t i = 0; i < m_Snaps.GetCount(); ++i)
        m_Snaps[i]->SaveToXML(writer);
    writer->endElement("snapto");
    return 0;
}

long CPageSnap::LoadFromXML(CAtlArray<TiXmlElement*>& elements)
{
    for (size_t i = 0; i < elements.GetCount(); ++i) {
        CSnap* snap = CSnap::CreateSnapFromXML(elements[i]);
        if (!snap)
            continue;
        const size_t before = m_Snaps.GetCount();
        AddSnap(snap);
        // An unchanged count means that AddSnap failed and took no reference, so the snap still
        // belongs to this loop.
        if (m_Snaps.GetCount() == before)
            delete snap;
    }
    return 0;
}

void CPageSnap::DebugShowSnapTo(const boost::shared_ptr<GXGraphicsContext>& gc)
{
    for (size_t i = 0; i < m_Snaps.GetCount(); ++i)
        m_Snaps[i]->DebugShowSnapTo(gc);
}

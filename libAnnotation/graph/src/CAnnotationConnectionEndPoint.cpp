/*
 * Keeps the list of connectors attached to one object and uses it to find the objects at their far
 * ends, pass on a changed box and move data sets. Connect and Disconnect change the list. The
 * partner queries walk the copy made by Considered and the senders copy the list themselves, so a
 * connector that drops out during a call cannot break the loop. Data is pushed through a
 * connector's SetData, but pulled straight from the partner's GetData.
 */
#include "CAnnotationConnectionEndPoint.h"

#include "CAnnotationArray.h"
#include "CStringProp.h"
#include "IAnnotation4Base.h"
#include "IAnnotationConnection.h"

namespace {

// Empty for a null object or a failed read; DistributeData counts that as no match.
CAtlString ObjectGuidOf(IAnnotation4Base* object)
{
    CStringProp id(PROPERTYID(71));
    if (object && SUCCEEDED(object->GetProperty(&id)))
        return id.m_Value;
    return CAtlString();
}

// QueryInterface returns a counted reference, so Attach takes it over; a plain assignment would
// add a second count and leak the object.
CComPtr<IAnnotation4Base> BaseFaceOf(IUnknown* object)
{
    CComPtr<IAnnotation4Base> face;
    void* raw = nullptr;
    if (object && SUCCEEDED(object->QueryInterface(UUID_IAnnotation4Base, &raw)) && raw)
        face.Attach(static_cast<IAnnotation4Base*>(raw));
    return face;
}

} // namespace

CAnnotationConnectionEndPoint::~CAnnotationConnectionEndPoint()
{
    // Taken out first: a connector released here may call back.
    Connections dropped;
    dropped.swap(m_Connections);
    dropped.clear();
}

void CAnnotationConnectionEndPoint::Connect(IAnnotationConnection* connection)
{
    // A connector added twice is held twice; Disconnect then removes both entries.
    if (connection)
        m_Connections.push_back(CComPtr<IAnnotationConnection>(connection));
}

void CAnnotationConnectionEndPoint::Disconnect(IAnnotationConnection* connection)
{
    // The references go after the list is settled, in case one was the last.
    Connections removed;
    for (auto it = m_Connections.begin(); it != m_Connections.end();) {
        if (it->p == connection) {
            removed.push_back(*it);
            it = m_Connections.erase(it);
        } else {
            ++it;
        }
    }
}

bool CAnnotationConnectionEndPoint::IsConnected()
{
    for (const CComPtr<IAnnotationConnection>& c : m_Connections)
        if (c->IsEnabled())
            return true;
    return false;
}

// The copies hold references, so a connector stays alive for the caller's walk even if it leaves
// m_Connections meanwhile.
CAnnotationConnectionEndPoint::Connections CAnnotationConnectionEndPoint::Considered(
    bool includeDisabled) const
{
    Connections considered;
    for (const CComPtr<IAnnotationConnection>& c : m_Connections)
        if (includeDisabled || c->IsEnabled())
            considered.push_back(c);
    return considered;
}

CComPtr<IAnnotation4Base> CAnnotationConnectionEndPoint::Self()
{
    return BaseFaceOf(this);
}

bool CAnnotationConnectionEndPoint::IsConnectedTo(IAnnotation4Base* other, bool includeDisabled)
{
    return GetConnection(other, includeDisabled).p != nullptr;
}

// Takes the first connector whose far end is the same pointer as other. A null other never
// matches, because an absent end is passed over.
CComPtr<IAnnotation4Base> CAnnotationConnectionEndPoint::GetConnection(
    IAnnotation4Base* other, bool includeDisabled)
{
    CComPtr<IAnnotation4Base> self = Self();
    for (const CComPtr<IAnnotationConnection>& c : Considered(includeDisabled)) {
        CComPtr<IAnnotation4Base> end = c->GetEndPoint(self.p);
        if (end && end.p == other)
            return BaseFaceOf(c.p);
    }
    return CComPtr<IAnnotation4Base>();
}

// Adds to what the array already holds; a connector without a far end adds nothing.
void CAnnotationConnectionEndPoint::GetEndPoints(CAnnotationArray& endPoints, bool includeDisabled)
{
    CComPtr<IAnnotation4Base> self = Self();
    for (const CComPtr<IAnnotationConnection>& c : Considered(includeDisabled)) {
        CComPtr<IAnnotation4Base> end = c->GetEndPoint(self.p);
        if (end)
            endPoints.Add(end);
    }
}

void CAnnotationConnectionEndPoint::GetConnections(CAnnotationArray& connections, bool includeDisabled)
{
    for (const CComPtr<IAnnotationConnection>& c : Considered(includeDisabled)) {
        CComPtr<IAnnotation4Base> face = BaseFaceOf(c.p);
        if (face)
            connections.Add(face);
    }
}

void CAnnotationConnectionEndPoint::UpdatePosition(const CFloatBox& box)
{
    const Connections walk(m_Connections);
    // Enabled is asked at each step, so a connector switched off by an earlier call in this walk
    // is skipped.
    for (const CComPtr<IAnnotationConnection>& c : walk)
        if (c->IsEnabled())
            c->UpdatePosition(this, box);
}

void CAnnotationConnectionEndPoint::SendData(bool flag)
{
    const Connections walk(m_Connections);
    for (const CComPtr<IAnnotationConnection>& c : walk) {
        if (!c->IsEnabled())
            continue;
        CComPtr<IAnnotation4Base> other = c->GetEndPoint(static_cast<IAnnotationConnectionEndPoint*>(this));
        // Asked afresh for each partner, so the answer may differ by receiver; an empty one sends
        // nothing.
        const boost::shared_ptr<IMathDataSet> data = GetData(other.p, flag);
        if (data)
            c->SetData(this, data);
    }
}

bool CAnnotationConnectionEndPoint::UpdateMyData(
    IAnnotation4Base* requester, const IMathDataSet::Range& xRange, const IMathDataSet::Range& yRange)
{
    const Connections walk(m_Connections);
    bool answered = false;
    for (const CComPtr<IAnnotationConnection>& c : walk) {
        // Must stay in scope while partner is used, since partner is borrowed from it without a
        // reference.
        CComPtr<IAnnotation4Base> other = c->GetEndPoint(static_cast<IAnnotationConnectionEndPoint*>(this));
        IAnnotationConnectionEndPoint* partner = MakeConnectionEndPoint(other.p);
        if (!partner)
            continue;
        // Keeps going after a success, so every enabled partner gets the request: answers of
        // false, true, false give true.
        if (c->IsEnabled() && partner->GetData(requester, xRange, yRange))
            answered = true;
    }
    return answered;
}

void CAnnotationConnectionEndPoint::DistributeData(const boost::shared_ptr<IMathDataSet>& data, bool toAll)
{
    if (!data)
        return;
    const Connections walk(m_Connections);
    for (const CComPtr<IAnnotationConnection>& c : walk) {
        if (!c->IsEnabled())
            continue;
        // Without toAll, a connector gets the data only if one of its ends bears the data's GUID:
        // data marked A goes over a connector joining A and B, but not over one joining B and C.
        // Data with an empty GUID goes nowhere, as empty end GUIDs are ruled out.
        if (!toAll) {
            const CAtlString guid = data->GetConnectionGuid();
            CAnnotationArray ends;
            c->GetEndPoints(ends, false);
            bool touches = false;
            for (size_t i = 0; i < ends.GetCount() && !touches; ++i) {
                const CAtlString endGuid = ObjectGuidOf(ends[i]);
                touches = !endGuid.IsEmpty() && endGuid == guid;
            }
            if (!touches)
                continue;
        }
        c->SetData(this, data);
    }
}

// Callers must not Release the result, and must hold the object for as long as they use it.
IAnnotationConnectionEndPoint* CAnnotationConnectionEndPoint::MakeConnectionEndPoint(IAnnotation4Base* object)
{
    void* raw = nullptr;
    if (!object || FAILED(object->QueryInterface(UUID_IAnnotationConnectionEndPoint, &raw)) || !raw)
        return nullptr;
    // Borrowed: the object itself keeps the face alive.
    IAnnotationConnectionEndPoint* face = static_cast<IAnnotationConnectionEndPoint*>(raw);
    face->Release();
    return face;
}

bool CAnnotationConnectionEndPoint::IsConnectionEndPoint(IAnnotation4Base* object)
{
    return MakeConnectionEndPoint(object) != nullptr;
}

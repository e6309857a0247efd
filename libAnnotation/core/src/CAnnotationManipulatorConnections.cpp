// Connections between objects, the data that flows along them and the math
// controllers that may forbid them.

#include "AnnotationFactory.h"
#include "CAnnotationArray.h"
#include "CAnnotationManipulator.h"
#include "IAnnotation4Base.h"
#include "IAnnotationConnection.h"
#include "IAnnotationConnectionEndPoint.h"
#include "IAnnotationMathController.h"
#include "IAnnotationMathControllerHost.h"
#include "ManipulatorQueries.h"

namespace {

using manipulatorqueries::Connector;
using manipulatorqueries::EndPoint;
using manipulatorqueries::Query;

// Links page objects through connector objects and answers questions about those links, by asking
// an object for its end point, connector or controller host interface and passing the call on. An
// object that lacks the interface is no error: queries answer false, null or nothing, and the void
// calls do nothing. Data moves the same way, with GetDataFromConnections pulling it from each
// partner and storing it on the object. CanConnect gathers the rules for a new link, but neither
// form of Connect calls it, so a caller that wants those rules applied has to ask first.
CComPtr<IAnnotationMathControllerHost> Host(IAnnotation4Base* object)
{
    return Query<IAnnotationMathControllerHost>(object, UUID_IAnnotationMathControllerHost);
}

// A host without a controller, or whose controller says no, vetoes.
bool Vetoes(IAnnotation4Base* object)
{
    CComPtr<IAnnotationMathControllerHost> host = Host(object);
    // An object that hosts no controller has no say and blocks nothing, which is the opposite of a
    // host whose controller is missing.
    if (!host)
        return false;
    boost::shared_ptr<IAnnotationMathController> controller = host->GetController();
    return !controller || !controller->AllowsConnection();
}

} // namespace

bool CAnnotationManipulator::IsConnectionEndPoint(IAnnotation4Base* object)
{
    return EndPoint(object).p != nullptr;
}

// Creates a fresh connector and joins the two objects with it. Only the first object is tested
// here; whether the second is acceptable is left to the connector, and its failure code becomes a
// null result. The caller receives the connector and decides where it goes.
CComPtr<IAnnotation4Base> CAnnotationManipulator::Connect(IAnnotation4Base* first, IAnnotation4Base* second)
{
    if (!IsConnectionEndPoint(first))
        return CComPtr<IAnnotation4Base>();
    CComPtr<IAnnotation4Base> connector = CreateAnnotationObject(ANNOTATION_CONNECTION, nullptr);
    CComPtr<IAnnotationConnection> face = Connector(connector);
    // A connector that refuses its ends is no use on a page.
    if (!face || FAILED(face->Connect(first, second)))
        return CComPtr<IAnnotation4Base>();
    return connector;
}

// Joins two objects with a connector the caller already has. Unlike the form that creates one, it
// insists that both objects are end points and are not joined yet.
bool CAnnotationManipulator::Connect(
    IAnnotation4Base* connector, IAnnotation4Base* first, IAnnotation4Base* second)
{
    CComPtr<IAnnotationConnectionEndPoint> a = EndPoint(first);
    CComPtr<IAnnotationConnectionEndPoint> b = EndPoint(second);
    if (!a || !b)
        return false;
    CComPtr<IAnnotationConnection> face = Connector(connector);
    if (!face)
        return false;
    // Both sides are asked, and one yes is enough to refuse a second connector between the same
    // pair.
    if (a->IsConnectedTo(second, false) || b->IsConnectedTo(first, false))
        return false;
    return SUCCEEDED(face->Connect(first, second));
}

// Finds the joining connector through the first object, detaches it and hands it back, so the
// caller can still remove or reuse it. Null means that an object is no end point or that no
// connector was found.
CComPtr<IAnnotation4Base> CAnnotationManipulator::Disconnect(
    IAnnotation4Base* first, IAnnotation4Base* second)
{
    CComPtr<IAnnotationConnectionEndPoint> a = EndPoint(first);
    if (!a || !IsConnectionEndPoint(second))
        return CComPtr<IAnnotation4Base>();
    CComPtr<IAnnotation4Base> connector = a->GetConnection(second, false);
    CComPtr<IAnnotationConnection> face = Query<IAnnotationConnection>(connector, UUID_IAnnotationConnection);
    if (!face)
        return CComPtr<IAnnotation4Base>();
    face->Disconnect();
    return connector;
}

// Accepts either kind of object. For an end point it detaches each connector found and leaves them
// in the array for the caller; a connector is detached itself and is not added to the array.
void CAnnotationManipulator::DisconnectAll(IAnnotation4Base* object, CAnnotationArray& connectors)
{
    if (CComPtr<IAnnotationConnectionEndPoint> endPoint = EndPoint(object)) {
        endPoint->GetConnections(connectors, false);
        // The array holds every connector, so disconnecting cannot free one
        // while the walk still needs it.
        for (size_t i = 0; i < connectors.GetCount(); ++i) {
            CComPtr<IAnnotationConnection> face
                = Query<IAnnotationConnection>(connectors[i], UUID_IAnnotationConnection);
            if (face)
                face->Disconnect();
        }
        // An object that is an end point is done here, even if it has no connectors, and is not
        // tried as a connector as well.
        return;
    }
    if (CComPtr<IAnnotationConnection> face = Connector(object))
        face->Disconnect();
}

void CAnnotationManipulator::EnableConnection(IAnnotation4Base* connector)
{
    if (CComPtr<IAnnotationConnection> face = Connector(connector))
        face->Enable();
}

void CAnnotationManipulator::DisableConnection(IAnnotation4Base* connector, bool notifyEndPoints)
{
    if (CComPtr<IAnnotationConnection> face = Connector(connector))
        face->Disable(notifyEndPoints);
}

// The two strings are written only when the result is true; otherwise they keep what the caller
// had in them.
bool CAnnotationManipulator::GetConnectionGuids(
    IAnnotation4Base* connector, CAtlString& first, CAtlString& second)
{
    CComPtr<IAnnotationConnection> face = Connector(connector);
    if (!face)
        return false;
    face->GetGuids(first, second);
    return true;
}

bool CAnnotationManipulator::IsConnected(IAnnotation4Base* object)
{
    CComPtr<IAnnotationConnectionEndPoint> endPoint = EndPoint(object);
    return endPoint && endPoint->IsConnected();
}

// An end point is asked for its partners and a connector for its own ends. The end point role is
// tried first, so it wins for an object that has both.
void CAnnotationManipulator::GetEndPoints(
    IAnnotation4Base* object, CAnnotationArray& endPoints, bool includeDisabled)
{
    if (CComPtr<IAnnotationConnectionEndPoint> endPoint = EndPoint(object))
        endPoint->GetEndPoints(endPoints, includeDisabled);
    else if (CComPtr<IAnnotationConnection> face = Connector(object))
        face->GetEndPoints(endPoints, includeDisabled);
}

// A connector passed here leaves the array untouched, unlike in GetEndPoints.
void CAnnotationManipulator::GetConnections(IAnnotation4Base* object, CAnnotationArray& connectors)
{
    if (CComPtr<IAnnotationConnectionEndPoint> endPoint = EndPoint(object))
        endPoint->GetConnections(connectors, false);
}

// Looks for the second object among the partners of the first, comparing plain pointers. Disabled
// connections do not count, because GetEndPoints is called without them.
bool CAnnotationManipulator::IsConnectedTo(IAnnotation4Base* first, IAnnotation4Base* second)
{
    if (!first || !second)
        return false;
    CAnnotationArray partners;
    GetEndPoints(first, partners, false);
    for (size_t i = 0; i < partners.GetCount(); ++i) {
        if (partners[i].p == second)
            return true;
    }
    return false;
}

// The order of the arguments matters: the first object is the source and the second the
// destination, and both the partner limit and the type table depend on it.
bool CAnnotationManipulator::CanConnect(IAnnotation4Base* first, IAnnotation4Base* second)
{
    if (!IsConnectionEndPoint(first) || !IsConnectionEndPoint(second))
        return false;
    if (IsConnectedTo(first, second))
        return false;
    CAnnotationArray partners;
    GetEndPoints(second, partners, false);
    // Only the destination's partners are limited. With one partner it may take another and end
    // with two; with two already it is refused.
    if (partners.GetCount() >= 2)
        return false;
    if (Vetoes(second) || Vetoes(first))
        return false;
    const ANNOTATION_TYPE from = first->GetAnnotationType();
    const ANNOTATION_TYPE to = second->GetAnnotationType();
    // A graph table or an equation may lead to a graph, and a graph may lead to an equation. So
    // graph table to graph passes, while graph to graph table is refused.
    return ((from == ANNOTATION_GRAPHTABLE || from == ANNOTATION_EQUATION) && to == ANNOTATION_2DGRAPH)
        || (from == ANNOTATION_2DGRAPH && to == ANNOTATION_EQUATION);
}

void CAnnotationManipulator::DistributeDataToConnections(IAnnotation4Base* object, bool flag)
{
    if (CComPtr<IAnnotationConnectionEndPoint> endPoint = EndPoint(object))
        endPoint->SendData(flag);
}

void CAnnotationManipulator::SetDataOnEndPoint(
    IAnnotation4Base* object, const boost::shared_ptr<IMathDataSet>& data, bool flag)
{
    if (CComPtr<IAnnotationConnectionEndPoint> endPoint = EndPoint(object))
        endPoint->SetData(data, flag);
}

// For an equation, or an object that is no end point, the caller's data pointer stays as it was.
// Otherwise it is replaced, even if the end point answers with an empty one.
void CAnnotationManipulator::GetDataFromEndPoint(
    IAnnotation4Base* object, boost::shared_ptr<IMathDataSet>& data)
{
    if (IsEquationAnnotation(object))
        return;
    if (CComPtr<IAnnotationConnectionEndPoint> endPoint = EndPoint(object))
        data = endPoint->GetData(nullptr, false);
}

// Hands the object one data set after another, in partner order, and skips partners that have
// none. Equation partners are asked too, because this calls GetData directly and not through
// GetDataFromEndPoint.
void CAnnotationManipulator::GetDataFromConnections(IAnnotation4Base* object)
{
    CAnnotationArray partners;
    GetEndPoints(object, partners, false);
    for (size_t i = 0; i < partners.GetCount(); ++i) {
        CComPtr<IAnnotationConnectionEndPoint> partner = EndPoint(partners[i]);
        if (!partner)
            continue;
        const boost::shared_ptr<IMathDataSet> data = partner->GetData(object, false);
        if (data)
            SetDataOnEndPoint(object, data, false);
    }
}

bool CAnnotationManipulator::IsMathControllerHost(IAnnotation4Base* object)
{
    return Host(object).p != nullptr;
}

// An empty result means either that the object is no host or that its host has no controller.
// IsMathControllerHost tells the two apart, which matters because only the second case blocks a
// connection.
boost::shared_ptr<IAnnotationMathController> CAnnotationManipulator::GetMathController(
    IAnnotation4Base* object)
{
    CComPtr<IAnnotationMathControllerHost> host = Host(object);
    if (!host)
        return boost::shared_ptr<IAnnotationMathController>();
    return host->GetController();
}

void CAnnotationManipulator::SetMathController(
    IAnnotation4Base* object, const boost::shared_ptr<IAnnotationMathController>& controller)
{
    if (CComPtr<IAnnotationMathControllerHost> host = Host(object))
        host->SetController(controller);
}

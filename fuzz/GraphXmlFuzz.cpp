// Connectors and graphs on a page: the bytes read as a page fragment whose
// pictures are connection end points and whose "graph2D" images are graphs
// (on the test engine), with the graph library's makers registered, then
// tied together again. Every connector is then tied to no end, or to ends
// read from the same page that list it; each end is told of a move, every
// object is saved, and connectors are hit-tested and drawn. Graphs take
// their labels and children, answer their property record, tidy their data
// and draw their picture, never above the picture size limit. Everything,
// in groups too, is disconnected at the end, and graphs let go of their
// children, so that nothing outlives the input.

#include "AnnotationFactory.h"
#include "CAnnotationArray.h"
#include "CAnnotationConnectionEndPoint.h"
#include "CAnnotationManipulator.h"
#include "CGraphProperties.h"
#include "CTiXmlParseGuard.h"
#include "CXMLAnnotationHelper.h"
#include "CoAnnotation2DGraph.h"
#include "CoAnnotationConnection.h"
#include "FuzzSupport.h"
#include "GXGraphicsContext.h"
#include "GraphAnnotations.h"
#include "IAnnotation4List.h"
#include "IORVANXMLWriter.h"
#include "RecordingGraphFactory.h"

#include "GXImage.h"

#include <QImage>
#include <QPainter>
#include <boost/shared_ptr.hpp>
#include <string>
#include <tinyxml.h>

namespace {

// A picture that connectors attach to; its box is its rectangle.
class FuzzEndPoint : public CAnnotationBase, public CAnnotationConnectionEndPoint {
public:
    FuzzEndPoint()
        : CAnnotationBase(nullptr)
    {
    }
    HRESULT QueryInterface(const _GUID& iid, void** object) override
    {
        if (object && iid == UUID_IAnnotationConnectionEndPoint) {
            *object = static_cast<IAnnotationConnectionEndPoint*>(this);
            AddRef();
            return S_OK;
        }
        return CAnnotationBase::QueryInterface(iid, object);
    }
    ULONG AddRef() override { return CAnnotationBase::AddRef(); }
    ULONG Release() override { return CAnnotationBase::Release(); }
    HRESULT LoadFromXML(TiXmlElement* element) override
    {
        const HRESULT result = CAnnotationBase::LoadFromXML(element);
        float left = 0, top = 0, right = 0, bottom = 0;
        if (SUCCEEDED(result)
            && CXMLAnnotationHelper::LoadBoundingBoxFromXML(element, left, top, right, bottom))
            CAnnotationBase::put_RawPosition(left, top, right, bottom, false);
        return result;
    }
    HRESULT SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long) override
    {
        writer->startElement("image");
        AddAttributes(flavour, writer);
        writer->endElement("image");
        return S_OK;
    }
    using CAnnotationBase::DrawAnnotation;
    HRESULT DrawAnnotation(const Context&, RectF, bool, float) override { return S_OK; }
    ANNOTATION_TYPE GetAnnotationType() override { return ANNOTATION_2DGRAPH; }

    void GetPosition(CFloatBox& box) override { Transform2dRectangle(m_rcBounds, box.m_corner); }
    boost::shared_ptr<IMathDataSet> GetData(IAnnotation4Base*, bool) override { return {}; }
    bool GetData(IAnnotation4Base*, const IMathDataSet::Range&, const IMathDataSet::Range&) override
    {
        return false;
    }
    void SetData(const boost::shared_ptr<IMathDataSet>&, bool) override { }

    size_t Listed() const { return m_Connections.size(); }

    static CComPtr<IAnnotation4Base> Make(ITempFileManager*)
    {
        CComPtr<IAnnotation4Base> made;
        made.Attach(static_cast<IAnnotation4Base*>(new FuzzEndPoint));
        return made;
    }
};

bool Holds(const CAnnotationArray& objects, IAnnotation4Base* object)
{
    for (size_t i = 0; i < objects.GetCount(); ++i)
        if (objects[i].p == object)
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool registered = [] {
        mosaiq::fuzz::EnsureGuiApplication();
        RegisterGraphAnnotations();
        RegisterAnnotationMaker(ANNOTATION_RASTERIMAGE, &FuzzEndPoint::Make);
        CAnnotationManipulator::RegisterGraphFactory(
            boost::shared_ptr<IAnnotationGraphFactory>(new mosaiq::test::RecordingGraphFactory));
        return true;
    }();
    (void)registered;

    const std::string text(reinterpret_cast<const char*>(data), size);
    TiXmlDocument document;
    {
        CTiXmlParseGuard guard(false);
        if (!guard.Parse(document, text.c_str(), text.size()) || !document.RootElement())
            return 0;
    }
    CAnnotationArray objects;
    CXMLAnnotationHelper::LoadSubAnnotationsFromNode(objects, document.RootElement(), nullptr);
    CAnnotationManipulator::FixUpConnections(objects);
    CAnnotationManipulator::FixUpParentAssociations(objects);

    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    boost::shared_ptr<QPainter> painter(new QPainter(&image));
    boost::shared_ptr<GXGraphicsContext> gc(new GXGraphicsContext(painter));

    for (size_t i = 0; i < objects.GetCount(); ++i) {
        IAnnotation4Base* object = objects[i];
        FUZZ_CHECK(object != nullptr);
        if (FuzzEndPoint* end = dynamic_cast<FuzzEndPoint*>(object)) {
            CFloatBox box;
            end->GetPosition(box);
            end->UpdatePosition(box);
            CAnnotationArray partners;
            end->GetEndPoints(partners, true);
            for (size_t k = 0; k < partners.GetCount(); ++k)
                FUZZ_CHECK(Holds(objects, partners[k]));
        }
        if (CoAnnotationConnection* connector = dynamic_cast<CoAnnotationConnection*>(object)) {
            CAnnotationArray ends;
            connector->GetEndPoints(ends, true);
            // Both ends or none: every connector read names a source and a
            // sink, or stays loose.
            FUZZ_CHECK(ends.GetCount() == 0 || ends.GetCount() == 2);
            const bool betweenGraphs = ends.GetCount() == 2 && dynamic_cast<CoAnnotation2DGraph*>(ends[0].p)
                && dynamic_cast<CoAnnotation2DGraph*>(ends[1].p);
            for (size_t k = 0; k < ends.GetCount(); ++k) {
                FUZZ_CHECK(Holds(objects, ends[k]));
                if (FuzzEndPoint* end = dynamic_cast<FuzzEndPoint*>(ends[k].p)) {
                    FUZZ_CHECK(end->Listed() >= 1);
                    continue;
                }
                // A graph keeps no connector to another graph.
                CoAnnotation2DGraph* graph = dynamic_cast<CoAnnotation2DGraph*>(ends[k].p);
                FUZZ_CHECK(graph && graph->IsConnectedTo(ends[1 - k], true) == !betweenGraphs);
            }
            FUZZ_CHECK(connector->IsEnabled() == (ends.GetCount() == 2));
            CAtlString target;
            const PointF middle = connector->GetLineMidpoint();
            const HITTEST hit = connector->HitTestAnnotationAgainstPoint(middle, 1, ~0ULL, target);
            FUZZ_CHECK(hit == HITTEST_NONE || hit == CoAnnotationConnection::HITTEST_DISCONNECT);
            connector->DrawAnnotationConnectionStuff(gc, 1, 0, false, false, false);
        }
        if (CoAnnotation2DGraph* graph = dynamic_cast<CoAnnotation2DGraph*>(object)) {
            CGraphProperties record;
            FUZZ_CHECK(graph->GetProperty(&record) == S_OK);
            graph->AssessOrphanDataSets();
            const boost::shared_ptr<GXImage> picture = graph->CreateImageForGraph();
            FUZZ_CHECK(picture && picture->GetWidth() >= 1
                && picture->GetWidth() <= CAnnotationManipulator::MaxImageSide && picture->GetHeight() >= 1
                && picture->GetHeight() <= CAnnotationManipulator::MaxImageSide);
        }
        CComPtr<IORVANXMLWriter> writer;
        FUZZ_CHECK(IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer.p) == S_OK);
        FUZZ_CHECK(SUCCEEDED(object->SaveToXML(XSAVE_DEFAULT, writer, 0)));
    }
    gc.reset();
    painter.reset();

    // Groups tie the connectors inside them too: every object at every
    // depth, without recursion.
    CAnnotationArray all;
    for (size_t i = 0; i < objects.GetCount(); ++i)
        all.Add(objects[i]);
    for (size_t i = 0; i < all.GetCount(); ++i) {
        if (CComPtr<IAnnotation4List> list = CAnnotationManipulator::MakeList(all[i]))
            for (unsigned k = 0; k < list->GetCount(); ++k)
                if (CComPtr<IAnnotation4Base> child = list->GetSubAnnotationByIndex(k))
                    all.Add(child);
    }
    for (size_t i = 0; i < all.GetCount(); ++i)
        if (IAnnotationConnection* connector = CoAnnotationConnection::MakeConnection(all[i]))
            connector->Disconnect();
    for (size_t i = 0; i < all.GetCount(); ++i) {
        if (FuzzEndPoint* end = dynamic_cast<FuzzEndPoint*>(all[i].p))
            FUZZ_CHECK(end->Listed() == 0);
        else if (CoAnnotation2DGraph* graph = dynamic_cast<CoAnnotation2DGraph*>(all[i].p))
            FUZZ_CHECK(!graph->IsConnected());
    }
    // Children hold their graph as parent: the graphs let them go.
    for (size_t i = 0; i < objects.GetCount(); ++i) {
        if (CoAnnotation2DGraph* graph = dynamic_cast<CoAnnotation2DGraph*>(objects[i].p)) {
            for (int kind = 0; kind < 3; ++kind)
                graph->SetLabel(CComPtr<IAnnotation4Base>(), IAnnotation4Graph2D::LabelType_t { kind });
            while (graph->GetCount() > 0)
                FUZZ_CHECK(graph->RemoveAnnotation(graph->GetSubAnnotationByIndex(0)) == S_OK);
        }
    }
    return 0;
}

// Connectors on a page: the bytes read as a page fragment whose pictures are
// connection end points, with the graph library's makers registered, then
// tied together again. Every connector is then tied to no end, or to ends
// read from the same page that list it; each end is told of a move, every
// object is saved, and connectors are hit-tested and drawn. Everything, in
// groups too, is disconnected at the end, so that no connector and no end
// outlives the input.

#include "AnnotationFactory.h"
#include "CAnnotationArray.h"
#include "CAnnotationConnectionEndPoint.h"
#include "CAnnotationManipulator.h"
#include "CTiXmlParseGuard.h"
#include "CXMLAnnotationHelper.h"
#include "CoAnnotationConnection.h"
#include "FuzzSupport.h"
#include "GXGraphicsContext.h"
#include "GraphAnnotations.h"
#include "IAnnotation4List.h"
#include "IORVANXMLWriter.h"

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
        if (SUCCEEDED(result) && CXMLAnnotationHelper::LoadBoundingBoxFromXML(element, left, top, right, bottom))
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
            for (size_t k = 0; k < ends.GetCount(); ++k) {
                FUZZ_CHECK(Holds(objects, ends[k]));
                FuzzEndPoint* end = dynamic_cast<FuzzEndPoint*>(ends[k].p);
                FUZZ_CHECK(end && end->Listed() >= 1);
            }
            FUZZ_CHECK(connector->IsEnabled() == (ends.GetCount() == 2));
            CAtlString target;
            const PointF middle = connector->GetLineMidpoint();
            const HITTEST hit = connector->HitTestAnnotationAgainstPoint(middle, 1, ~0ULL, target);
            FUZZ_CHECK(hit == HITTEST_NONE || hit == CoAnnotationConnection::HITTEST_DISCONNECT);
            connector->DrawAnnotationConnectionStuff(gc, 1, 0, false, false, false);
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
    for (size_t i = 0; i < all.GetCount(); ++i)
        if (FuzzEndPoint* end = dynamic_cast<FuzzEndPoint*>(all[i].p))
            FUZZ_CHECK(end->Listed() == 0);
    return 0;
}

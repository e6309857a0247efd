// A 3-D object's element from a page, read with the test engine attached:
// read, saved, its pending labels listed and made, saved again. A taken
// model always has a plain token and saves; reading never fails a save.

#include "CStringArrayProp.h"
#include "CStringProp.h"
#include "CTiXmlParseGuard.h"
#include "CoAnnotation3D.h"
#include "FuzzSupport.h"
#include "IORVANXMLWriter.h"
#include "RecordingObject3DPool.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "TestWorkingSet.h"
#include "tinyxml.h"

#include <QApplication>

namespace {

// Returns only whether saving succeeded; the text is requested from the writer and then dropped.
HRESULT Annotation3DXmlFuzzSave(IAnnotation4Base* object)
{
    IORVANXMLWriter* writer = nullptr;
    IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer);
    const HRESULT saved = object->SaveToXML(XSAVE_DEFAULT, writer, 0);
    writer->get_output();
    writer->Release();
    return saved;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Label texts are edit controls: a widget application, for the run.
    mosaiq::fuzz::EnsureWidgetApplication();
    // Qt allows one application object per process, so the widget kind is asked for first: edit
    // controls cannot live on a plain GUI application.
    mosaiq::fuzz::EnsureGuiApplication();
    // A static initializer runs once per process, so later inputs do not register again.
    static const bool registered = (RegisterTextTableQuestionAnnotations(), true);
    (void)registered;

    TiXmlDocument document;
    {
        // Input that does not parse or has no root returns before the pool is attached, so nothing
        // has to be detached.
        CTiXmlParseGuard guard(false);
        if (!guard.Parse(document, reinterpret_cast<const char*>(data), size) || !document.RootElement())
            return 0;
    }
    mosaiq::test::RecordingObject3DPool pool;
    AttachObject3DFactoryToAnnotation3D(&pool);
    mosaiq::test::TestWorkingSet working;
    {
        // The holder takes over the reference from new; the raw pointer stays for calls on the
        // concrete class. Leaving the block releases the object while the pool is still attached.
        auto* object = new CoAnnotation3D(&working);
        CComPtr<IAnnotation4Base> holder;
        holder.Attach(static_cast<IAnnotation4Base*>(object));
        const HRESULT read = object->LoadFromXML(document.RootElement());
        CStringProp token(PROPERTYID(160));
        if (SUCCEEDED(object->GetProperty(&token))) {
            FUZZ_CHECK(token.m_Value.Find(L'/') < 0 && token.m_Value != L".." && token.m_Value != L".");
        }
        // A failed read is no finding, and the steps below still run on the object it leaves.
        if (SUCCEEDED(read) && object->GetObject3D())
            FUZZ_CHECK(Annotation3DXmlFuzzSave(object) == S_OK);
        CAtlArray<CAtlString> files;
        CStringArrayProp labelFiles(PROPERTYID(161), &files);
        object->GetProperty(&labelFiles);
        CStringArrayProp used(PROPERTYID(162), &files);
        object->GetProperty(&used);
        // Turns the pending labels into real ones, so the second save covers them as well.
        object->LoadLabelFromProxyXML();
        if (object->GetObject3D())
            FUZZ_CHECK(Annotation3DXmlFuzzSave(object) == S_OK);

        // Reading only the info must not create a model, even with a factory attached.
        auto* info = new CoAnnotation3D(nullptr);
        CComPtr<IAnnotation4Base> infoHolder;
        infoHolder.Attach(static_cast<IAnnotation4Base*>(info));
        info->ParseInfoFromXML(document.RootElement());
        FUZZ_CHECK(!info->GetObject3D());
    }
    // The pool is a local, so the pointer to it is withdrawn before it goes away.
    AttachObject3DFactoryToAnnotation3D(nullptr);
    // Compared only after both objects are released, as living labels may still hold renderers.
    FUZZ_CHECK(pool.RenderersAdded() == pool.RenderersDeleted());
    return 0;
}

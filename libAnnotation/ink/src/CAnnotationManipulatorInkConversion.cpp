// Ink turned into a filled shape, and erased objects broken into what is
// left of them.

#include "CAnnotationManipulator.h"

#include "CAnnotationArray.h"
#include "CXMLAnnotationHelper.h"
#include "IAnnotation4Base.h"
#include "ITempFileManager.h"
#include "TiXmlHelper.h"

#include <tinyxml.h>

#include <cstdio>

// Works by a round trip: the ink is written as XML, the root element is renamed and given a fill,
// and a new object is read from the result. The ink itself is not edited, and every failure
// returns an empty pointer.
CComPtr<IAnnotation4Base> CAnnotationManipulator::ConvertInkToShape(
    IAnnotation4Base* ink, unsigned int fillColour, const boost::shared_ptr<ITempFileManager>& workingSet)
{
    CComPtr<IAnnotation4Base> shape;
    if (!ink)
        return shape;
    CAtlStringA xml;
    if (FAILED(CXMLAnnotationHelper::GenerateXMLStringFromAnnotation(ink, xml, XSAVE_DEFAULT)))
        return shape;
    auto document = boost::shared_ptr<TiXmlDocument>(new TiXmlDocument);
    if (FAILED(TiXmlHelper::InitializeTiXmlDocumentFromText(document, xml.GetString())))
        return shape;
    TiXmlElement* root = document->RootElement();
    if (!root)
        return shape;
    // The page reader makes a shape of a polygon.
    root->SetValue("polygon");
    // The two highest values, 0xFFFFFFFE and 0xFFFFFFFF, mean no fill.
    if (fillColour < 0xFFFFFFFEu) {
        // Seven characters and the terminator. Red sits in the lowest byte, so 0x000000FF becomes
        // "#ff0000".
        char fill[8];
        std::snprintf(fill, sizeof fill, "#%02x%02x%02x", fillColour & 0xFF, (fillColour >> 8) & 0xFF,
            (fillColour >> 16) & 0xFF);
        root->SetAttribute("fill", fill);
    } else {
        root->SetAttribute("fill", "none");
    }
    // Where a stroke crosses itself, areas enclosed an even number of times stay empty.
    root->SetAttribute("fill-rule", "evenodd");
    TiXmlPrinter printer;
    printer.SetStreamPrinting();
    root->Accept(&printer);
    IAnnotation4Base* made = nullptr;
    if (SUCCEEDED(
            CXMLAnnotationHelper::CreateAnnotationFromXMLText(printer.CStr(), workingSet.get(), &made, false))
        && made)
        shape.Attach(made);
    else if (made)
        made->Release();
    return shape;
}

// A null object gives S_FALSE and leaves both outputs alone. The changed pointer may be null, and
// it is written only after success.
HRESULT CAnnotationManipulator::TurnErasedAnnotationIntoFragments(
    IAnnotation4Base* object, CAnnotationArray& fragments, bool* changed)
{
    if (!object)
        return S_FALSE;
    bool restored = false;
    const HRESULT result = object->RestoreFromErasing(&restored, fragments);
    if (FAILED(result))
        return result;
    if (changed)
        *changed = restored;
    return S_OK;
}

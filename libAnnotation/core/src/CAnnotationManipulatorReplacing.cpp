// Handing an object's common properties to its replacement, and writing one
// object alone as an SVG file.

#include "CAnnotationManipulator.h"
#include "CBoolProp.h"
#include "CLongProp.h"
#include "COrvanFilePath.h"
#include "CStringProp.h"
#include "IAnnotation4Base.h"
#include "IORVANXMLWriter.h"

namespace {

// Writes the source's value when the source answered the property.
template <class Record>
void ReplacingCopyIfAnswered(IAnnotation4Base* source, IAnnotation4Base* destination, int code)
{
    // Record decides the value type that is asked for and must suit the property code. Any success
    // code counts as an answer; after a failure the destination keeps what it had.
    Record property { PROPERTYID(code) };
    if (SUCCEEDED(source->GetProperty(&property)))
        destination->PutProperty(property);
}

} // namespace

// Copies values one by one from source to destination. Rotation, opacity and the mirroring flags
// are handled on every call, the other groups only when their switch is set. If either object is
// null, nothing happens.
void CAnnotationManipulator::CopyAnnotationProperties(CComPtr<IAnnotation4Base> source,
    CComPtr<IAnnotation4Base> destination, bool copyPosition, bool copyLockAndCloner, bool copyLinkAndSound)
{
    if (!source || !destination)
        return;
    if (copyLinkAndSound) {
        ReplacingCopyIfAnswered<CStringProp>(source, destination, 9);
        // Written even when unanswered, so a sound the destination had goes.
        CStringProp sound(PROPERTYID(12));
        if (FAILED(source->GetProperty(&sound)))
            sound.m_Value.Empty();
        destination->PutProperty(sound);
        CLongProp launch(PROPERTYID(13));
        // Reset to 0 like the sound above, so the destination does not keep its old value when the
        // source has none.
        if (FAILED(source->GetProperty(&launch)))
            launch.m_Value = 0;
        destination->PutProperty(launch);
    }
    ReplacingCopyIfAnswered<CBoolProp>(source, destination, 90);
    CLongProp opacity(PROPERTYID(4));
    // Stricter than the helper: a success code other than S_OK leaves the destination's opacity
    // alone.
    if (source->GetProperty(&opacity) == S_OK)
        destination->PutProperty(opacity);
    destination->put_Rotation(source->get_Rotation(), nullptr);
    // 50 and 51 are the horizontal and vertical flip flags that the positioning code also uses.
    ReplacingCopyIfAnswered<CBoolProp>(source, destination, 50);
    ReplacingCopyIfAnswered<CBoolProp>(source, destination, 51);
    if (copyPosition) {
        float left = 0, top = 0, right = 0, bottom = 0;
        source->get_RawPosition(&left, &top, &right, &bottom);
        destination->put_RawPosition(left, top, right, bottom, true);
    }
    if (copyLockAndCloner) {
        ReplacingCopyIfAnswered<CBoolProp>(source, destination, 6);
        ReplacingCopyIfAnswered<CLongProp>(source, destination, 5);
        ReplacingCopyIfAnswered<CLongProp>(source, destination, 11);
    }
}

HRESULT CAnnotationManipulator::SaveAnnotationToSVGFile(
    IAnnotation4Base* object, const COrvanFilePath& file, XSAVE flavour)
{
    // S_FALSE passes a SUCCEEDED test although no file was written; a caller that needs the file
    // has to compare with S_OK.
    if (!object)
        return S_FALSE;
    CComPtr<IORVANXMLWriter> writer;
    HRESULT result = IORVANXMLWriter::CreateORVANXMLWriter(&writer, file);
    if (FAILED(result))
        return result;
    if (!writer)
        return E_FAIL;
    result = writer->OutputXMLHeader();
    if (FAILED(result)) {
        // From here each failure seen discards the writer, and only the last line commits it.
        writer->Discard();
        return result;
    }
    float left = 0, top = 0, right = 0, bottom = 0;
    object->get_RawPosition(&left, &top, &right, &bottom);
    const float width = right - left;
    const float height = bottom - top;
    writer->startElement("svg");
    writer->WriteFloatAttribute("width", width);
    writer->WriteFloatAttribute("height", height);
    // Moved to the origin for the time of writing, so that it fits the svg element's size: an
    // object from (100, 50) to (300, 150) is saved at (0, 0) to (200, 100).
    object->put_RawPosition(0, 0, width, height, true);
    result = object->SaveToXML(flavour, writer, 0);
    // Put back before the result is looked at, so that a failed save also leaves the object where
    // it was on its page.
    object->put_RawPosition(left, top, right, bottom, true);
    if (FAILED(result)) {
        writer->Discard();
        return result;
    }
    writer->endElement("svg");
    // The outcome of the commit is the outcome of the whole save.
    return writer->Commit();
}

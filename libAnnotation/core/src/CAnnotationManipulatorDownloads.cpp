// The registry of running downloads behind placeholder objects. The three
// arrays stay in step: index i of each describes the same download. Callers
// serialise their calls; nothing here takes a lock.

#include "CAnnotationDownloadRefCounter.h"
#include "CAnnotationManipulator.h"
#include "CLongProp.h"
#include "CXMLAnnotationHelper.h"
#include "IAnnotation4Base.h"
#include "IAnnotationDownloadHelper.h"
#include "IAnnotationDownloadProgress.h"
#include "IORVANXMLWriter.h"

#include <charconv>

namespace {

// Keeps a registry of running downloads and lets page objects reach them through a tag stored on
// the object as a property. InitializeDownloadProperties writes the tag and registers it once;
// later calls go from object to tag to array index, and from there to the counter or the helper.
// Objects with the same tag share one helper and one counter. An entry leaves the registry only
// when ClearDownloadProperties finds its count at zero, so references have to be dropped before
// that call.
constexpr PROPERTYID kAnnotationId = PROPERTYID(7);
constexpr PROPERTYID kManipulatorDownloadTag = PROPERTYID(89);

CAtlArray<long> s_aDownloadTags;
// These are plain pointers that are never deleted here, so a host must keep its helper alive for
// as long as the entry exists.
CAtlArray<IAnnotationDownloadHelper*> s_aDownloadHelpers;
CAtlArray<CAnnotationDownloadRefCounter*> s_aDownloadCounters;

// The counters are the registry's own; the helpers belong to the host.
struct CounterOwner {
    // This object is defined after the arrays in the same file and is therefore destroyed before
    // them, so the counters can still be reached at program end.
    ~CounterOwner()
    {
        for (size_t i = 0; i < s_aDownloadCounters.GetCount(); ++i)
            delete s_aDownloadCounters[i];
    }
} s_counterOwner;

// Null means that the object's tag has no entry. The pointer is good only until
// ClearDownloadProperties removes that entry.
CAnnotationDownloadRefCounter* CounterOf(IAnnotation4Base* object)
{
    const int index = FindDownloadIndexForTag(CAnnotationManipulator::GetDownloadTag(object));
    return index < 0 ? nullptr : s_aDownloadCounters[size_t(index)];
}

IAnnotationDownloadHelper* HelperOf(IAnnotation4Base* object)
{
    const int index = FindDownloadIndexForTag(CAnnotationManipulator::GetDownloadTag(object));
    return index < 0 ? nullptr : s_aDownloadHelpers[size_t(index)];
}

// Six digits after the point, whatever the user's locale.
CAtlStringA Decimal(float value)
{
    // The largest float has 39 digits before the point; with a sign, the point and six decimals
    // that makes 47 characters, so 64 are enough. A value of 1.5 becomes "1.500000".
    char text[64];
    const std::to_chars_result end
        = std::to_chars(text, text + sizeof text, double(value), std::chars_format::fixed, 6);
    // to_chars writes no closing zero, so the length is taken from the end pointer.
    return CAtlStringA(text, int(end.ptr - text));
}

} // namespace

int FindDownloadIndexForTag(long tag)
{
    for (size_t i = 0; i < s_aDownloadTags.GetCount(); ++i) {
        if (s_aDownloadTags[i] == tag)
            return int(i);
    }
    return -1;
}

// Describes the placeholder in a small XML text and lets the XML helper build the object from it.
// The result is not registered as a download yet; InitializeDownloadProperties does that.
CComPtr<IAnnotation4Base> CAnnotationManipulator::CreateDownloadAnnotation(
    ITempFileManager* workingSet, float x, float y, float width, float height, CAtlString href)
{
    CComPtr<IORVANXMLWriter> writer;
    if (FAILED(IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer.p)) || !writer)
        return {};
    writer->startElement("downloadimage");
    writer->WriteTextAttribute("x", Decimal(x));
    writer->WriteTextAttribute("y", Decimal(y));
    writer->WriteTextAttribute("width", Decimal(width));
    writer->WriteTextAttribute("height", Decimal(height));
    writer->WriteTextAttributeW("xlink:href", href);
    writer->endElement("downloadimage");
    const CAtlStringA xml = writer->get_output();

    IAnnotation4Base* made = nullptr;
    if (FAILED(CXMLAnnotationHelper::CreateAnnotationFromXMLText(xml, workingSet, &made, false)) || !made)
        return {};
    CComPtr<IAnnotation4Base> placeholder;
    // Attach takes over the reference that came with the raw pointer; a plain assignment would add
    // another that nobody releases.
    placeholder.Attach(made);
    return placeholder;
}

bool CAnnotationManipulator::IsDownloadAnnotation(IAnnotation4Base* object)
{
    if (!object)
        return false;
    // An object that answers no tag (a group without members) is none.
    CLongProp tag(kManipulatorDownloadTag, -1);
    object->GetProperty(&tag);
    return tag.m_Value != -1;
}

long CAnnotationManipulator::GetDownloadTag(IAnnotation4Base* object)
{
    if (!object)
        return -1;
    CLongProp tag(kManipulatorDownloadTag, -1);
    object->GetProperty(&tag);
    return long(tag.m_Value);
}

// Several placeholders may be given the same tag. The first call creates the entry and its helper
// stays; a helper passed later for that tag is ignored.
void CAnnotationManipulator::InitializeDownloadProperties(
    IAnnotation4Base* placeholder, long tag, IAnnotationDownloadHelper* helper, bool addReference)
{
    if (!placeholder)
        return;
    placeholder->PutProperty(CLongProp(kManipulatorDownloadTag, tag));
    if (FindDownloadIndexForTag(tag) < 0) {
        s_aDownloadTags.Add(tag);
        s_aDownloadHelpers.Add(helper);
        s_aDownloadCounters.Add(new CAnnotationDownloadRefCounter);
    }
    // This has to come last, because the counter is found through the tag and the entry set up
    // above.
    if (addReference)
        IncrementDownloadRefCount(placeholder);
}

bool CAnnotationManipulator::IncrementDownloadRefCount(IAnnotation4Base* object)
{
    CAnnotationDownloadRefCounter* counter = CounterOf(object);
    if (!counter)
        return false;
    ++counter->m_nCount;
    return true;
}

// The result tells whether an entry exists, not whether the count changed: at zero the count stays
// at zero and the answer is still true.
bool CAnnotationManipulator::DecrementDownloadRefCount(IAnnotation4Base* object)
{
    CAnnotationDownloadRefCounter* counter = CounterOf(object);
    if (!counter)
        return false;
    if (counter->m_nCount > 0)
        --counter->m_nCount;
    return true;
}

// Zero can mean an entry without references or no entry at all.
int CAnnotationManipulator::GetDownloadRefCount(IAnnotation4Base* object)
{
    CAnnotationDownloadRefCounter* counter = CounterOf(object);
    return counter ? counter->m_nCount : 0;
}

// Only the tag is copied. The shared count is not raised, so a copy that should hold the download
// needs its own IncrementDownloadRefCount.
void CAnnotationManipulator::CopyDownloadProperties(IAnnotation4Base* source, IAnnotation4Base* destination)
{
    if (!source || !destination)
        return;
    CLongProp tag(kManipulatorDownloadTag, 0);
    source->GetProperty(&tag);
    destination->PutProperty(tag);
}

// The entry is looked up before the object loses its tag, since the tag is the only way to it.
// While the count is above zero the entry stays for the other objects and just this one is
// untagged.
void CAnnotationManipulator::ClearDownloadProperties(IAnnotation4Base* object)
{
    if (!object)
        return;
    const int index = FindDownloadIndexForTag(GetDownloadTag(object));
    if (index >= 0 && s_aDownloadCounters[size_t(index)]->m_nCount == 0) {
        delete s_aDownloadCounters[size_t(index)];
        // All three arrays drop the same index together; otherwise later entries would pair a tag
        // with another download's helper.
        s_aDownloadCounters.RemoveAt(size_t(index), 1);
        s_aDownloadHelpers.RemoveAt(size_t(index), 1);
        s_aDownloadTags.RemoveAt(size_t(index), 1);
    }
    object->PutProperty(CLongProp(kManipulatorDownloadTag, -1));
}

void CAnnotationManipulator::SetDownloadProgress(IAnnotation4Base* object, long progress)
{
    if (!IsDownloadAnnotation(object) || FindDownloadIndexForTag(GetDownloadTag(object)) < 0)
        return;
    CComPtr<IAnnotationDownloadProgress> image;
    if (SUCCEEDED(
            object->QueryInterface(UUID_IAnnotationDownloadProgress, reinterpret_cast<void**>(&image.p)))
        && image)
        image->SetDownloadProgress(progress);
}

// True means that no helper is registered, false that the helper has been handed the object's id,
// or -1 if it has none.
bool CAnnotationManipulator::ConfirmDownloadAnnotationDelete(IAnnotation4Base* object)
{
    IAnnotationDownloadHelper* helper = HelperOf(object);
    if (!helper)
        return true;
    CLongProp id(kAnnotationId, -1);
    if (object)
        object->GetProperty(&id);
    helper->ConfirmDelete(int32_t(id.m_Value));
    return false;
}

bool CAnnotationManipulator::PerformDownloadAnnotationDelete(IAnnotation4Base* object)
{
    IAnnotationDownloadHelper* helper = HelperOf(object);
    if (!helper)
        return true;
    helper->PerformDelete(CComPtr<IAnnotation4Base>(object));
    return false;
}

// Here the helper's own answer is returned, whereas the two delete calls answer false whenever a
// helper exists. Without a helper the cancellation is confirmed.
bool CAnnotationManipulator::ConfirmDownloadCancellation(IAnnotation4Base* object)
{
    IAnnotationDownloadHelper* helper = HelperOf(object);
    return helper ? helper->ConfirmCancellation(CComPtr<IAnnotation4Base>(object)) : true;
}

bool CAnnotationManipulator::ConfirmDownloadCancellationForPage(IAnnotation4Base* object)
{
    IAnnotationDownloadHelper* helper = HelperOf(object);
    return helper ? helper->ConfirmCancellationForPage(CComPtr<IAnnotation4Base>(object)) : true;
}

// Without a helper the answer is false, the reverse of the confirmation calls.
bool CAnnotationManipulator::HandleRedoDownload(IAnnotation4Base* object)
{
    IAnnotationDownloadHelper* helper = HelperOf(object);
    return helper ? helper->HandleRedo(CComPtr<IAnnotation4Base>(object)) : false;
}

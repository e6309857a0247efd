/*
 * Makes cell contents for table tests and hands each out as a counted IAnnotation4Base pointer.
 * The active probe takes its reference count and basic properties from TestBox and adds the
 * interfaces through which a table drives live content, noting what it is told in public fields. A
 * test gives the object to a table, keeps the raw probe pointer and reads those fields afterwards.
 * The text and box makers give contents without such a record. In all of them an id of 0 or more
 * is stored as property 7, and a negative one leaves that property unset.
 */
#pragma once

// Contents for the table tests: an active object that records how it is
// registered and hooked (Flash when made with type 8, video with 11, any
// other kind of active content otherwise), and text objects of the text
// library.

#include "CBoolProp.h"
#include "CLongProp.h"
#include "CTextHelper.h"
#include "CoAnnotationText.h"
#include "FlashAnnotationStub.h"
#include "IAnnotation4ActiveContent.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "TestBox.h"

#include <string>
#include <vector>

class TableProbeActive : public TestBox, public FlashAnnotationStub, public IAnnotation4ActiveContent {
public:
    explicit TableProbeActive(ANNOTATION_TYPE type, long id = -1)
        : TestBox(type)
    {
        if (id >= 0)
            TestBox::PutProperty(CLongProp(PROPERTYID(7), id));
    }
    HRESULT QueryInterface(const _GUID& iid, void** object) override
    {
        // Only types 8 and 11 answer as Flash, so a probe of another type takes the path of
        // general active content. The cast picks the matching base subobject, whose address
        // differs from that of the TestBox part, and the caller gets a reference of its own. A
        // null target falls through to TestBox.
        if (object && iid == UUID_IFlashAnnotation
            && (GetAnnotationType() == 8 || GetAnnotationType() == 11)) {
            *object = static_cast<IFlashAnnotation*>(this);
            AddRef();
            return S_OK;
        }
        if (object && iid == UUID_IAnnotation4ActiveContent) {
            *object = static_cast<IAnnotation4ActiveContent*>(this);
            AddRef();
            return S_OK;
        }
        return TestBox::QueryInterface(iid, object);
    }
    // The interface bases bring their own AddRef and Release; sending them to TestBox keeps one
    // count whichever interface is held.
    ULONG AddRef() override { return TestBox::AddRef(); }
    ULONG Release() override { return TestBox::Release(); }
    void RegisterAppRequest(IRedrawAdvise* advise) override
    {
        // A null advise is the table's way to unregister: it clears the field and is logged as
        // such.
        registered = advise;
        calls.push_back(advise ? "register" : "unregister");
    }
    void HookUpControls(IAppWindowInformation* window) override
    {
        hooked = window;
        calls.push_back("hook");
    }
    // Leaves hooked as it was, so look for an unhook in calls, not in the pointer.
    void UnhookControls() override { calls.push_back("unhook"); }
    void IssueFlashCommand(eFlashCmd command) override { commands.push_back(int(command)); }
    HRESULT GetProperty(CAnnProp* property) override
    {
        // With playing at 1 both properties read true; at 0, 43 reads false and 44 still true. At
        // -1, or when the property object is not a CBoolProp, TestBox answers.
        if (property && (property->m_ID == 43 || property->m_ID == 44) && playing >= 0) {
            if (CBoolProp* flag = dynamic_cast<CBoolProp*>(property)) {
                flag->m_Value = property->m_ID == 43 ? playing == 1 : true;
                return S_OK;
            }
        }
        return TestBox::GetProperty(property);
    }

    IRedrawAdvise* registered = nullptr;
    IAppWindowInformation* hooked = nullptr;
    std::vector<std::string> calls;
    std::vector<int> commands;
    // -1: properties 43 and 44 unanswered; 0 or 1: playing, and looping.
    int playing = -1;
};

// The probe pointer holds no reference: it is valid only while the returned pointer or another
// holder keeps the object alive.
inline CComPtr<IAnnotation4Base> TableProbeMakeActive(ANNOTATION_TYPE type, long id, TableProbeActive** probe)
{
    TableProbeActive* object = new TableProbeActive(type, id);
    if (probe)
        *probe = object;
    CComPtr<IAnnotation4Base> held;
    // Attach takes the new object over without an AddRef. The cast names the base through which
    // IAnnotation4Base is reached.
    held.Attach(static_cast<TestBox*>(object));
    return held;
}

// A text object of the words in Arial at the size, laid out on one line
// unless wrapped by the table.
inline CComPtr<IAnnotation4Base> TableProbeText(const wchar_t* words, float size = 12, long id = -1)
{
    // Registered here, before the object is created, so a test need not do it first.
    RegisterTextTableQuestionAnnotations();
    CComPtr<IAnnotation4Base> object = CoAnnotationText::CreateInstance(nullptr);
    CAtlString text(words);
    CFontInfo font(CAtlString(L"Arial"), 0, size, false, false, false, 0);
    CTextHelper::SetText(object, text, &font, 0, 1000, false);
    if (id >= 0)
        object->PutProperty(CLongProp(PROPERTYID(7), id));
    return object;
}

inline CComPtr<IAnnotation4Base> TableProbeBox(ANNOTATION_TYPE type = ANNOTATION_RASTERIMAGE, long id = -1)
{
    CComPtr<IAnnotation4Base> box;
    box.Attach(new TestBox(type));
    if (id >= 0)
        box->PutProperty(CLongProp(PROPERTYID(7), id));
    return box;
}

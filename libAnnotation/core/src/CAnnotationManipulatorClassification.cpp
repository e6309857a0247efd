// What kind of object something is: type tests, tests on common
// properties, the student rules, question formats and interface queries.

#include "CAnnotationArray.h"
#include "CAnnotationManipulator.h"
#include "CBoolProp.h"
#include "CLongProp.h"
#include "CPositionProp.h"
#include "CStringAProp.h"
#include "CStringProp.h"
#include "CTextShape.h"
#include "CTiXmlParseGuard.h"
#include "IAnnotation4Base.h"
#include "IAnnotation4List.h"
#include "IAnnotation4Parent.h"
#include "IAnnotation4Table.h"
#include "IAnnotationBrowserHost.h"
#include "IAnnotationOrdering.h"
#include "IFlashAnnotation.h"

#include <initializer_list>
#include <tinyxml.h>

namespace {

constexpr PROPERTYID kLockFlags = PROPERTYID(5);
constexpr PROPERTYID kClonerProperty = PROPERTYID(6);
constexpr PROPERTYID kCanGroup = PROPERTYID(24);
constexpr PROPERTYID kTextShape = PROPERTYID(26);
constexpr PROPERTYID kQuestionXml = PROPERTYID(76);
constexpr PROPERTYID kLoadedId = PROPERTYID(118);

bool OneOf(ANNOTATION_TYPE type, std::initializer_list<int> codes)
{
    for (int code : codes) {
        if (int(type) == code)
            return true;
    }
    return false;
}

// Checks for null first, so the type tests built on it answer false for a null object.
bool OfType(IAnnotation4Base* object, std::initializer_list<int> codes)
{
    return object && OneOf(object->GetAnnotationType(), codes);
}

// The value starts as false and the result of GetProperty is not looked at, so the answer is true
// only if the object fills it in.
bool BoolProperty(IAnnotation4Base* object, PROPERTYID code)
{
    if (!object)
        return false;
    CBoolProp value(code, false);
    object->GetProperty(&value);
    return value.m_Value;
}

// Needs a non-null object; both callers check for null beforehand.
int32_t Position(IAnnotation4Base* object)
{
    CPositionProp position;
    object->GetProperty(&position);
    return int32_t(position.m_Value);
}

// QueryInterface returns a pointer that is already counted, so Attach takes it over without adding
// a reference and the smart pointer releases it once. A null object, a failure or a null result
// gives an empty pointer. Face must be the interface that iid names, because the cast from void
// cannot check it.
template <class Face> CComPtr<Face> Query(IUnknown* object, const _GUID& iid)
{
    CComPtr<Face> face;
    void* raw = nullptr;
    if (object && SUCCEEDED(object->QueryInterface(iid, &raw)) && raw)
        face.Attach(static_cast<Face*>(raw));
    return face;
}

// The "format" and "labelstyle" of the question's XML root; empty when the
// text is empty or not XML.
void QuestionFormat(IAnnotation4Base* object, CAtlStringA& format, CAtlStringA& labelStyle)
{
    CStringAProp xml(kQuestionXml);
    object->GetProperty(&xml);
    if (xml.m_Value.IsEmpty())
        return;
    TiXmlDocument document;
    CTiXmlParseGuard guard(false);
    if (!guard.Parse(document, xml.m_Value))
        return;
    const TiXmlElement* root = document.FirstChildElement();
    if (!root)
        return;
    // Attribute returns null for a missing attribute, in which case the caller's string is left as
    // it was.
    if (const char* value = root->Attribute("format"))
        format = value;
    if (const char* value = root->Attribute("labelstyle"))
        labelStyle = value;
}

// The words are ASCII, so comparing the UTF-8 bytes ignoring ASCII case is
// enough.
bool IsFormat(IAnnotation4Base* object, const char* style, const char* shortFormat)
{
    if (!object)
        return false;
    CAtlStringA format, labelStyle;
    QuestionFormat(object, format, labelStyle);
    // Two spellings count. For yes/no that is the format "choice" with the labelstyle "yes/no", or
    // the format "yesorno" whatever the labelstyle. The format "choice" with no labelstyle matches
    // neither, and neither does a question whose XML could not be parsed, since both strings are
    // then still empty.
    return (format.CompareNoCase("choice") == 0 && labelStyle.CompareNoCase(style) == 0)
        || format.CompareNoCase(shortFormat) == 0;
}

} // namespace

bool CAnnotationManipulator::IsTextAnnotation(IAnnotation4Base* object)
{
    return OfType(object, { 1 });
}
bool CAnnotationManipulator::IsShapeAnnotation(IAnnotation4Base* object)
{
    return OfType(object, { 3 });
}
bool CAnnotationManipulator::IsCollectionAnnotation(IAnnotation4Base* object)
{
    return OfType(object, { 5 });
}
bool CAnnotationManipulator::IsRasterImageAnnotation(IAnnotation4Base* object)
{
    return OfType(object, { 6 });
}
bool CAnnotationManipulator::IsFlashOrVideoAnnotation(IAnnotation4Base* object)
{
    return OfType(object, { 8, 11 });
}
bool CAnnotationManipulator::IsTableAnnotation(IAnnotation4Base* object)
{
    return OfType(object, { 15 });
}
bool CAnnotationManipulator::IsLearningObjectAnnotation(IAnnotation4Base* object)
{
    return OfType(object, { 17 });
}

// This overload serves callers that hold only a type; the one taking an object adds the null check
// and passes its type on here. The pairs below work the same way, so a new code belongs in the
// overload taking the type.
bool CAnnotationManipulator::IsQuestionTextAnnotation(ANNOTATION_TYPE type)
{
    return OneOf(type, { 14 });
}
bool CAnnotationManipulator::IsQuestionTextAnnotation(IAnnotation4Base* object)
{
    return object && IsQuestionTextAnnotation(object->GetAnnotationType());
}

bool CAnnotationManipulator::IsNumericInputAnnotation(IAnnotation4Base* object)
{
    return OfType(object, { 26 });
}

bool CAnnotationManipulator::IsShortAnswerOrNumericInputAnnotation(ANNOTATION_TYPE type)
{
    return OneOf(type, { 26, 27 });
}
bool CAnnotationManipulator::IsShortAnswerOrNumericInputAnnotation(IAnnotation4Base* object)
{
    return object && IsShortAnswerOrNumericInputAnnotation(object->GetAnnotationType());
}

// Holds the same two codes as IsShortAnswerOrNumericInputAnnotation but in a list of its own, so a
// change to one does not reach the other.
bool CAnnotationManipulator::IsStudentEditableDecoratedTextAnnotation(ANNOTATION_TYPE type)
{
    return OneOf(type, { 26, 27 });
}
bool CAnnotationManipulator::IsStudentEditableDecoratedTextAnnotation(IAnnotation4Base* object)
{
    return object && IsStudentEditableDecoratedTextAnnotation(object->GetAnnotationType());
}

// Shares no code with the student-editable list: 26 and 27 are there, not here.
bool CAnnotationManipulator::IsTeacherEditableDecoratedTextAnnotation(ANNOTATION_TYPE type)
{
    return OneOf(type, { 13, 14, 21, 22, 24, 25, 28 });
}
bool CAnnotationManipulator::IsTeacherEditableDecoratedTextAnnotation(IAnnotation4Base* object)
{
    return object && IsTeacherEditableDecoratedTextAnnotation(object->GetAnnotationType());
}

// A subset of the teacher-editable codes, without 14, 24 and 25.
bool CAnnotationManipulator::IsChoiceOrSelectionAnnotation(ANNOTATION_TYPE type)
{
    return OneOf(type, { 13, 21, 22, 28 });
}
bool CAnnotationManipulator::IsChoiceOrSelectionAnnotation(IAnnotation4Base* object)
{
    return object && IsChoiceOrSelectionAnnotation(object->GetAnnotationType());
}

// The teacher-editable and student-editable codes together, except 14, the question text. A code
// added to either of those lists has to be added here separately.
bool CAnnotationManipulator::IsAnnotationStudentsUseToRespond(ANNOTATION_TYPE type)
{
    return OneOf(type, { 13, 21, 22, 24, 25, 26, 27, 28 });
}
bool CAnnotationManipulator::IsAnnotationStudentsUseToRespond(IAnnotation4Base* object)
{
    return object && IsAnnotationStudentsUseToRespond(object->GetAnnotationType());
}

bool CAnnotationManipulator::IsGraphTableAnnotation(IAnnotation4Base* object)
{
    return OfType(object, { 29 });
}
bool CAnnotationManipulator::IsEquationAnnotation(IAnnotation4Base* object)
{
    return OfType(object, { 30 });
}
bool CAnnotationManipulator::Is2DGraphAnnotation(IAnnotation4Base* object)
{
    return OfType(object, { 31 });
}
bool CAnnotationManipulator::IsConnectionAnnotation(IAnnotation4Base* object)
{
    return OfType(object, { 35 });
}
// Code 31 is in the list, so an object that passes Is2DGraphAnnotation passes this test as well.
bool CAnnotationManipulator::IsMathToolAnnotation(IAnnotation4Base* object)
{
    return OfType(object, { 32, 33, 34, 38, 31 });
}
// Wider than IsHTMLAnnotation: 42 passes both tests, 41 only this one.
bool CAnnotationManipulator::IsBrowserAnnotation(IAnnotation4Base* object)
{
    return OfType(object, { 41, 42 });
}
bool CAnnotationManipulator::IsHTMLAnnotation(IAnnotation4Base* object)
{
    return OfType(object, { 42 });
}

// Common properties

bool CAnnotationManipulator::CanGroupAnnotation(IAnnotation4Base* object)
{
    return BoolProperty(object, kCanGroup);
}

bool CAnnotationManipulator::IsLockedAnnotation(IAnnotation4Base* object, int mask)
{
    if (!object)
        return false;
    CLongProp flags(kLockFlags, 0);
    object->GetProperty(&flags);
    // One bit in common with the mask is enough. Flags of 6 with a mask of 4 leave 4, so the
    // object is locked; with a mask of 1 they leave 0, so it is not.
    return (flags.m_Value & int64_t(mask)) > 0;
}

bool CAnnotationManipulator::IsClonerAnnotation(IAnnotation4Base* object)
{
    return BoolProperty(object, kClonerProperty);
}

// Other kinds are turned away before the property is read. A text counts as being in a shape when
// the property comes back with a shape pointer, which the local property object holds only for the
// length of this test.
bool CAnnotationManipulator::IsTextInShapeAnnotation(IAnnotation4Base* object)
{
    if (!IsTextAnnotation(object))
        return false;
    CTextShape shape(kTextShape);
    object->GetProperty(&shape);
    return shape.m_pShape.p != nullptr;
}

bool CAnnotationManipulator::IsShapeDivisionAllowed(IAnnotation4Base* object)
{
    return object && object->IsShapeDivisionAllowed();
}

bool CAnnotationManipulator::IsVertexDisplayAllowed(IAnnotation4Base* object)
{
    return object && object->IsVertexDisplayAllowed();
}

// Goes by the interface and not by a type code, so it can hold for objects of different types. The
// reference obtained for the test is dropped at once.
bool CAnnotationManipulator::IsParentAnnotation(IAnnotation4Base* object)
{
    return Query<IAnnotation4Parent>(object, UUID_IAnnotation4Parent).p != nullptr;
}

// Null gives true here, unlike in the type tests, and IsSelectionRestrictedAnnotation therefore
// does not restrict a null object.
bool CAnnotationManipulator::IsStudentMoveableAnnotation(IAnnotation4Base* object)
{
    if (!object)
        return true;
    const ANNOTATION_TYPE type = object->GetAnnotationType();
    // For ordering objects the position decides: the one at position 1 stays put, and those at
    // other positions can be moved.
    if (type == ANNOTATION_ORDERING)
        return Position(object) != 1;
    // Code 28 is not listed, although IsChoiceOrSelectionAnnotation has it, so such an object
    // counts as moveable here.
    return !OneOf(type, { 13, 21, 22, 26, 27 });
}

bool CAnnotationManipulator::IsSelectionRestrictedAnnotation(IAnnotation4Base* object, bool restrict, bool)
{
    // These kinds follow the restrict flag alone. It matters for codes 14 and 28, which
    // IsStudentMoveableAnnotation lets through: with the flag set they are restricted all the
    // same. The remaining kinds are restricted only if students cannot move them either.
    if (IsQuestionTextAnnotation(object) || IsChoiceOrSelectionAnnotation(object))
        return restrict;
    return restrict && !IsStudentMoveableAnnotation(object);
}

bool CAnnotationManipulator::CanSnapTogether(CComPtr<IAnnotation4Base> a, CComPtr<IAnnotation4Base> b)
{
    if (!a || !b)
        return false;
    const ANNOTATION_TYPE ta = a->GetAnnotationType();
    const ANNOTATION_TYPE tb = b->GetAnnotationType();
    // Both must be of the same kind, either matching or ordering; a matching object never snaps to
    // an ordering one.
    if (ta != tb || (ta != ANNOTATION_MATCHING && ta != ANNOTATION_ORDERING))
        return false;
    const int32_t pa = Position(a);
    const int32_t pb = Position(b);
    // The two have to be the opposite halves of a pair, in either order: 1 with 2 snaps, while 1
    // with 1 or 2 with 3 does not.
    return (pa == 1 && pb == 2) || (pa == 2 && pb == 1);
}

bool CAnnotationManipulator::IsYesNoQuestion(IAnnotation4Base* object)
{
    return IsFormat(object, "yes/no", "yesorno");
}

bool CAnnotationManipulator::IsTrueFalseQuestion(IAnnotation4Base* object)
{
    return IsFormat(object, "true/false", "trueorfalse");
}

// Interface queries

CComPtr<IAnnotation4Base> CAnnotationManipulator::MakeBase(IUnknown* object)
{
    // The result owns its own reference and is empty if the object is null or lacks the interface.
    // The other Make functions below keep to the same contract, so callers test the pointer
    // instead of checking the type first.
    return Query<IAnnotation4Base>(object, UUID_IAnnotation4Base);
}

CComPtr<IAnnotation4List> CAnnotationManipulator::MakeList(IUnknown* object)
{
    return Query<IAnnotation4List>(object, UUID_IAnnotation4List);
}

CComPtr<IAnnotation4Parent> CAnnotationManipulator::MakeParent(IUnknown* object)
{
    return Query<IAnnotation4Parent>(object, UUID_IAnnotation4Parent);
}

CComPtr<IAnnotation4Table> CAnnotationManipulator::MakeTable(IUnknown* object)
{
    return Query<IAnnotation4Table>(object, UUID_IAnnotation4Table);
}

CComPtr<IAnnotationOrdering> CAnnotationManipulator::MakeOrdering(IUnknown* object)
{
    return Query<IAnnotationOrdering>(object, UUID_IAnnotationOrdering);
}

CComPtr<IFlashAnnotation> CAnnotationManipulator::MakeFlash(IUnknown* object)
{
    return Query<IFlashAnnotation>(object, UUID_IFlashAnnotation);
}

CComPtr<IAnnotationBrowserHost> CAnnotationManipulator::MakeBrowserHost(IUnknown* object)
{
    return Query<IAnnotationBrowserHost>(object, UUID_IAnnotationBrowserHost);
}

// Searches in array order and returns the first match, so with duplicate ids the earlier object
// wins. The comparison is case-sensitive. Objects without a loaded id are passed over, which means
// an empty guid finds nothing.
CComPtr<IAnnotation4Base> GetAnnotationFromListbyGuid(CAtlString guid, const CAnnotationArray& objects)
{
    for (size_t i = 0; i < objects.GetCount(); ++i) {
        IAnnotation4Base* object = objects[i];
        if (!object)
            continue;
        CStringProp loaded(kLoadedId);
        object->GetProperty(&loaded);
        if (!loaded.m_Value.IsEmpty() && loaded.m_Value.Compare(guid) == 0)
            return CComPtr<IAnnotation4Base>(object);
    }
    return CComPtr<IAnnotation4Base>();
}

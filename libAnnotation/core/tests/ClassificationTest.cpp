/*
 * Checks how annotations are classified by type code and by the properties they answer, and the
 * rules built on that: locking, student movement, snapping, question formats, id lookup and
 * interface queries. A test builds a box of some type, gives it a few property answers and passes
 * it to the static functions of CAnnotationManipulator. QuestionBox supplies the question XML, the
 * position and the framing shape, and leaves other requests to TestBox. Expected results mostly
 * sit in tables, and the failing row's data is printed with the failure.
 */
#include "CAnnotationManipulator.h"
#include "CPositionProp.h"
#include "CStringAProp.h"
#include "CTextShape.h"
#include "IAnnotation4List.h"
#include "IAnnotation4Parent.h"
#include "IAnnotation4Table.h"
#include "IAnnotationBrowserHost.h"
#include "IAnnotationOrdering.h"
#include "IFlashAnnotation.h"
#include "ProbeBoxes.h"
#include "TestCompound.h"

#include <functional>
#include <gtest/gtest.h>
#include <set>

namespace {

typedef CAnnotationManipulator M;

// Answers a question's XML, a side and a framing shape when given.
class QuestionBox : public TestBox {
public:
    using TestBox::TestBox;
    // The id is compared before the cast, because the cast itself checks nothing: the caller must
    // pass the property class that belongs to the id, such as CPositionProp for 99. A value that
    // was not set falls through to TestBox, as if this class did not exist.
    HRESULT GetProperty(CAnnProp* p) override
    {
        // The flag is separate from the text so that an empty string can still be answered with
        // S_OK. Testing the text alone would make "" and "no XML" the same case.
        if (p->m_ID == 76 && m_hasXml) {
            static_cast<CStringAProp*>(p)->m_Value = m_xml;
            return S_OK;
        }
        // Zero is a position that can be answered; only a negative number means that none was set.
        if (p->m_ID == 99 && m_position >= 0) {
            static_cast<CPositionProp*>(p)->m_Value = E_POSITION(m_position);
            return S_OK;
        }
        if (p->m_ID == 26 && m_shape) {
            static_cast<CTextShape*>(p)->m_pShape = m_shape;
            return S_OK;
        }
        return TestBox::GetProperty(p);
    }
    bool m_hasXml = false;
    CAtlStringA m_xml;
    int m_position = -1;
    // Held without a reference, so the shape must outlive the box that names it.
    IAnnotation4Base* m_shape = nullptr;
};

// A null xml leaves the property unanswered, while "" is answered as empty text. The default
// position of -1 likewise keeps property 99 with TestBox.
BoxPtr<QuestionBox> Question(ANNOTATION_TYPE type, const char* xml = nullptr, int position = -1)
{
    BoxPtr<QuestionBox> box(new QuestionBox(type));
    if (xml) {
        box->m_hasXml = true;
        box->m_xml = xml;
    }
    box->m_position = position;
    return box;
}

} // namespace

// Runs each test over the whole range of codes, so a code accepted by mistake fails just as a
// missing one does.
TEST(ClassificationTest, EveryTypeTestOverEveryCode)
{
    typedef std::function<bool(IAnnotation4Base*)> ObjectTest;
    typedef std::function<bool(ANNOTATION_TYPE)> CodeTest;
    struct Row {
        const char* name;
        ObjectTest object;
        CodeTest code; // empty: no code form
        // Plain numbers instead of enumerators, so the expectation does not move along if the
        // enumeration is renumbered.
        std::set<int> accepts;
    };
    // Functions that exist for both an object and a code are wrapped in lambdas, because
    // std::function cannot choose from an overloaded name. The others are passed directly, with
    // nullptr for the code form.
    const Row rows[] = {
        { "IsTextAnnotation", M::IsTextAnnotation, nullptr, { 1 } },
        { "IsShapeAnnotation", M::IsShapeAnnotation, nullptr, { 3 } },
        { "IsCollectionAnnotation", M::IsCollectionAnnotation, nullptr, { 5 } },
        { "IsRasterImageAnnotation", M::IsRasterImageAnnotation, nullptr, { 6 } },
        { "IsFlashOrVideoAnnotation", M::IsFlashOrVideoAnnotation, nullptr, { 8, 11 } },
        { "IsTableAnnotation", M::IsTableAnnotation, nullptr, { 15 } },
        { "IsLearningObjectAnnotation", M::IsLearningObjectAnnotation, nullptr, { 17 } },
        { "IsQuestionTextAnnotation", [](IAnnotation4Base* o) { return M::IsQuestionTextAnnotation(o); },
            [](ANNOTATION_TYPE t) { return M::IsQuestionTextAnnotation(t); }, { 14 } },
        { "IsNumericInputAnnotation", M::IsNumericInputAnnotation, nullptr, { 26 } },
        { "IsShortAnswerOrNumericInputAnnotation",
            [](IAnnotation4Base* o) { return M::IsShortAnswerOrNumericInputAnnotation(o); },
            [](ANNOTATION_TYPE t) { return M::IsShortAnswerOrNumericInputAnnotation(t); }, { 26, 27 } },
        { "IsStudentEditableDecoratedTextAnnotation",
            [](IAnnotation4Base* o) { return M::IsStudentEditableDecoratedTextAnnotation(o); },
            [](ANNOTATION_TYPE t) { return M::IsStudentEditableDecoratedTextAnnotation(t); }, { 26, 27 } },
        { "IsTeacherEditableDecoratedTextAnnotation",
            [](IAnnotation4Base* o) { return M::IsTeacherEditableDecoratedTextAnnotation(o); },
            [](ANNOTATION_TYPE t) { return M::IsTeacherEditableDecoratedTextAnnotation(t); },
            { 13, 14, 21, 22, 24, 25, 28 } },
        { "IsChoiceOrSelectionAnnotation",
            [](IAnnotation4Base* o) { return M::IsChoiceOrSelectionAnnotation(o); },
            [](ANNOTATION_TYPE t) { return M::IsChoiceOrSelectionAnnotation(t); }, { 13, 21, 22, 28 } },
        { "IsAnnotationStudentsUseToRespond",
            [](IAnnotation4Base* o) { return M::IsAnnotationStudentsUseToRespond(o); },
            [](ANNOTATION_TYPE t) { return M::IsAnnotationStudentsUseToRespond(t); },
            { 13, 21, 22, 24, 25, 26, 27, 28 } },
        { "IsGraphTableAnnotation", M::IsGraphTableAnnotation, nullptr, { 29 } },
        { "IsEquationAnnotation", M::IsEquationAnnotation, nullptr, { 30 } },
        { "Is2DGraphAnnotation", M::Is2DGraphAnnotation, nullptr, { 31 } },
        { "IsConnectionAnnotation", M::IsConnectionAnnotation, nullptr, { 35 } },
        { "IsMathToolAnnotation", M::IsMathToolAnnotation, nullptr, { 31, 32, 33, 34, 38 } },
        { "IsBrowserAnnotation", M::IsBrowserAnnotation, nullptr, { 41, 42 } },
        { "IsHTMLAnnotation", M::IsHTMLAnnotation, nullptr, { 42 } },
    };
    // -1, 0 and 1000 lie outside the range walked below. That loop runs to 43, one past 42, the
    // highest code a row accepts.
    std::vector<int> codes = { -1, 0, 1000 };
    for (int code = 1; code <= 43; ++code)
        codes.push_back(code);
    for (const Row& row : rows) {
        EXPECT_FALSE(row.object(nullptr)) << row.name;
        for (int code : codes) {
            // Code 26, for example, is expected from four rows: numeric input, short answer or
            // numeric input, student editable and students use to respond. The remaining rows must
            // refuse it.
            const bool expected = row.accepts.count(code) > 0;
            auto box = MakeBox(ANNOTATION_TYPE(code));
            EXPECT_EQ(expected, row.object(box.get())) << row.name << " " << code;
            // Calling an empty std::function throws, so rows without a code form have to be
            // skipped here.
            if (row.code) {
                EXPECT_EQ(expected, row.code(ANNOTATION_TYPE(code))) << row.name << " code " << code;
            }
        }
    }
}

TEST(ClassificationTest, CommonPropertyTests)
{
    EXPECT_FALSE(M::CanGroupAnnotation(nullptr));
    EXPECT_FALSE(M::IsLockedAnnotation(nullptr, -1));
    EXPECT_FALSE(M::IsClonerAnnotation(nullptr));
    EXPECT_FALSE(M::IsShapeDivisionAllowed(nullptr));
    EXPECT_FALSE(M::IsVertexDisplayAllowed(nullptr));
    EXPECT_FALSE(M::IsParentAnnotation(nullptr));

    auto box = MakeBox();
    EXPECT_TRUE(M::CanGroupAnnotation(box.get()));
    EXPECT_FALSE(M::IsClonerAnnotation(box.get()));
    // Property 6 alone turns the same box into a cloner; before it is set the answer is false.
    SetBool(*box, 6, true);
    EXPECT_TRUE(M::IsClonerAnnotation(box.get()));

    // 0x6 has bits 0x2 and 0x4 set. Mask 0x2 shares a bit and counts as locked, 0x1 shares none,
    // and a mask of 0 can never share one.
    SetLong(*box, 5, 0x6);
    EXPECT_TRUE(M::IsLockedAnnotation(box.get(), 0x2));
    EXPECT_FALSE(M::IsLockedAnnotation(box.get(), 0x1));
    EXPECT_FALSE(M::IsLockedAnnotation(box.get(), 0));
    // Every bit locked: a negative mask still shares bits.
    SetLong(*box, 5, -1);
    EXPECT_FALSE(M::IsLockedAnnotation(box.get(), 0));
    EXPECT_TRUE(M::IsLockedAnnotation(box.get(), 0x10));

    // A compound of the tests answers the list face but not the parent face.
    BoxPtr<TestCompound> group(new TestCompound);
    EXPECT_FALSE(M::IsParentAnnotation(group.get()));
}

TEST(ClassificationTest, TextInShapeNeedsATextObjectAndAShape)
{
    // Declared before the boxes that point to it, so it is destroyed after them.
    auto shape = MakeBox(ANNOTATION_SHAPE);
    auto text = Question(ANNOTATION_TEXT);
    EXPECT_FALSE(M::IsTextInShapeAnnotation(text.get()));
    text->m_shape = shape.get();
    EXPECT_TRUE(M::IsTextInShapeAnnotation(text.get()));
    auto image = Question(ANNOTATION_RASTERIMAGE);
    image->m_shape = shape.get();
    // The image answers the same shape as the text did, so only its type can make the result
    // false.
    EXPECT_FALSE(M::IsTextInShapeAnnotation(image.get()));
    // The record's reference to the shape was given back.
    EXPECT_EQ(2u, shape->AddRef());
    shape->Release();
}

TEST(ClassificationTest, StudentAndSelectionRules)
{
    struct Case {
        ANNOTATION_TYPE type;
        int position;
        bool moveable;
    };
    // An ordering object is fixed at position 1 but moves at 0 and 2, while a matching object at 1
    // still moves. Rows with -1 leave the position unanswered, so there the type decides.
    const Case cases[] = {
        { ANNOTATION_ORDERING, 1, false },
        { ANNOTATION_ORDERING, 0, true },
        { ANNOTATION_ORDERING, 2, true },
        { ANNOTATION_MATCHING, 1, true },
        { ANNOTATION_JUNIORQUESTIONCHOICE, -1, true },
        { ANNOTATION_QUESTIONCHOICE, -1, false },
        { ANNOTATION_MULTIPLECHOICE, -1, false },
        { ANNOTATION_MULTIPLESELECTION, -1, false },
        { ANNOTATION_SHORTANSWERNUMERIC, -1, false },
        { ANNOTATION_SHORTANSWER, -1, false },
        { ANNOTATION_QUESTION, -1, true },
        { ANNOTATION_TEXT, -1, true },
    };
    // Null counts as moveable, unlike in the type tests, which answer false for it.
    EXPECT_TRUE(M::IsStudentMoveableAnnotation(nullptr));
    for (const Case& c : cases) {
        auto box = Question(c.type, nullptr, c.position);
        EXPECT_EQ(c.moveable, M::IsStudentMoveableAnnotation(box.get())) << c.type << " " << c.position;
        // With the first flag false nothing in the table is restricted, not even the types a
        // student cannot move.
        EXPECT_FALSE(M::IsSelectionRestrictedAnnotation(box.get(), false, true)) << c.type;
        // The expectation is put together from the type tests, whose accepted codes are pinned by
        // the first test. A short answer, for instance, is restricted because it does not move,
        // whatever the type tests say.
        const bool questionOrChoice
            = M::IsQuestionTextAnnotation(box.get()) || M::IsChoiceOrSelectionAnnotation(box.get());
        EXPECT_EQ(questionOrChoice || !c.moveable, M::IsSelectionRestrictedAnnotation(box.get(), true, false))
            << c.type << " " << c.position;
    }
    // A question is restricted although a student may move it.
    auto question = Question(ANNOTATION_QUESTION);
    EXPECT_TRUE(M::IsSelectionRestrictedAnnotation(question.get(), true, true));
}

// Two objects snap when both are matching or both are ordering and one has position 1, the other
// 2, in either order. Equal positions, a 0, mixed kinds or a text object prevent it.
TEST(ClassificationTest, OnlyOppositeSidesOfTheSameKindSnap)
{
    struct Case {
        ANNOTATION_TYPE a;
        int pa;
        ANNOTATION_TYPE b;
        int pb;
        bool snaps;
    };
    const Case cases[] = {
        { ANNOTATION_MATCHING, 1, ANNOTATION_MATCHING, 2, true },
        { ANNOTATION_MATCHING, 2, ANNOTATION_MATCHING, 1, true },
        { ANNOTATION_ORDERING, 1, ANNOTATION_ORDERING, 2, true },
        { ANNOTATION_MATCHING, 1, ANNOTATION_MATCHING, 1, false },
        { ANNOTATION_MATCHING, 0, ANNOTATION_MATCHING, 2, false },
        { ANNOTATION_MATCHING, 1, ANNOTATION_ORDERING, 2, false },
        { ANNOTATION_TEXT, 1, ANNOTATION_TEXT, 2, false },
    };
    for (const Case& c : cases) {
        auto a = Question(c.a, nullptr, c.pa);
        auto b = Question(c.b, nullptr, c.pb);
        EXPECT_EQ(c.snaps,
            M::CanSnapTogether(CComPtr<IAnnotation4Base>(a.get()), CComPtr<IAnnotation4Base>(b.get())))
            << c.a << "/" << c.pa << " " << c.b << "/" << c.pb;
    }
    auto a = Question(ANNOTATION_MATCHING, nullptr, 1);
    // The first object would fit a partner at position 2, so the false comes from the empty
    // pointer.
    EXPECT_FALSE(M::CanSnapTogether(CComPtr<IAnnotation4Base>(a.get()), CComPtr<IAnnotation4Base>()));
}

TEST(ClassificationTest, QuestionFormatsFromTheQuestionXml)
{
    struct Case {
        const char* xml; // null: the object answers nothing
        bool yesNo;
        bool trueFalse;
    };
    // A format of yesorno or trueorfalse decides by itself, so the first row stays a yes/no
    // question despite its labelstyle. With format choice the labelstyle decides. Case does not
    // matter, and only the root element counts: the nested r is ignored. Empty, plain or unclosed
    // text gives neither format, even when the attribute could be read from the fragment.
    const Case cases[] = {
        { "<q format=\"YesOrNo\" labelstyle=\"true/false\"/>", true, false },
        { "<q format=\"choice\" labelstyle=\"YES/NO\"/>", true, false },
        { "<q format=\"choice\"/>", false, false },
        { "<q format=\"TRUEORFALSE\"/>", false, true },
        { "<q format=\"Choice\" labelstyle=\"True/False\"/>", false, true },
        { "<?xml version=\"1.0\"?><!-- c --><q format=\"yesorno\"><r format=\"trueorfalse\"/></q>", true,
            false },
        { "", false, false },
        { "yesorno", false, false },
        { "<q format=\"yesorno\"", false, false },
        { nullptr, false, false },
    };
    for (const Case& c : cases) {
        auto box = Question(ANNOTATION_QUESTION, c.xml);
        EXPECT_EQ(c.yesNo, M::IsYesNoQuestion(box.get())) << (c.xml ? c.xml : "(none)");
        EXPECT_EQ(c.trueFalse, M::IsTrueFalseQuestion(box.get())) << (c.xml ? c.xml : "(none)");
    }
    EXPECT_FALSE(M::IsYesNoQuestion(nullptr));
    EXPECT_FALSE(M::IsTrueFalseQuestion(nullptr));
}

TEST(ClassificationTest, GuidLookupSkipsEmptyIdsAndTakesTheLowerIndex)
{
    // Objects read from a page keep the id they were read with (118).
    class LoadedBox : public TestBox {
    public:
        explicit LoadedBox(const wchar_t* id) { m_strLoadedId = id; }
    };
    CAnnotationArray objects;
    // An empty entry at index 0, which the lookup must step over without using it.
    objects.Add(CComPtr<IAnnotation4Base>());
    const wchar_t* ids[] = { L"", L"{A}", L"{B}", L"{A}" };
    std::vector<IAnnotation4Base*> made;
    for (const wchar_t* id : ids) {
        IAnnotation4Base* box = new LoadedBox(id);
        objects.Add(CComPtr<IAnnotation4Base>(box));
        // The array holds its own reference by now, so this gives back the one from new. The array
        // then keeps the objects alive, and made only remembers their addresses.
        box->Release();
        made.push_back(box);
    }
    // made has no entry for the empty pointer, so made[1] is objects[2]. {A} also stands at index
    // 4, and the lower one must win.
    EXPECT_EQ(made[1], GetAnnotationFromListbyGuid(CAtlString(L"{A}"), objects).p);
    EXPECT_EQ(made[2], GetAnnotationFromListbyGuid(CAtlString(L"{B}"), objects).p);
    // Ids are compared with case, so {a} does not find {A}.
    EXPECT_EQ(nullptr, GetAnnotationFromListbyGuid(CAtlString(L"{a}"), objects).p);
    // An empty id finds nothing, although the object at index 1 has an empty id itself.
    EXPECT_EQ(nullptr, GetAnnotationFromListbyGuid(CAtlString(), objects).p);
    EXPECT_EQ(nullptr, GetAnnotationFromListbyGuid(CAtlString(L"{A}"), CAnnotationArray()).p);
}

TEST(ClassificationTest, InterfaceQueriesHoldOneReference)
{
    EXPECT_EQ(nullptr, M::MakeBase(nullptr).p);
    EXPECT_EQ(nullptr, M::MakeList(nullptr).p);
    EXPECT_EQ(nullptr, M::MakeTable(nullptr).p);

    auto box = MakeBox();
    {
        CComPtr<IAnnotation4Base> base = M::MakeBase(box.get());
        EXPECT_EQ(box.get(), base.p);
        // Three references: the one box holds, the one base holds and the one taken here.
        EXPECT_EQ(3u, box->AddRef());
        box->Release();
    }
    EXPECT_EQ(nullptr, M::MakeList(box.get()).p);
    EXPECT_EQ(nullptr, M::MakeParent(box.get()).p);
    EXPECT_EQ(nullptr, M::MakeTable(box.get()).p);
    EXPECT_EQ(nullptr, M::MakeOrdering(box.get()).p);
    EXPECT_EQ(nullptr, M::MakeFlash(box.get()).p);
    EXPECT_EQ(nullptr, M::MakeBrowserHost(box.get()).p);

    BoxPtr<TestCompound> group(new TestCompound);
    CComPtr<IAnnotation4List> list = M::MakeList(static_cast<IAnnotation4Base*>(group.get()));
    // Compared as list pointers, since an object with several interface bases can have a different
    // address for each of them.
    EXPECT_EQ(static_cast<IAnnotation4List*>(group.get()), list.p);
    // Released when the pointers go: the box count is back to one.
    list.Release();
    EXPECT_EQ(2u, group->AddRef());
    group->Release();
}

// Labels of the 3-D object: CLabel with its content, the label operations
// against the test engine, and who deletes a label (the engine, once).

#include "CLabel.h"
#include "Annotation3DTestObjects.h"
#include "CoAnnotation3D.h"
#include "RecordingObject3D.h"
#include "RecordingObject3DPool.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "TestBox.h"
#include "TestWorkingSet.h"
#include "tinyxml.h"

#include <gtest/gtest.h>

namespace {

using mosaiq::test::Annotation3DFileBox;
using mosaiq::test::RecordingObject3D;
using mosaiq::test::RecordingObject3DPool;

// Attach takes over the reference the new box starts with, without adding one, so the returned
// pointer is the sole owner. The position is given as edges from the origin, so width and height
// are also the box's size.
CComPtr<IAnnotation4Base> LabelBox(float width, float height, ANNOTATION_TYPE type = ANNOTATION_RASTERIMAGE)
{
    CComPtr<IAnnotation4Base> box;
    box.Attach(new TestBox(type));
    box->put_RawPosition(0, 0, width, height, false);
    return box;
}

// The fixture keeps one model loaded through a recording pool. The tests act on the labels through
// object and read the result from engine, so both sides of each operation are seen.
class CLabelOperationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The order matters: the factory has to be attached before the path is put, because that
        // is when the pool makes the engine that Latest() then returns.
        RegisterTextTableQuestionAnnotations();
        AttachObject3DFactoryToAnnotation3D(&pool);
        object = new CoAnnotation3D(&working);
        // From here the holder owns the model and object is a plain pointer to it, valid until the
        // holder is released in TearDown.
        holder.Attach(static_cast<IAnnotation4Base*>(object));
        // A model that lists no files.
        ASSERT_EQ(S_OK, object->PutProperty(CStringProp(PROPERTYID(159), L"/nowhere/m.dae")));
        engine = pool.Latest();
        ASSERT_TRUE(engine);
    }
    void TearDown() override
    {
        // Releasing the model first lets its remaining labels be deleted before the two counts are
        // compared. The factory is detached before the pool, a member of the fixture, is
        // destroyed.
        holder.Release();
        object = nullptr;
        // The engine deleted every label's renderer, once.
        EXPECT_EQ(pool.RenderersAdded(), pool.RenderersDeleted());
        AttachObject3DFactoryToAnnotation3D(nullptr);
    }
    PointF Centre(int index)
    {
        // Starts at (0, 0) and is filled by reference. The index has to name an existing label,
        // since the result of Label() is used unchecked.
        PointF centre;
        engine->Label(index)->GetCenter(centre.X, centre.Y);
        return centre;
    }

    RecordingObject3DPool pool;
    mosaiq::test::TestWorkingSet working;
    CComPtr<IAnnotation4Base> holder;
    CoAnnotation3D* object = nullptr;
    RecordingObject3D* engine = nullptr;
};

TEST(CLabelAdjustCenter, KeepsTheBoxOnThePage)
{
    const struct {
        PointF anchor;
        // For a box of 100 by 40, the centre keeps half the size plus 20 from the edges. Anchor
        // (10, 100) first gives (10, -50), which moves to x = 50 + 20 = 70 and y = 20 + 20 = 40.
        // Anchor x = 790 moves back to 730, which is 70 short of 800.
        PointF centre;
    } cases[] = {
        { PointF(300, 400), PointF(300, 250) }, { PointF(10, 100), PointF(70, 40) },
        { PointF(790, 400), PointF(730, 250) }, { PointF(70, 210), PointF(70, 60) }, // exactly at both limits
        { PointF(400, 5000), PointF(400, 4850) }, // no bottom limit
    };
    CComPtr<IAnnotation4Base> box = LabelBox(100, 40);
    for (const auto& c : cases) {
        // AdjustLabelCenter expects a proposed centre, not an anchor, so the lift of 150 that
        // AddLabel applies is done by hand here.
        PointF centre(c.anchor.X, c.anchor.Y - 150);
        CoAnnotation3D::AdjustLabelCenter(box, centre);
        EXPECT_EQ(c.centre.X, centre.X) << c.anchor.X << "," << c.anchor.Y;
        EXPECT_EQ(c.centre.Y, centre.Y) << c.anchor.X << "," << c.anchor.Y;
    }
    // Without a box there is no size to keep on the page, so even a point with negative
    // coordinates stays as it was.
    PointF untouched(-5, -5);
    CoAnnotation3D::AdjustLabelCenter(nullptr, untouched);
    EXPECT_EQ(PointF(-5, -5), untouched);
}

TEST_F(CLabelOperationsTest, AddedLabelsSitAboveTheAnchor)
{
    CComPtr<IAnnotation4Base> box = LabelBox(100, 40);
    // AddLabel wants the address of a raw interface pointer. Taking &box.p avoids the operator& of
    // CComPtr, which in ATL asserts that the pointer is still empty. The same box may serve two
    // labels.
    object->AddLabel(&box.p, PointF(300, 400));
    object->AddLabel(&box.p, PointF(10, 100));
    ASSERT_EQ(2, object->GetLabelCount());
    EXPECT_EQ(PointF(300, 250), Centre(0));
    EXPECT_EQ(PointF(70, 40), Centre(1));
    PointF anchor;
    engine->Label(1)->GetAnchor(anchor.X, anchor.Y);
    // Keeping the label on the page moves its centre and leaves the anchor at the point passed in.
    EXPECT_EQ(PointF(10, 100), anchor);
    IObject3D::HitTestInfo info;
    EXPECT_FALSE(engine->Label(0)->GetAttachment(info));

    // Both forms of nothing are ignored, a pointer to a null pointer and a null pointer itself, so
    // the count stays at two.
    IAnnotation4Base* none = nullptr;
    object->AddLabel(&none, PointF(0, 0));
    object->AddLabel(nullptr, PointF(0, 0));
    EXPECT_EQ(2, object->GetLabelCount());
}

TEST_F(CLabelOperationsTest, DefaultLabelIsATextBoxReadingLabel)
{
    object->AddLabel(PointF(300, 400));
    ASSERT_EQ(1, object->GetLabelCount());
    // The engine hands out its labels' renderers by their interface. The cast shows that the
    // renderer is a CLabel, which is where the content is kept.
    auto* label = dynamic_cast<CLabel*>(object->GetLabel(0)->GetRenderer());
    ASSERT_TRUE(label);
    ASSERT_TRUE(label->GetContent());
    EXPECT_EQ(ANNOTATION_TEXT, label->GetContentType());
    EXPECT_EQ(CAtlString(L"Label"), label->GetContent()->getPlainText());
    EXPECT_TRUE(object->IsTextAnnotationLabel(0));
    EXPECT_FALSE(object->IsTextInShapeAnnotationLabel(0));
    // Index 1 is past the single label and answers false instead of failing.
    EXPECT_FALSE(object->IsTextAnnotationLabel(1));

    EXPECT_EQ(ANNOTATION_TYPE(-1), object->GetSelectedLabelType());
    // The selection is made on the engine alone, so the changed answer shows that the model asks
    // the engine for it.
    engine->SelectLabel(0);
    EXPECT_EQ(ANNOTATION_TEXT, object->GetSelectedLabelType());
}

TEST_F(CLabelOperationsTest, DroppedObjectsBecomeLabelsExceptModels)
{
    CAnnotationArray dropped;
    dropped.Add(LabelBox(50, 20, ANNOTATION_TEXT));
    // The model in the middle is skipped without leaving a gap, so the image that was third in the
    // list becomes label 1.
    dropped.Add(LabelBox(50, 20, ANNOTATION_3D));
    dropped.Add(LabelBox(50, 20, ANNOTATION_RASTERIMAGE));
    object->AddLabels(dropped, PointF(200, 300));
    ASSERT_EQ(2, object->GetLabelCount());
    EXPECT_EQ(ANNOTATION_TEXT, dynamic_cast<CLabel*>(engine->Label(0)->GetRenderer())->GetContentType());
    EXPECT_EQ(
        ANNOTATION_RASTERIMAGE, dynamic_cast<CLabel*>(engine->Label(1)->GetRenderer())->GetContentType());
    EXPECT_EQ(2u, object->GetLabels().size());
}

TEST_F(CLabelOperationsTest, ReplacingContent)
{
    CComPtr<IAnnotation4Base> replacement;
    replacement.Attach(new Annotation3DFileBox(L"", 7));
    // No label has index 5, so a new one is added at anchor (0, 0), and -1 says that no old
    // content was replaced. The anchor variable starts at (-1, -1) so that the zeros must come
    // from the engine.
    EXPECT_EQ(-1, object->SetLabelContent(5, replacement));
    ASSERT_EQ(1, object->GetLabelCount());
    PointF anchor(-1, -1);
    engine->Label(0)->GetAnchor(anchor.X, anchor.Y);
    EXPECT_EQ(PointF(0, 0), anchor);

    CComPtr<IAnnotation4Base> next;
    next.Attach(new Annotation3DFileBox(L"", 9));
    // Hidden beforehand so that the later check proves that replacing content shows the label
    // again. The call returns 7, the number the old content was made with.
    engine->Label(0)->SetLabelShown(false);
    EXPECT_EQ(7, object->SetLabelContent(0, next));
    EXPECT_EQ(next.p, dynamic_cast<CLabel*>(engine->Label(0)->GetRenderer())->GetContent());
    EXPECT_EQ(1, engine->Label(0)->Refreshes());
    EXPECT_TRUE(engine->Label(0)->IsLabelShown());
    EXPECT_EQ(1, object->GetLabelCount());
}

// A model holding itself through a label would keep itself alive.
TEST_F(CLabelOperationsTest, ModelIsNoLabelOfItself)
{
    IAnnotation4Base* self = holder.p;
    object->AddLabel(&self, PointF(10, 10));
    EXPECT_EQ(0, object->GetLabelCount());
    CComPtr<IAnnotation4Base> box = LabelBox(10, 10);
    object->AddLabel(&box.p, PointF(10, 10));
    CComPtr<IAnnotation4Base> itself = holder;
    EXPECT_EQ(-1, object->SetLabelContent(0, itself));
    // Index 4 would add a label for other content, and that also returns -1. The count on the next
    // line is what tells a refusal from an addition.
    EXPECT_EQ(-1, object->SetLabelContent(4, itself));
    EXPECT_EQ(1, object->GetLabelCount());
    EXPECT_EQ(box.p, dynamic_cast<CLabel*>(engine->Label(0)->GetRenderer())->GetContent());
    CAnnotationArray dropped;
    dropped.Add(holder);
    object->AddLabels(dropped, PointF());
    EXPECT_EQ(1, object->GetLabelCount());
}

TEST_F(CLabelOperationsTest, EditingNeedsABoxPartWhileAnyPartIsAHit)
{
    CComPtr<IAnnotation4Base> box = LabelBox(100, 40);
    object->AddLabel(&box.p, PointF(300, 400));
    // Part 8 counts as a hit on the label but does not start editing, and the index is reset from
    // 0 to -1.
    engine->SetLabelHit(8, 0);
    int index = 0;
    EXPECT_FALSE(object->StartEditingLabel(index, PointF(300, 250)));
    EXPECT_EQ(-1, index);
    EXPECT_EQ(HITTEST(0x2000000000ULL), object->HitTestLabels(PointF(300, 250), 1, 0));
    EXPECT_EQ(8, object->OnHitTestLabel(300, 250, index));

    // Parts 4 and 16 do start editing: the call returns the label's own box and sets the index to
    // 0.
    for (int part : { 4, 16 }) {
        engine->SetLabelHit(part, 0);
        CComPtr<IAnnotation4Base> edited = object->StartEditingLabel(index, PointF(300, 250));
        EXPECT_EQ(box.p, edited.p);
        EXPECT_EQ(0, index);
        EXPECT_EQ(HITTEST(0x2000000000ULL), object->HitTestLabels(PointF(300, 250), 2, 0));
    }
    // Part 2 is no hit, even though the label bit itself is passed in the last argument.
    engine->SetLabelHit(2, 0);
    EXPECT_EQ(HITTEST_NONE, object->HitTestLabels(PointF(300, 250), 1, 0x2000000000ULL));
    // A hit on an index the engine does not know.
    engine->SetLabelHit(4, 3);
    EXPECT_FALSE(object->StartEditingLabel(index, PointF()));
    EXPECT_EQ(-1, index);
}

TEST_F(CLabelOperationsTest, DeletingLabels)
{
    for (int i = 0; i < 4; ++i)
        object->AddLabel(PointF(100.0f * i, 300));
    // Without a selection nothing is removed. Afterwards the four deletions add up as one
    // selected, one by index and two by DeleteAllLabels, while index 9 is ignored.
    object->DeleteSelectedLable(); // none selected
    EXPECT_EQ(4, object->GetLabelCount());
    engine->SelectLabel(1);
    object->DeleteSelectedLable();
    EXPECT_EQ(3, object->GetLabelCount());
    EXPECT_EQ(1, pool.RenderersDeleted());
    object->DeleteLabel(0);
    object->DeleteLabel(9);
    EXPECT_EQ(2, object->GetLabelCount());
    object->DeleteAllLabels();
    EXPECT_EQ(0, object->GetLabelCount());
    EXPECT_EQ(4, pool.RenderersDeleted());
    EXPECT_TRUE(object->GetLabels().empty());
}

TEST_F(CLabelOperationsTest, LabelsGoWithTheModelAndReleaseTheirContent)
{
    // The counter runs across tests, so the checks compare with its value at the start.
    const int before = TestBox::Destroyed();
    {
        // The inner block drops the test's own reference, which leaves the two labels as the
        // holders of the box.
        CComPtr<IAnnotation4Base> box = LabelBox(10, 10);
        object->AddLabel(&box.p, PointF(100, 300));
        object->AddLabel(&box.p, PointF(100, 300));
    }
    EXPECT_EQ(before, TestBox::Destroyed());
    // A new model replaces the old one and its labels.
    ASSERT_EQ(S_OK, object->PutProperty(CStringProp(PROPERTYID(159), L"/nowhere/n.dae")));
    EXPECT_EQ(2, pool.RenderersDeleted());
    // Both labels shared one box, so two renderers are deleted but a single box is destroyed. The
    // engine member still points to the first model, so the checks from here on ask object and
    // pool.
    EXPECT_EQ(before + 1, TestBox::Destroyed());
    EXPECT_EQ(0, object->GetLabelCount());
}

TEST(CLabelWithoutModel, LabelOperationsAnswerNothing)
{
    // No path is put, so there is no engine behind the model. Each call has to give its neutral
    // answer: zero, null, -1, false or a failure code, with ShowDropFeedback answering true.
    auto* object = new CoAnnotation3D(nullptr);
    CComPtr<IAnnotation4Base> holder;
    holder.Attach(static_cast<IAnnotation4Base*>(object));
    CComPtr<IAnnotation4Base> box = LabelBox(10, 10);
    object->AddLabel(&box.p, PointF(1, 1));
    object->AddLabel(PointF(1, 1));
    EXPECT_EQ(0, object->GetLabelCount());
    EXPECT_EQ(nullptr, object->GetLabel(0));
    EXPECT_TRUE(object->GetLabels().empty());
    EXPECT_EQ(-1, object->SetLabelContent(0, box));
    // Starts at 5 so that the -1 is known to be written by the call even without a model.
    int index = 5;
    EXPECT_FALSE(object->StartEditingLabel(index, PointF()));
    EXPECT_EQ(-1, index);
    EXPECT_EQ(HITTEST_NONE, object->HitTestLabels(PointF(), 1, 0x2000000000ULL));
    EXPECT_EQ(1, object->OnHitTestLabel(0, 0, index));
    EXPECT_EQ(ANNOTATION_TYPE(-1), object->GetSelectedLabelType());
    EXPECT_FALSE(object->IsTextAnnotationLabel(0));
    EXPECT_TRUE(object->ShowDropFeedback(PointF()));
    object->DeleteAllLabels();
    object->DeleteSelectedLable();
    object->UnselectLabels();
    EXPECT_EQ(E_FAIL, object->Create3DResourceFolderSystem(true));
    std::vector<CAtlString> folders;
    std::vector<CAtlString> files;
    EXPECT_FALSE(object->GetPathList(folders, files));
    object->CacheBeginingMatrix();
    EXPECT_FALSE(object->GetObject3D());
}

TEST(CLabelContent, ForwardsToItsContent)
{
    CLabel empty;
    EXPECT_EQ(ANNOTATION_TYPE(-1), empty.GetContentType());
    EXPECT_FALSE(empty.IsTextContent());
    EXPECT_FALSE(empty.IsTextInShapeContent());
    // With no content, reading and writing the property both succeed and the value stays at the -1
    // set here.
    CLongProp kind(PROPERTYID(7), -1);
    EXPECT_EQ(S_OK, empty.GetProperty(&kind));
    EXPECT_EQ(S_OK, empty.PutProperty(kind));
    EXPECT_EQ(-1, kind.m_Value);
    EXPECT_TRUE(empty.GetShow());
    empty.SetShow(false);
    EXPECT_FALSE(empty.GetShow());
    EXPECT_EQ(HITTEST_BODY, empty.HitTest(PointF(), 1, 0));

    CComPtr<IAnnotation4Base> box;
    box.Attach(new Annotation3DFileBox(L"images/b.png", 3));
    CLabel label(&box.p);
    EXPECT_EQ(ANNOTATION_RASTERIMAGE, label.GetContentType());
    ASSERT_EQ(S_OK, label.GetProperty(&kind));
    EXPECT_EQ(3, kind.m_Value);
    CComPtr<IAnnotation4Base> nothing;
    // Setting an empty pointer is ignored, so a label keeps the content it has.
    label.SetContent(nothing);
    EXPECT_EQ(box.p, label.GetContent());

    IAnnotation4Base* null = nullptr;
    CLabel fromNull(&null);
    EXPECT_EQ(nullptr, fromNull.GetContent());
}

TEST(CLabelContent, ContentFromXml)
{
    // This test has no fixture, so it registers the annotations itself before loading the text
    // element.
    RegisterTextTableQuestionAnnotations();
    TiXmlDocument good;
    good.Parse("<text x=\"10\" y=\"20\"><tspan>Hi</tspan></text>");
    CLabel label;
    EXPECT_EQ(S_OK, label.LoadFromXML(good.RootElement(), nullptr));
    EXPECT_EQ(ANNOTATION_TEXT, label.GetContentType());

    TiXmlDocument bad;
    bad.Parse("<nothingknown/>");
    CLabel none;
    // An element that is not known and a null element both fail, and the label is left without
    // content.
    EXPECT_TRUE(FAILED(none.LoadFromXML(bad.RootElement(), nullptr)));
    EXPECT_EQ(ANNOTATION_TYPE(-1), none.GetContentType());
    EXPECT_TRUE(FAILED(none.LoadFromXML(nullptr, nullptr)));
}

TEST(CLabelRenderer, NoBitmapsOnThisPlatform)
{
    CLabel label;
    // Four different starting values show that the calls write none of their output arguments. The
    // close button is asked for twice to see that a second call answers the same.
    int width = 3;
    int height = 4;
    unsigned int a = 5;
    unsigned int b = 6;
    EXPECT_EQ(nullptr, label.GetCloseButtonImage(width, height, a, b));
    EXPECT_EQ(nullptr, label.GetCloseButtonImage(width, height, a, b));
    EXPECT_EQ(nullptr, label.GetRenderingResult(1, width, height, a, b));
    EXPECT_EQ(3, width);
    EXPECT_EQ(4, height);
    EXPECT_EQ(5u, a);
    EXPECT_EQ(6u, b);
}

} // namespace

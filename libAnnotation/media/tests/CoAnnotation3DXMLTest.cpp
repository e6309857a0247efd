// The 3-D object's page form: golden texts, reading back through the test
// engine, pending labels and the refusals of bad pages.

#include "Annotation3DTestObjects.h"
#include "AnnotationFactory.h"
#include "CLabel.h"
#include "CStringArrayProp.h"
#include "CXMLAnnotationHelper.h"
#include "IORVANXMLWriter.h"
#include "RecordingGPURenderContext.h"
#include "RecordingObject3D.h"
#include "RecordingObject3DPool.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "TestWorkingSet.h"
#include "tinyxml.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using mosaiq::test::Annotation3DProbe;
using mosaiq::test::RecordingObject3D;
using mosaiq::test::RecordingObject3DPool;
using mosaiq::test::TestWorkingSet;

// The page text is returned even when saving fails, so a test can also check that nothing was
// written. The result code is optional.
std::string Annotation3DSaved(IAnnotation4Base* object, HRESULT* result = nullptr)
{
    IORVANXMLWriter* writer = nullptr;
    IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer);
    const HRESULT saved = object->SaveToXML(XSAVE_DEFAULT, writer, 0);
    if (result)
        *result = saved;
    // The output is copied before the writer that produced it is released.
    const CAtlStringA text = writer->get_output();
    writer->Release();
    return std::string(text.GetString(), size_t(text.GetLength()));
}

// The piece runs from the first match of one text to the next match of the other, both included:
// "<label " and ">" give the first label's opening tag. If either is missing the result is empty,
// so comparing two pieces proves something only if one is known to be non-empty.
std::string Annotation3DBetween(const std::string& text, const std::string& from, const std::string& to)
{
    const size_t start = text.find(from);
    const size_t end = start == std::string::npos ? start : text.find(to, start);
    return end == std::string::npos ? std::string() : text.substr(start, end + to.size() - start);
}

// Takes the place of the image type's maker, ignoring the working set, so that a label read from a
// page yields a file name known beforehand.
CComPtr<IAnnotation4Base> Annotation3DImageLabelMaker(ITempFileManager*)
{
    CComPtr<IAnnotation4Base> box;
    box.Attach(new mosaiq::test::Annotation3DFileBox(L"images/x.png", 2));
    return box;
}

// Tests here often need several objects at a time, one to write a page and others to read it. The
// fixture therefore owns them in a list and hands out raw pointers that are valid until TearDown.
class CoAnnotation3DXMLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTextTableQuestionAnnotations();
        AttachObject3DFactoryToAnnotation3D(&pool);
        object = Make(&working);
    }
    void TearDown() override
    {
        // The objects must be gone before the renderers are counted, and they go while the pool is
        // still attached.
        holders.clear();
        AttachObject3DFactoryToAnnotation3D(nullptr);
        // Checked after each test: whatever renderer was added to the pool has also been deleted.
        EXPECT_EQ(pool.RenderersAdded(), pool.RenderersDeleted());
    }
    // Attach takes over the reference the object is born with. Building the smart pointer from the
    // raw one would add a second reference, and the object would outlive the list.
    Annotation3DProbe* Make(ITempFileManager* workingSet)
    {
        auto* made = new Annotation3DProbe(workingSet);
        holders.emplace_back();
        holders.back().Attach(static_cast<IAnnotation4Base*>(made));
        return made;
    }
    // A ready model at (100, 100, 300, 250) with the href collada/<token>/m.dae.
    RecordingObject3D* Ready(Annotation3DProbe* model, const CAtlString& token)
    {
        // There is no file at this path; the test engine builds a model without reading one. The
        // href is then set directly, so no copying is involved.
        EXPECT_EQ(S_OK, model->PutProperty(CStringProp(PROPERTYID(159), L"/nowhere/m.dae")));
        model->SetModel(L"collada/" + token + L"/m.dae");
        // The base class's version is called on purpose: the object's own one also records a
        // pending move, which would shift the labels written to the page.
        model->CAnnotationBase::put_RawPosition(100, 100, 300, 250, false);
        return pool.Latest();
    }
    // The parsed document is gone when this returns, so whatever the object needs later, such as
    // pending labels, it has to keep for itself.
    HRESULT Read(Annotation3DProbe* model, const std::string& text)
    {
        TiXmlDocument document;
        document.Parse(text.c_str());
        return model->LoadFromXML(document.RootElement());
    }
    // The label's centre is placed 150 above its anchor: an anchor at (150, 120) gives a centre at
    // (150, -30). A null attachment leaves the label untied to the model.
    void AddTextLabel(RecordingObject3D* engine, float x, float y, const IObject3D::HitTestInfo* attachment)
    {
        CComPtr<IAnnotation4Base> content = CreateAnnotationObject(ANNOTATION_TEXT, &working);
        content->put_RawPosition(0, 0, 60, 20, false);
        engine->AddLabel(new CLabel(&content.p), attachment, x, y, x, y - 150);
    }

    RecordingObject3DPool pool;
    TestWorkingSet working;
    std::vector<CComPtr<IAnnotation4Base>> holders;
    Annotation3DProbe* object = nullptr;
};

TEST_F(CoAnnotation3DXMLTest, GoldenModelAndImage)
{
    HRESULT result = S_OK;
    // An object without a model has no page form: saving fails and leaves the text empty.
    EXPECT_TRUE(Annotation3DSaved(object, &result).empty()); // no model
    EXPECT_EQ(E_FAIL, result);

    // The dot in the token shows the two forms apart: the href keeps "a.b", while the ids that tie
    // the model to its image use "ab".
    RecordingObject3D* engine = Ready(object, L"a.b");
    const float identity[9] = { 1, 0, 0, 0, 1, 0, 0, 0, 1 };
    engine->SetTransformationValues(identity);
    const std::string text = Annotation3DSaved(object, &result);
    EXPECT_EQ(S_OK, result);
    EXPECT_EQ(0u, text.find("<g class=\"group\"")) << text;
    EXPECT_NE(std::string::npos,
        text.find("<object3d><collada xmlns:xlink=\"http://www.w3.org/1999/xlink\" replaces=\"ab\" "
                  "object_transformation3d=\"rotate(1.000000,0.000000,0.000000,0.000000,1.000000,0.000000,"
                  "0.000000,0.000000,1.000000)\" xlink:href=\"collada/a.b/m.dae\""))
        << text;
    // The position was set by its edges but is written as a size: 300 - 100 gives the width 200
    // and 250 - 100 the height 150.
    EXPECT_NE(std::string::npos,
        text.find(
            "<image xmlns:xlink=\"http://www.w3.org/1999/xlink\" xml:id=\"ab\" x=\"100.00\" y=\"100.00\" "
            "width=\"200.00\" height=\"150.00\""))
        << text;
    EXPECT_EQ(std::string::npos, text.find("labels"));
}

// A page reads a model back as a model through the factory; without a 3-D
// engine (no pool, or a model the engine cannot build) it is still the
// group of its picture.
TEST_F(CoAnnotation3DXMLTest, ThePageReadsAModelBackAsAModel)
{
    RegisterAnnotation3D();
    Ready(object, L"T");
    HRESULT result = E_FAIL;
    const std::string text = Annotation3DSaved(object, &result);
    ASSERT_EQ(S_OK, result);
    CComPtr<IAnnotation4Base> read;
    ASSERT_EQ(
        S_OK, CXMLAnnotationHelper::CreateAnnotationFromXMLText(text.c_str(), &working, &read.p, false));
    EXPECT_EQ(ANNOTATION_3D, read->GetAnnotationType());
    // Released first because the raw member is written over by the next read; the first object
    // would otherwise keep its reference.
    read.Release();

    // The same text is read again without a pool and gives a plain collection, so the page stays
    // readable where there is no engine.
    AttachObject3DFactoryToAnnotation3D(nullptr);
    ASSERT_EQ(
        S_OK, CXMLAnnotationHelper::CreateAnnotationFromXMLText(text.c_str(), &working, &read.p, false));
    EXPECT_EQ(ANNOTATION_COLLECTION, read->GetAnnotationType());
    AttachObject3DFactoryToAnnotation3D(&pool);
}

TEST_F(CoAnnotation3DXMLTest, GoldenLabels)
{
    RecordingObject3D* engine = Ready(object, L"T");
    // Moved 5 to the right since the last live draw.
    object->CAnnotationBase::put_RawPosition(95, 100, 295, 250, false);
    // Going through the object's own method turns the step from 95 to 100 into a pending move of
    // (5, 0), which the engine's labels have not followed yet.
    object->put_RawPosition(100, 100, 300, 250, false);
    ASSERT_EQ(PointF(5, 0), object->PendingMove());
    // Labels are written relative to the object with the pending move added: x is 150 - 100 + 5 =
    // 55 and y is 120 - 100 = 20. The centre at y = -30 becomes -130.
    AddTextLabel(engine, 150, 120, nullptr);
    IObject3D::HitTestInfo attachment;
    attachment.nodeIndex = 1;
    attachment.ctIndex = 2;
    attachment.meshIndex = 3;
    attachment.mpIndex = 4;
    // The face index set below does not fit in 32 bits, so it must go through the writer as a
    // 64-bit number.
    attachment.faceIndex = 5000000000LL;
    attachment.hitPoint[0] = 0.5f;
    attachment.hitPoint[1] = -1;
    attachment.hitPoint[2] = 2;
    attachment.barycentricCoordinates[0] = 0.25f;
    attachment.barycentricCoordinates[1] = 0.5f;
    AddTextLabel(engine, 200, 200, &attachment);
    // Hiding one label of the two shows that the flag is written for each label.
    engine->Label(1)->SetLabelShown(false);

    const std::string text = Annotation3DSaved(object);
    const std::string first = Annotation3DBetween(text, "<label ", ">");
    EXPECT_NE(std::string::npos, first.find(" anchor_x=\"55.00\" anchor_y=\"20.00\"")) << first;
    EXPECT_NE(std::string::npos, first.find(" center_x=\"55.00\" center_y=\"-130.00\"")) << first;
    EXPECT_NE(std::string::npos, first.find(" show=\"1\"")) << first;
    // A label without an attachment leaves the index attributes out altogether.
    EXPECT_EQ(std::string::npos, first.find("node_index"));
    EXPECT_NE(
        std::string::npos, first.find("parent=\"" + std::string(CAtlStringA(object->GetId()).GetString())));
    // Cutting the text at the first closing tag makes the search find the second label.
    const std::string second = Annotation3DBetween(text.substr(text.find("</label>")), "<label ", ">");
    EXPECT_NE(std::string::npos,
        second.find(
            "node_index=\"1\" ct_index=\"2\" mesh_index=\"3\" mp_index=\"4\" face_index=\"5000000000\" "
            "hit_point=\"0.500000,-1.000000,2.000000\" barycentric_coordinates=\"0.250000, 0.500000\" "
            "show=\"0\""))
        << second;
    EXPECT_NE(std::string::npos, text.find("show=\"1\"><text ")) << text; // the content's own element
}

TEST_F(CoAnnotation3DXMLTest, RoundTripKeepsLabelsPendingAndWritesThemBack)
{
    RecordingObject3D* engine = Ready(object, L"T");
    // The matrix is not symmetric and its values survive being written with six decimals, so the
    // comparison after reading can be exact.
    const float turned[9] = { 0, -1, 0, 1, 0, 0, 0, 0, 1.5f };
    engine->SetTransformationValues(turned);
    object->SetImageToken(L"snap.png");
    AddTextLabel(engine, 150, 120, nullptr);
    const std::string text = Annotation3DSaved(object);

    Annotation3DProbe* copy = Make(&working);
    ASSERT_EQ(S_OK, Read(copy, text));
    ASSERT_TRUE(copy->GetObject3D());
    RecordingObject3D* read = pool.Latest();
    EXPECT_EQ(std::make_pair(true, true), pool.CreateFlags().back());
    EXPECT_EQ(working.CreateAbsoluteFilePathFromToken(L"collada/T/m.dae").GetFilePathString(), read->Path());
    // A model read from a page counts as pending, unlike one loaded through the path property.
    EXPECT_TRUE(copy->ModelPending());
    // Reading commits the transformation with false, where putting it as a property commits it
    // with true.
    EXPECT_EQ(1, read->Calls("CommitTransformation(false)"));
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(turned[i], read->Transformation()[i]) << i;
    RectF rect;
    copy->get_RawPosition(&rect);
    // The rectangle holds a position and a size, not two corners.
    EXPECT_EQ(RectF(100, 100, 200, 150), rect);
    EXPECT_EQ(PointF(0, 0), copy->PendingMove());
    EXPECT_EQ(CAtlString(L"snap.png"), copy->ImageToken());
    CStringProp token(PROPERTYID(160));
    ASSERT_EQ(S_OK, copy->GetProperty(&token));
    EXPECT_EQ(CAtlString(L"T"), token.m_Value);
    // No label has been built yet; they are kept as text until the model is ready.
    EXPECT_EQ(0, copy->GetLabelCount());
    EXPECT_FALSE(copy->PendingLabels().IsEmpty());

    // Saving in this state writes the kept text back, so labels are not lost when a page is saved
    // before its model has been shown.
    const std::string again = Annotation3DSaved(copy);
    EXPECT_EQ(Annotation3DBetween(text, "<labels>", "</labels>"),
        Annotation3DBetween(again, "<labels>", "</labels>"));
    // Two missing pieces would also compare equal, so one is checked to be there.
    EXPECT_FALSE(Annotation3DBetween(again, "<labels>", "</labels>").empty());

    // Once the model exists the pending labels are made.
    copy->LoadLabelFromProxyXML();
    EXPECT_TRUE(copy->PendingLabels().IsEmpty());
    ASSERT_EQ(1, copy->GetLabelCount());
    float x = 0;
    float y = 0;
    copy->GetLabel(0)->GetAnchor(x, y);
    // The page holds the anchor relative to the object, at 50 and 20; adding the object's position
    // of 100 gives the old place again.
    EXPECT_EQ(PointF(150, 120), PointF(x, y));
}

TEST_F(CoAnnotation3DXMLTest, MissingImageAttributeFailsWithoutLabels)
{
    // The image has no width. The read must fail as a whole and not keep the labels that follow in
    // the page.
    const char* page = "<g class=\"group\"><object3d><collada xlink:href=\"collada/T/m.dae\"/></object3d>"
                       "<image x=\"1\" y=\"2\" height=\"3\"/><labels><label><text/></label></labels></g>";
    EXPECT_TRUE(FAILED(Read(object, page)));
    EXPECT_TRUE(object->PendingLabels().IsEmpty());
    EXPECT_EQ(0, object->GetLabelCount());
    const char* noX = "<g class=\"group\"><image y=\"2\" width=\"1\" height=\"3\"/></g>";
    Annotation3DProbe* other = Make(&working);
    EXPECT_EQ(E_INVALIDARG, Read(other, noX));
    // 1e30 is a valid number but is out of range for a position, and it is refused in the same way
    // as a missing one.
    const char* huge = "<g class=\"group\"><image x=\"1e30\" y=\"2\" width=\"1\" height=\"3\"/></g>";
    EXPECT_EQ(E_INVALIDARG, Read(other, huge));
}

TEST_F(CoAnnotation3DXMLTest, HrefTokenMustBeAPlainFolderName)
{
    const char* page = "<g class=\"group\"><object3d><collada xlink:href=\"collada/../m.dae\"/></object3d>"
                       "<image x=\"1\" y=\"2\" width=\"3\" height=\"4\"/></g>";
    // The href is refused before the engine is asked, which the count of models made confirms.
    EXPECT_EQ(E_FAIL, Read(object, page));
    EXPECT_FALSE(object->GetObject3D());
    EXPECT_EQ(0, pool.ModelsMade());

    // Reading just the page's facts needs no working set. The href is then kept as written, but a
    // token cannot be had from it.
    Annotation3DProbe* info = Make(nullptr);
    TiXmlDocument document;
    document.Parse(page);
    ASSERT_EQ(S_OK, info->ParseInfoFromXML(document.RootElement()));
    EXPECT_EQ(CAtlString(L"collada/../m.dae"), info->ModelHref());
    CStringProp token(PROPERTYID(160));
    EXPECT_EQ(E_NOTIMPL, info->GetProperty(&token));
    RectF rect;
    info->get_RawPosition(&rect);
    EXPECT_EQ(RectF(1, 2, 3, 4), rect);
}

TEST_F(CoAnnotation3DXMLTest, WithoutPoolOrWorkingSet)
{
    const char* page = "<g class=\"group\"><object3d><collada xlink:href=\"collada/T/m.dae\" "
                       "object_transformation3d=\"rotate(1,2,3,4,5,6,7,8,9)\"/></object3d>"
                       "<image xlink:href=\"s.png\" x=\"1\" y=\"2\" width=\"3\" height=\"4\"/>"
                       "<labels><label><text/></label></labels></g>";
    // Without a working set the read succeeds and keeps the facts of the page, but it builds no
    // model and keeps no labels.
    Annotation3DProbe* alone = Make(nullptr);
    ASSERT_EQ(S_OK, Read(alone, page));
    EXPECT_FALSE(alone->GetObject3D());
    EXPECT_EQ(CAtlString(L"collada/T/m.dae"), alone->ModelHref());
    EXPECT_EQ(CAtlString(L"s.png"), alone->ImageToken());
    EXPECT_TRUE(alone->PendingLabels().IsEmpty());

    // With a working set but no engine the read fails instead, and it does so before the image's
    // name is stored.
    AttachObject3DFactoryToAnnotation3D(nullptr);
    Annotation3DProbe* unattached = Make(&working);
    EXPECT_EQ(E_FAIL, Read(unattached, page));
    EXPECT_TRUE(unattached->ImageToken().IsEmpty());
}

TEST_F(CoAnnotation3DXMLTest, MalformedTransformationKeepsTheModels)
{
    // The refused forms are, in order: no closing bracket, no "rotate(", eight numbers, a letter,
    // and nan. The page is still read; the model just keeps the transformation it has. These pages
    // have no image element at all, which is accepted, unlike an image with a missing attribute.
    for (const char* bad : { "rotate(1,2", "1,2,3,4,5,6,7,8,9", "rotate(1,2,3,4,5,6,7,8)",
             "rotate(1,2,3,4,5,6,7,8,x)", "rotate(1,2,3,4,5,6,7,8,nan)" }) {
        const std::string page
            = std::string("<g class=\"group\"><object3d><collada xlink:href=\"collada/T/m.dae\" "
                          "object_transformation3d=\"")
            + bad + "\"/></object3d></g>";
        Annotation3DProbe* model = Make(&working);
        ASSERT_EQ(S_OK, Read(model, page)) << bad;
        // The latest model is the one built in this round, so its calls are not mixed with those
        // of earlier rounds.
        EXPECT_EQ(0, pool.Latest()->Calls("SetTransformation")) << bad;
    }
}

TEST_F(CoAnnotation3DXMLTest, LabelElementsReadAtOnce)
{
    RecordingObject3D* engine = Ready(object, L"T");
    TiXmlDocument document;
    document.Parse(
        "<labels>"
        "<label anchor_x=\"nan\" anchor_y=\"10\" center_x=\"50\" center_y=\"60\" show=\"0\"><text/></label>"
        "<label anchor_x=\"1\"/>"
        "<label node_index=\"1\" ct_index=\"2\" mesh_index=\"3\" mp_index=\"4\" face_index=\"5\" "
        "hit_point=\"1,2\"><text/></label>"
        "<label node_index=\"1\" ct_index=\"2\" mesh_index=\"3\" mp_index=\"4\" face_index=\"5\" "
        "hit_point=\"1,2,3\" barycentric_coordinates=\"0.25, 0.5\"><text/></label>"
        "<label node_index=\"1\"><text/></label>"
        "<label><nothingknown/></label>"
        "</labels>");
    // Six elements give four labels. The second has no content and the sixth an unknown one, so
    // both are dropped, and labels 1, 2 and 3 are the third, fourth and fifth elements.
    object->ProcessLabelXMLLoading(document.RootElement());
    ASSERT_EQ(4, object->GetLabelCount());
    float x = 0;
    float y = 0;
    engine->Label(0)->GetAnchor(x, y);
    // The object stands at (100, 100), so an anchor of (0, 10) in the page becomes (100, 110).
    EXPECT_EQ(PointF(100, 110), PointF(x, y)); // "nan" counts as 0
    engine->Label(0)->GetCenter(x, y);
    EXPECT_EQ(150.0f, x);
    EXPECT_FALSE(engine->Label(0)->IsLabelShown());
    // An element without a show attribute gives a visible label.
    EXPECT_TRUE(engine->Label(1)->IsLabelShown());
    IObject3D::HitTestInfo info;
    EXPECT_FALSE(engine->Label(1)->GetAttachment(info)); // two numbers for a point
    // An attachment needs its five indices and a point of three numbers; just this element has
    // them.
    ASSERT_TRUE(engine->Label(2)->GetAttachment(info));
    EXPECT_EQ(5, info.faceIndex);
    EXPECT_EQ(3.0f, info.hitPoint[2]);
    EXPECT_EQ(0.5f, info.barycentricCoordinates[1]);
    EXPECT_FALSE(engine->Label(3)->GetAttachment(info)); // indices missing
}

TEST_F(CoAnnotation3DXMLTest, PendingLabelsThatDoNotParseAreDropped)
{
    RecordingObject3D* engine = Ready(object, L"T");
    // Three kinds of text: broken XML, a wrong root element and nothing at all. Each is dropped at
    // the first attempt, so the object does not try it again later.
    for (const char* text : { "<labels><label", "<other><label><text/></label></other>", "" }) {
        object->SetPendingLabels(text);
        object->LoadLabelFromProxyXML();
        EXPECT_TRUE(object->PendingLabels().IsEmpty());
        EXPECT_EQ(0, engine->GetLabelCount()) << text;
    }
}

TEST_F(CoAnnotation3DXMLTest, PendingLabelFilesAreListed)
{
    CAtlArray<CAtlString> files;
    // With no pending text there is nothing to list, and the result is false.
    EXPECT_FALSE(object->LoadLabelResourceFromProxyXML(files));
    // The maker is registered outside the fixture, so it is taken out again below to keep it from
    // reaching other tests.
    RegisterAnnotationMaker(ANNOTATION_RASTERIMAGE, &Annotation3DImageLabelMaker);
    // Of the three labels one has a file, one is text without a file and one is empty, so a single
    // path is expected.
    object->SetPendingLabels("<labels><label><image/></label><label><text/></label><label/></labels>");
    EXPECT_TRUE(object->LoadLabelResourceFromProxyXML(files));
    ASSERT_EQ(1u, files.GetCount());
    EXPECT_EQ(CAtlString(L"/files/images/x.png"), files[0]);
    CAtlArray<CAtlString> viaProperty;
    CStringArrayProp list(PROPERTYID(161), &viaProperty);
    EXPECT_EQ(S_OK, object->GetProperty(&list));
    EXPECT_EQ(1u, viaProperty.GetCount());
    EXPECT_FALSE(object->PendingLabels().IsEmpty()); // listing keeps them
    RegisterAnnotationMaker(ANNOTATION_RASTERIMAGE, nullptr);

    // Labels that name no file give the same false as having no labels.
    object->SetPendingLabels("<labels><label><text/></label></labels>");
    CAtlArray<CAtlString> none;
    EXPECT_FALSE(object->LoadLabelResourceFromProxyXML(none));
}

TEST_F(CoAnnotation3DXMLTest, SavingHandsANewSnapshotOverOnce)
{
    Ready(object, L"T");
    mosaiq::test::RecordingGPURenderContext context;
    object->renderContext = &context;
    // The snapshot is captured but not yet handed over; saving the page does that.
    ASSERT_EQ(S_OK, object->CacheAndSaveCached3DImage());
    const std::string text = Annotation3DSaved(object);
    // The image is named after the token T, and the page already refers to it by that name.
    EXPECT_NE(std::string::npos, text.find("xlink:href=\"T.png\"")) << text;
    EXPECT_FALSE(object->CachedImageNew());
    // The size is taken after the first save. A second save with no new snapshot must not add the
    // same file again.
    const size_t managed = working.GetSizeOfWorkingSet();
    Annotation3DSaved(object);
    EXPECT_EQ(managed, working.GetSizeOfWorkingSet());
}

} // namespace

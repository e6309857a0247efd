// Duplicating a whole page of strokes in one command, undone and redone.

#include "AnnotationFactory.h"
#include "CAnnotationBase.h"
#include "CXMLAnnotationHelper.h"
#include "IAnnotation4Base.h"
#include "IPageListController.h"
#include "IPageListModel.h"
#include "IScrivPageController.h"
#include "IScrivPageModel.h"
#include "IScrivPageSelection.h"
#include "IUndoRedoManager.h"
#include "MakeTestLesson.h"
#include "RegisterInkAnnotations.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace {

// The pointer whose selection is filled, cloned and read back in both tests, and under which the
// undo command is opened and closed. Strokes are put on the page with a default POINTER_ID
// instead.
const POINTER_ID kClonePen(1);

// Every test starts with a lesson of its own and works on that lesson's first page. The controller
// is kept for the whole test, while the page model is asked for again by page id whenever the text
// or the count is needed.
class PageCloneUndoTest : public ::testing::Test {
protected:
    PageCloneUndoTest()
    {
        RegisterInkAnnotations();
        document = mosaiq::test::MakeNewTestLesson();
        page = document->GetPageListModel()->GetIDFromIndex(0);
        controller = document->GetPageListController()->GetPageController(page);
    }

    // A pen stroke or, every seventh, a highlighter, each a small wave.
    CComPtr<IAnnotation4Base> Stroke(int i)
    {
        // The remainder picks the type: strokes 0, 7, 14 and so on are highlighters, the rest
        // pens, so Stroke(3) is a pen.
        CComPtr<IAnnotation4Base> stroke
            = CreateAnnotationObject(i % 7 ? ANNOTATION_PEN : ANNOTATION_HILIGHTER, nullptr);
        CAtlArray<PointF> points;
        // Strokes lie in rows of 500, each starting 3.1 right of the one before, with rows 40.3
        // apart. Stroke 503 starts at x 9.3 in the second row. The sine is shifted by i, which
        // varies the wave from stroke to stroke as well as its place.
        for (int p = 0; p < 12; ++p)
            points.Add(
                PointF(float(i % 500) * 3.1f + float(p), float(i / 500) * 40.3f + std::sin(float(p + i))));
        stroke->InitializeAnnotationFromVectorList(points);
        return stroke;
    }

    // Every object shown, bottom first, as written.
    std::string PageText()
    {
        boost::shared_ptr<IScrivPageModel> model = document->GetPageListModel()->GetPageModel(page);
        std::string text;
        for (unsigned i = 0; i < model->GetForegroundAnnotationCount(); ++i) {
            CAtlStringA xml;
            // Must be an EXPECT: the ASSERT macros return without a value and do not compile in a
            // function that returns a string.
            EXPECT_EQ(S_OK,
                CXMLAnnotationHelper::GenerateXMLStringFromAnnotation(
                    model->GetForegroundAnnotationByIndex(i), xml, XSAVE_DEFAULT));
            text += xml.GetString();
            text += '\n';
        }
        return text;
    }

    unsigned Shown()
    {
        return document->GetPageListModel()->GetPageModel(page)->GetForegroundAnnotationCount();
    }

    boost::shared_ptr<CScrivletDocument> document;
    PAGE_ID page;
    boost::shared_ptr<IScrivPageController> controller;
};

TEST_F(PageCloneUndoTest, TenThousandStrokesClonedUndoAndRedoExactly)
{
    constexpr int kStrokes = 10000;
    ASSERT_TRUE(document->GetUndoRedoManager());
    CAtlArray<ANNOTATION_ID> ids;
    for (int i = 0; i < kStrokes; ++i) {
        ids.Add(controller->AddToMasterList(Stroke(i), true));
        // Making an object known and showing it are two steps: the id handed out by the master
        // list is what the foreground takes.
        ASSERT_EQ(S_OK, controller->AddToForeground(ids[size_t(i)], 0xFFFFFFFFu, nullptr, POINTER_ID()));
    }
    const boost::shared_ptr<IScrivPageSelection> selection = controller->GetPageSelection(kClonePen);
    selection->AddSelection(ids, SELECTION_ID(), false);
    ASSERT_EQ(unsigned(kStrokes), selection->GetCount());
    // Taken before the command opens, this text is the yardstick both for the originals after
    // cloning and for the page after undo.
    const std::string before = PageText();

    IUndoRedoManager& undo = *document->GetUndoRedoManager();
    // All the cloning lies between StartCommand and FinishCommand, which gets the returned status
    // back. That makes it one command, so a single Undo below has to take away all 10000 copies.
    const int status = undo.StartCommand(UNDOREDO_CLONE, kClonePen, 0, CAtlString());
    EXPECT_EQ(S_OK, selection->DoClone(document->GetTempFileManager()));
    undo.FinishCommand(status, kClonePen);
    ASSERT_EQ(unsigned(2 * kStrokes), Shown());
    EXPECT_EQ(unsigned(kStrokes), controller->GetPageSelection(kClonePen)->GetCount());
    const std::string cloned = PageText();
    // The originals stay as they were, below their copies.
    EXPECT_EQ(before, cloned.substr(0, before.size()));

    ASSERT_TRUE(undo.CanUndo());
    undo.Undo();
    EXPECT_EQ(unsigned(kStrokes), Shown());
    // The count alone would not notice a changed stroke or a different stacking order; the full
    // text does.
    EXPECT_EQ(before, PageText());
    ASSERT_TRUE(undo.CanRedo());
    undo.Redo();
    EXPECT_EQ(unsigned(2 * kStrokes), Shown());
    EXPECT_EQ(cloned, PageText());
}

// Side files of custom properties follow every copy, a copy's own copy too.
TEST_F(PageCloneUndoTest, CustomPropertiesGoWithEachCopy)
{
    CComPtr<IAnnotation4Base> first
        = CreateAnnotationObject(ANNOTATION_PEN, document->GetTempFileManager().get());
    CAtlArray<PointF> points;
    for (const PointF& p : { PointF(100, 100), PointF(140, 130), PointF(190, 110) })
        points.Add(p);
    first->InitializeAnnotationFromVectorList(points);
    // The ampersand is reserved in XML, so a value written without escaping, or escaped twice,
    // would not come back equal.
    ASSERT_EQ(S_OK,
        static_cast<CAnnotationBase*>(first.p)->SetCustomProperty(
            CAtlString(L"level"), CAtlString(L"3 & up")));
    CAtlArray<ANNOTATION_ID> selected;
    selected.Add(controller->AddToMasterList(Stroke(3), true));
    selected.Add(controller->AddToMasterList(first, true));
    for (size_t i = 0; i < selected.GetCount(); ++i)
        ASSERT_EQ(S_OK, controller->AddToForeground(selected[i], 0xFFFFFFFFu, nullptr, POINTER_ID()));
    boost::shared_ptr<IScrivPageModel> model = document->GetPageListModel()->GetPageModel(page);
    // Round 0 copies the originals; round 1 copies the copies of round 0, because the list of ids
    // is replaced at the end of each round.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        boost::shared_ptr<IScrivPageSelection> selection = controller->GetPageSelection(kClonePen);
        selection->UnselectAll(true);
        selection->AddSelection(selected, SELECTION_ID(), false);
        ASSERT_EQ(S_OK, selection->DoClone(document->GetTempFileManager()));
        CAtlArray<ANNOTATION_ID> copies;
        // After DoClone the pointer's selection holds the copies instead of their sources, which
        // is how their ids are found.
        controller->GetPageSelection(kClonePen)->GetSelection(copies);
        ASSERT_EQ(2u, copies.GetCount());
        std::string found;
        for (size_t i = 0; i < copies.GetCount(); ++i) {
            CAtlString value;
            CAnnotationBase* copy = static_cast<CAnnotationBase*>(model->FindInMasterList(copies[i]).p);
            // The copy of the plain stroke has no such property and adds nothing. The string
            // therefore matches when exactly one of the two copies yields the value; two would
            // give it twice in a row.
            if (SUCCEEDED(copy->GetCustomProperty(CAtlString(L"level"), value)))
                found += MakeUTF8StringWithReplacement(value).GetString();
        }
        EXPECT_EQ("3 & up", found);
        selected.RemoveAll();
        for (size_t i = 0; i < copies.GetCount(); ++i)
            selected.Add(copies[i]);
    }
}

} // namespace

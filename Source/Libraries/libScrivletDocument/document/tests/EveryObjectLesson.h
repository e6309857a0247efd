/*
 * Fills the pages of an existing lesson through their page controllers. Fill registers the object
 * makers, reads the page ids and passes each page to the function for its contents. Most objects
 * are built on the document's temporary file manager and go through Place, which enters them in
 * the master list and then in the foreground; the id it returns is needed for pairing and for
 * replacing an image. The choice question is created by the page controller itself. An object that
 * could not be made is passed over, so the rest of the page is still filled.
 */
#pragma once

// Puts one object of every kind this system makes without a host engine on
// the pages of a lesson: strokes of each pen, shapes, lines, a text, a group,
// a table, a picture, the measuring tools and a web address on the first
// page, a choice question on the second, and on the third (when asked) a
// matching and an ordering pair, whose pieces are saved as plain groups and
// come back as such. Pages are taken in order; a lesson with fewer pages
// gets what fits. Failures are test failures.

#include "AnnotationFactory.h"
#include "CFontInfo.h"
#include "CMatchingDecorator.h"
#include "COrderingDecorator.h"
#include "CQuestionUtilities.h"
#include "CScrivletDocument.h"
#include "CStringProp.h"
#include "CTextHelper.h"
#include "IAnnotation4List.h"
#include "IPageListController.h"
#include "IPageListModel.h"
#include "IScrivPageController.h"
#include "IScrivPageModel.h"
#include "RegisterInkAnnotations.h"
#include "RegisterMediaAnnotations.h"
#include "RegisterTextTableQuestionAnnotations.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <gtest/gtest.h>

namespace everyobject {

// The registrations run when the static is first initialized and not again, however often Fill is
// called. As the function is inline, all source files that include this header share the one
// static.
inline void RegisterMakers()
{
    static const bool done = [] {
        RegisterInkAnnotations();
        RegisterMediaAnnotations();
        RegisterTextTableQuestionAnnotations();
        return true;
    }();
    (void)done;
}

// Drawn as a pointer draws it: down, moves, up.
inline CComPtr<IAnnotation4Base> Drawn(ANNOTATION_TYPE type, ITempFileManager* workingSet, float x, float y)
{
    // Nineteen moves go right in steps of 10 while the height repeats 0, 3, 6, 9, 12. From (20,
    // 20), step 4 is at (60, 32) and step 5 at (70, 20); the button comes up at (220, 32). A
    // missing maker is a test failure and gives null.
    CComPtr<IAnnotation4Base> object = CreateAnnotationObject(type, workingSet);
    EXPECT_TRUE(object) << "no maker for type " << int(type);
    if (!object)
        return object;
    const IAnnotation4Base::Context none;
    object->OnCreateButtonDown(none, x, y, 0, 1);
    for (int step = 1; step < 20; ++step) {
        tagRECT redraw;
        object->OnCreateMouseMove(none, x + float(step * 10), y + float((step % 5) * 3), 0, 1, &redraw);
    }
    object->OnCreateButtonUp(none, x + 200, y + 12, 1);
    return object;
}

// Four corners in order round a box of 120 by 70. The first corner is not repeated at the end.
inline CComPtr<IAnnotation4Base> Rectangle(ITempFileManager* workingSet, float x, float y)
{
    CComPtr<IAnnotation4Base> shape = CreateAnnotationObject(ANNOTATION_SHAPE, workingSet);
    EXPECT_TRUE(shape);
    if (!shape)
        return shape;
    CAtlArray<PointF> corners;
    corners.Add(PointF(x, y));
    corners.Add(PointF(x + 120, y));
    corners.Add(PointF(x + 120, y + 70));
    corners.Add(PointF(x, y + 70));
    EXPECT_EQ(S_OK, shape->InitializeAnnotationFromVectorList(corners));
    return shape;
}

// The text is created first and moved afterwards, because its size is known only then. The
// measured width and height are kept: a text 50 wide placed at x = 300 ends at 350.
inline CComPtr<IAnnotation4Base> Text(ITempFileManager* workingSet, const wchar_t* words, float x, float y)
{
    CAtlString text(words);
    CFontInfo font(CAtlString(L"Arial"), 0, 20.0f, false, false, false, 0);
    CComPtr<IAnnotation4Base> object
        = CTextHelper::CreateTextAnnotation(text, &font, workingSet, 0, 0, false);
    EXPECT_TRUE(object);
    if (object) {
        RectF r;
        object->get_RawPosition(&r);
        object->put_RawPosition(x, y, x + r.Width, y + r.Height, true);
    }
    return object;
}

// The master list comes first, since it gives the id that the foreground call needs. A null object
// gives 0xFFFFFFFF without a failure of its own; Drawn, Rectangle and Text have reported it by
// then.
inline ANNOTATION_ID Place(const boost::shared_ptr<IScrivPageController>& page, IAnnotation4Base* object)
{
    if (!object)
        return 0xFFFFFFFFu;
    const ANNOTATION_ID id = page->AddToMasterList(object, true);
    EXPECT_EQ(S_OK, page->AddToForeground(id, 0xFFFFFFFFu, nullptr, POINTER_ID(0xFFFFFFFFu)));
    return id;
}

inline void FillDrawingPage(CScrivletDocument& document, const boost::shared_ptr<IScrivPageController>& page)
{
    // The shared pointer is held for the whole function, because the raw pointer taken from it is
    // used down to the last stroke.
    const boost::shared_ptr<ITempFileManager> workingSet = document.GetTempFileManager();
    ITempFileManager* set = workingSet.get();
    EXPECT_EQ(S_OK, page->SetBackgroundColor(0x00CCEEFFu));
    // The six strokes start at heights 20, 60 and so on to 220. Each is 12 high, so they do not
    // touch one another.
    float y = 20;
    for (ANNOTATION_TYPE type : { ANNOTATION_PEN, ANNOTATION_HILIGHTER, ANNOTATION_CALLIGRAPHIC,
             ANNOTATION_FANCYPEN, ANNOTATION_STRAIGHTLINE, ANNOTATION_CURVELINE }) {
        Place(page, Drawn(type, set, 20, y));
        y += 40;
    }
    Place(page, Rectangle(set, 300, 20));
    // Mixes an umlaut, a fraction, a dash, right-to-left letters and a character beyond 16 bits,
    // so that text handling is tried with more than ASCII.
    Place(page, Text(set, L"Brüche ½ – \u0645\u0631\u062d\u0628\u0627 \U0001F600", 300, 120));

    // The group is used through two interfaces: the list takes the members, the base is what a
    // page accepts. QueryInterface writes straight into the empty smart pointer, which then
    // releases the reference.
    CComPtr<IAnnotation4List> group = CreateCollectionObject(set);
    CComPtr<IAnnotation4Base> groupObject;
    if (group
        && SUCCEEDED(
            group->QueryInterface(UUID_IAnnotation4Base, reinterpret_cast<void**>(&groupObject.p)))) {
        // Members go into the group and not through Place, so they are not entered on the page as
        // objects of their own. The group is filled before it is placed.
        group->InsertAnnotation(Drawn(ANNOTATION_PEN, set, 300, 200), -1);
        group->InsertAnnotation(Rectangle(set, 320, 230), -1);
        Place(page, groupObject);
    } else {
        ADD_FAILURE() << "no group";
    }

    // The position is given as left, top, right and bottom, so the table is 300 wide and 100 high.
    // The check for null stands here because Place would pass over it silently.
    CComPtr<IAnnotation4Base> table = CreateTableAnnotation(workingSet, 2, 3);
    EXPECT_TRUE(table);
    if (table)
        table->put_RawPosition(20, 300, 320, 400, true);
    Place(page, table);

    Place(page, CreateRulerAnnotation(workingSet, false));
    Place(page, CreateProtractorAnnotation(workingSet, false));
    Place(page, CreateCompassAnnotation(workingSet));
    Place(page, CreateGeodreieckAnnotation(workingSet, false));
    CComPtr<IAnnotation4Base> address = CreateUrlAnnotation(workingSet);
    EXPECT_TRUE(address);
    if (address) {
        // An address object without an address is not read back.
        EXPECT_EQ(S_OK,
            address->PutProperty(CStringProp(PROPERTYID(157), CAtlString(L"https://orvan.example/lesson"))));
        address->put_RawPosition(500, 300, 700, 340, true);
    }
    Place(page, address);

    // A picture takes a stroke's place; pictures are read from the private
    // temporary folder only.
    const QString picture
        = QDir(static_cast<QString>(COrvanDirectoryPath::GetTempFileDirectoryPath().GetDirectoryPathString()))
              .filePath(QStringLiteral("everyobject-picture.png"));
    // The picture is made on the spot, so no image file has to come with the tests. If saving
    // fails, the ASSERT leaves this function and the caller goes on with the next page.
    QImage pixels(6, 4, QImage::Format_RGB32);
    pixels.fill(Qt::darkCyan);
    ASSERT_TRUE(pixels.save(picture, "PNG"));
    // ReplaceImageFile needs the id of an object already on the page, so a stroke is placed first.
    // The file is deleted only after the call has returned.
    const ANNOTATION_ID placeholder = Place(page, Drawn(ANNOTATION_PEN, set, 500, 400));
    EXPECT_NE(0xFFFFFFFFu, page->ReplaceImageFile(placeholder, COrvanFilePath(CAtlString(picture))));
    QFile::remove(picture);
}

// A matching pair and an ordering pair, their pieces holding each other.
inline void FillPairsPage(CScrivletDocument& document, const boost::shared_ptr<IScrivPageController>& page)
{
    ITempFileManager* set = document.GetTempFileManager().get();
    CComPtr<IAnnotation4Base> matching[2];
    for (int i = 0; i < 2; ++i) {
        // The left piece "Hund" stands at x = 100 and the right piece "dog" at x = 400, at the
        // same height.
        CComPtr<IAnnotation4Base> content = Text(set, i == 0 ? L"Hund" : L"dog", 100 + 300 * float(i), 100);
        // Attach takes over the new object's pointer without adding a reference; an assignment
        // would add one that nothing releases.
        matching[i].Attach(static_cast<IAnnotation4Base*>(
            new CMatchingDecorator(content, i == 0 ? POSITION_LEFT : POSITION_RIGHT)));
    }
    // Both pieces must be on the page before they are paired, because pairing works with their
    // ids. The left one is passed first.
    const ANNOTATION_ID left = Place(page, matching[0]);
    const ANNOTATION_ID right = Place(page, matching[1]);
    EXPECT_EQ(S_OK, page->SetMatchingPair(left, right));

    CComPtr<IAnnotation4Base> item;
    item.Attach(static_cast<IAnnotation4Base*>(
        new COrderingDecorator(Text(set, L"zuerst", 400, 300), POSITION_RIGHT)));
    // The numbered slot is the left half of the ordering pair and the text its right half. The
    // text is placed inside the pairing call, which needs its id.
    const ANNOTATION_ID slot
        = Place(page, CQuestionUtilities::CreateLeftOrderingQuestionChoiceAnnotation(CAtlString(L"1"), 1));
    EXPECT_EQ(S_OK, page->SetOrderingPair(slot, Place(page, item)));
}

// The correct choice is counted from 1: ½ + ¼ is ¾, the second choice, hence correct='2'. The
// fractions also bring characters outside ASCII into the question.
inline void FillQuestionPage(const boost::shared_ptr<IScrivPageController>& page)
{
    EXPECT_EQ(S_OK,
        page->CreateQuestion(CAtlStringA("<question plaintext='Wie viel ist ½ + ¼?' format='choice' "
                                         "labelstyle='upper-alpha' correct='2'><choice plaintext='½'/>"
                                         "<choice plaintext='¾'/><choice plaintext='1'/></question>"),
            nullptr, false));
}

// Registration comes first, since the fillers create objects at once. A lesson without pages is
// left as it is.
inline void Fill(CScrivletDocument& document, bool pairs)
{
    RegisterMakers();
    CAtlArray<PAGE_ID> pages;
    document.GetPageListModel()->GetPageIDs(pages);
    // Looks up a controller when it is called, so it may be used only behind a check of the page
    // count; the index is not checked here.
    const auto controller
        = [&](size_t i) { return document.GetPageListController()->GetPageController(pages[i]); };
    if (pages.GetCount() > 0)
        FillDrawingPage(document, controller(0));
    if (pages.GetCount() > 1)
        FillQuestionPage(controller(1));
    // Needs both the flag and a third page: a lesson of two pages gets no pairs even when they are
    // asked for, and no failure is reported.
    if (pairs && pages.GetCount() > 2)
        FillPairsPage(document, controller(2));
}

} // namespace everyobject

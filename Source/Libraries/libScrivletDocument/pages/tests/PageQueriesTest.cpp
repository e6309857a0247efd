// Questions about a page as a whole: hit tests, the position lookup, links,
// snapping of question pieces, ink, emptiness, 3-D, Flash and video.

#include "CScrivPageModel.h"

#include "AnnotationFactory.h"
#include "CLongProp.h"
#include "CPositionProp.h"
#include "CScrivletDocument.h"
#include "CSnapRect.h"
#include "CSnapRectPtrProp.h"
#include "CStringProp.h"
#include "Color.h"
#include "IAnnotation4List.h"
#include "MakeTestLesson.h"
#include "TestBox.h"

#include <QString>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Takes edges, not a size: 50, 50, 150, 150 is a box 100 wide. Attach adopts the reference that
// new starts with, so the returned pointer is the sole owner.
CComPtr<IAnnotation4Base> QueriesBox(
    float left, float top, float right, float bottom, ANNOTATION_TYPE type = ANNOTATION_RASTERIMAGE)
{
    CComPtr<IAnnotation4Base> box;
    box.Attach(new TestBox(type));
    box->put_RawPosition(left, top, right, bottom, true);
    return box;
}

// Makes a real group with a member list, also for an empty set of members. Raw pointers are enough
// as arguments, since temporaries written between the braces live until the whole calling
// expression ends.
CComPtr<IAnnotation4Base> QueriesGroup(std::initializer_list<IAnnotation4Base*> members)
{
    CComPtr<IAnnotation4Base> group = CreateAnnotationObject(ANNOTATION_COLLECTION, nullptr);
    CComPtr<IAnnotation4List> list;
    group->QueryInterface(UUID_IAnnotation4List, reinterpret_cast<void**>(&list.p));
    for (IAnnotation4Base* member : members)
        list->InsertAnnotation2(member, -1);
    return group;
}

// Sets property 9 and reads it back, because an object that dropped the link would make the checks
// for "no link found" pass without testing anything. A failed ASSERT leaves only this helper, and
// the test goes on.
void QueriesLink(IAnnotation4Base* object, const wchar_t* link)
{
    ASSERT_EQ(S_OK, object->PutProperty(CStringProp(PROPERTYID(9), CAtlString(link))));
    CStringProp read(PROPERTYID(9));
    object->GetProperty(&read);
    ASSERT_TRUE(read.m_Value == CAtlString(link)) << "the object refused the link";
}

// A matching or ordering piece on one side, with its own snap target.
class QueriesPiece : public TestBox {
public:
    // The snap point lies one unit inside the target's upper left corner, so a target at 200, 200
    // snaps to 201, 201.
    QueriesPiece(ANNOTATION_TYPE type, E_POSITION side, RectF target)
        : TestBox(type)
        , m_side(side)
        , m_target("pieces", target, PointF(target.X + 1, target.Y + 1), side, 0)
    {
    }
    // Answers two ids itself, 99 with the side and 97 with the snap target, and leaves the others
    // to TestBox. The casts rely on the caller passing the property class that belongs to the id.
    // The snap target is given out as a pointer into this piece, so it is valid only while the
    // piece lives.
    HRESULT GetProperty(CAnnProp* property) override
    {
        if (property && int(property->m_ID) == 99) {
            static_cast<CPositionProp*>(property)->m_Value = m_side;
            return S_OK;
        }
        if (property && int(property->m_ID) == 97) {
            static_cast<CSnapRectPtrProp*>(property)->m_pSnapRect = &m_target;
            return S_OK;
        }
        return TestBox::GetProperty(property);
    }

private:
    E_POSITION m_side;
    CSnapRect m_target;
};

class PageQueriesTest : public ::testing::Test {
protected:
    PageQueriesTest()
        : document(mosaiq::test::MakeTestLesson())
        , model(new CScrivPageModel(document.get(), PAGE_ID(L"page4.svg"), CAtlString(L"Queries")))
    {
    }
    // Registers the object and adds its id at the end of the z-order, so whatever is placed last
    // lies uppermost. The id is returned for tests that skip an object or snap it.
    ANNOTATION_ID Place(IAnnotation4Base* object)
    {
        const ANNOTATION_ID id = model->AddToMasterList(object, false);
        EXPECT_EQ(S_OK, model->AddToForeground(id, 0xFFFFFFFFu));
        return id;
    }
    // An id of the z-order that names no object.
    void PlaceUnknownId()
    {
        // The whole z-order is read, extended by 4242 and written back, since AddToForeground is
        // meant for ids of registered objects. The unknown id ends up above everything placed so
        // far, and a walk from the top meets it first.
        CAtlArray<ANNOTATION_ID> ids;
        model->GetAnnotationIDArray(ids);
        ids.Add(ANNOTATION_ID(4242));
        model->ApplyAnnotationIDArray(ids);
    }

    // Declared before the model, which holds a raw pointer to it, so that the model is destroyed
    // first.
    boost::shared_ptr<CScrivletDocument> document;
    std::unique_ptr<CScrivPageModel> model;
};

TEST_F(PageQueriesTest, PointHitsTheUpperObject)
{
    // The boxes overlap from 50 to 100 in both directions, so the point 75, 75 lies in both.
    CComPtr<IAnnotation4Base> lower = QueriesBox(0, 0, 100, 100);
    CComPtr<IAnnotation4Base> upper = QueriesBox(50, 50, 150, 150);
    Place(lower);
    const ANNOTATION_ID upperId = Place(upper);
    PlaceUnknownId();

    // 77 is a mark that shows whether the call wrote the code at all. The value 1 is what a miss
    // reports, so a hit must give something else.
    HITTEST hit = 77;
    EXPECT_TRUE(model->GetForegroundAnnotationByPoint(PointF(75, 75), 1, ~0ull, &hit, nullptr) == upper);
    EXPECT_NE(1u, hit);

    // With the upper box on the skip list the same point must reach the one beneath it.
    CAtlArray<ANNOTATION_ID> skip;
    skip.Add(upperId);
    hit = 77;
    EXPECT_TRUE(model->GetForegroundAnnotationByPoint(PointF(75, 75), 1, ~0ull, &hit, &skip) == lower);
    EXPECT_NE(1u, hit);

    // A miss overwrites the caller's value with 1.
    hit = 77;
    EXPECT_FALSE(model->GetForegroundAnnotationByPoint(PointF(500, 500), 1, ~0ull, &hit, nullptr));
    EXPECT_EQ(1u, hit);
    // No caller's code is needed.
    EXPECT_FALSE(model->GetForegroundAnnotationByPoint(PointF(500, 500), 1, ~0ull, nullptr, nullptr));
}

TEST_F(PageQueriesTest, PointsOffEveryNumberHitNothing)
{
    Place(QueriesBox(0, 0, 100, 100, ANNOTATION_TEXT));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Each coordinate is spoiled once by a value that is not a number and once by an infinite one,
    // while the other stays inside the box. A test that looked at one coordinate only would report
    // a hit.
    for (PointF point : { PointF(nan, 50), PointF(50, nan), PointF(inf, 50), PointF(50, -inf) }) {
        HITTEST hit = 77;
        EXPECT_FALSE(model->GetForegroundAnnotationByPoint(point, 1, ~0ull, &hit, nullptr));
        EXPECT_EQ(1u, hit);
        hit = 77;
        // The typed search differs from the plain one on a miss: it leaves the caller's code
        // alone, so 77 survives.
        EXPECT_FALSE(model->GetForegroundAnnotationByPoint(point, 1, ~0ull, &hit, ANNOTATION_TEXT, nullptr));
        EXPECT_EQ(77u, hit);
    }
}

TEST_F(PageQueriesTest, TypedHitFindsATypeInsideAGroup)
{
    CComPtr<IAnnotation4Base> text = QueriesBox(10, 10, 90, 40, ANNOTATION_TEXT);
    CComPtr<IAnnotation4Base> picture = QueriesBox(10, 50, 90, 90);
    // The group is the only known object on the page, so a hit on the text has to come from
    // looking inside it.
    Place(QueriesGroup({ text, picture }));
    PlaceUnknownId();

    HITTEST hit = 77;
    // The member itself is returned, not its group, and the code stays at 77 because nothing is
    // written for a find inside a group.
    EXPECT_TRUE(
        model->GetForegroundAnnotationByPoint(PointF(20, 20), 1, ~0ull, &hit, ANNOTATION_TEXT, nullptr)
        == text);
    EXPECT_EQ(77u, hit);
    // This point lies in the picture, a member of the same group but of the wrong type.
    EXPECT_FALSE(
        model->GetForegroundAnnotationByPoint(PointF(20, 70), 1, ~0ull, &hit, ANNOTATION_TEXT, nullptr));

    // A top-level object of the type gives its code to the caller.
    CComPtr<IAnnotation4Base> note = QueriesBox(200, 200, 300, 300, ANNOTATION_TEXT);
    // Placed after the unknown id, so it is now the uppermost object.
    Place(note);
    EXPECT_TRUE(
        model->GetForegroundAnnotationByPoint(PointF(250, 250), 1, ~0ull, &hit, ANNOTATION_TEXT, nullptr)
        == note);
    EXPECT_NE(77u, hit);
    EXPECT_NE(1u, hit);
}

TEST_F(PageQueriesTest, PositionLookupNeedsTheExactCorner)
{
    CComPtr<IAnnotation4Base> lower = QueriesBox(20, 30, 60, 70, ANNOTATION_TEXT);
    CComPtr<IAnnotation4Base> upper = QueriesBox(20, 30, 80, 90, ANNOTATION_TEXT);
    // All three boxes share the corner 20, 30. The picture between the two texts has the wrong
    // type, and of the texts the upper one must win.
    Place(lower);
    Place(QueriesBox(20, 30, 60, 70));
    Place(upper);
    PlaceUnknownId();
    EXPECT_TRUE(model->GetForegroundAnnotationByPosition(PointF(20, 30), 0, ANNOTATION_TEXT) == upper);
    // Half a unit beside the corner is already a miss, although the point lies inside every one of
    // the boxes.
    EXPECT_FALSE(model->GetForegroundAnnotationByPosition(PointF(20.5f, 30), 0, ANNOTATION_TEXT));
    EXPECT_FALSE(model->GetForegroundAnnotationByPosition(PointF(20, 30), 0, ANNOTATION_PEN));
}

TEST_F(PageQueriesTest, PageLinks)
{
    CComPtr<IAnnotation4Base> box = QueriesBox(0, 0, 50, 50);
    Place(box);
    PlaceUnknownId();
    // Without any link on the page nothing matches.
    EXPECT_FALSE(model->IsPageLinkOnPage(PAGE_ID(L"page7.svg")));
    // A fragment after the page name is ignored, the name is compared with its case, and an empty
    // page name matches no link.
    struct Case {
        const wchar_t* link;
        const wchar_t* page;
        bool linked;
    } cases[] = {
        { L"page://page7.svg", L"page7.svg", true },
        { L"page://page7.svg#top", L"page7.svg", true },
        { L"page://page7.svg", L"page8.svg", false },
        { L"page://page7.svg", L"Page7.svg", false },
        { L"page://page7.svg", L"", false },
    };
    // Every pass puts its link on the same box in place of the last one, so no earlier link can
    // answer for a later case.
    for (const Case& c : cases) {
        QueriesLink(box, c.link);
        EXPECT_EQ(c.linked, model->IsPageLinkOnPage(PAGE_ID(c.page)))
            << QString::fromWCharArray(c.link).toStdString() << " "
            << QString::fromWCharArray(c.page).toStdString();
    }
}

TEST_F(PageQueriesTest, AttachmentLinksIgnoreCase)
{
    CComPtr<IAnnotation4Base> box = QueriesBox(0, 0, 50, 50);
    Place(box);
    QueriesLink(box, L"file://attachments/Report.PDF");
    CAtlArray<CAtlString> names;
    // The list at first holds only a name that no link refers to. One matching name added to it is
    // then enough, however its case is written.
    names.Add(CAtlString(L"notes.txt"));
    EXPECT_FALSE(model->IsAttachmentLinkOnPage(names));
    names.Add(CAtlString(L"report.pdf"));
    EXPECT_TRUE(model->IsAttachmentLinkOnPage(names));
    // A name beside the folder is no attachment.
    QueriesLink(box, L"file://attachments_Report.PDF");
    EXPECT_FALSE(model->IsAttachmentLinkOnPage(names));
    // The matching link is put back, so the page would answer yes again if the box stayed on it.
    QueriesLink(box, L"file://attachments/Report.PDF");

    // Children of groups are not examined.
    model->RemoveFromForeground(box);
    // The child carries the very link that matched at the top level, so only its place inside a
    // group explains the different answer.
    CComPtr<IAnnotation4Base> child = QueriesBox(0, 0, 50, 50);
    QueriesLink(child, L"file://attachments/Report.PDF");
    Place(QueriesGroup({ child }));
    EXPECT_FALSE(model->IsAttachmentLinkOnPage(names));
}

TEST_F(PageQueriesTest, LinkRedrawRectangles)
{
    // An object without a link gives an empty rectangle, and the page as a whole reports no link.
    CComPtr<IAnnotation4Base> plain = QueriesBox(300, 300, 350, 350);
    Place(plain);
    EXPECT_TRUE(model->GetLinkRedrawRect(plain, 1).IsRectEmpty());
    EXPECT_FALSE(model->HasAnnotationWithLinkOnPage(1));

    CComPtr<IAnnotation4Base> linked = QueriesBox(10, 10, 40, 40);
    CComPtr<IAnnotation4Base> other = QueriesBox(100, 100, 200, 200);
    // The group gets no link of its own at any point. The first checks run before its member is
    // linked and the later ones after.
    CComPtr<IAnnotation4Base> group = QueriesGroup({ linked, other });
    Place(group);
    EXPECT_TRUE(model->GetLinkRedrawRect(group, 1).IsRectEmpty());
    EXPECT_FALSE(model->HasAnnotationWithLinkOnPage(1));

    QueriesLink(linked, L"page://page2.svg");
    // A linked object answers with its own redraw rectangle.
    EXPECT_TRUE(model->GetLinkRedrawRect(linked, 1) == CRect(linked->get_RedrawRect(false, 1)));
    const CRect groupRect(group->get_RedrawRect(false, 1));
    // Rules out an empty rectangle, which would make the next comparison say nothing.
    EXPECT_FALSE(groupRect.IsRectEmpty());
    // A link on one member gives the rectangle of the whole group, not just the member's.
    EXPECT_TRUE(model->GetLinkRedrawRect(group, 1) == groupRect);
    EXPECT_TRUE(model->HasAnnotationWithLinkOnPage(1));
    // A null object is accepted and gives an empty rectangle.
    EXPECT_TRUE(model->GetLinkRedrawRect({}, 1).IsRectEmpty());
}

TEST_F(PageQueriesTest, PiecesSnapToTheirPartner)
{
    // The right piece itself is put at 400, 400, away from its target. A snap near 200 can
    // therefore only come from the target that the piece hands out, not from where it stands.
    const RectF target(200, 200, 50, 50);
    CComPtr<IAnnotation4Base> left;
    left.Attach(new QueriesPiece(ANNOTATION_MATCHING, POSITION_LEFT, RectF(0, 0, 10, 10)));
    left->put_RawPosition(210, 210, 230, 230, true);
    CComPtr<IAnnotation4Base> right;
    right.Attach(new QueriesPiece(ANNOTATION_MATCHING, POSITION_RIGHT, target));
    right->put_RawPosition(400, 400, 450, 450, true);
    const ANNOTATION_ID leftId = Place(left);
    const ANNOTATION_ID rightId = Place(right);

    // The point 215, 215 lies in the target, which reaches from 200 to 250, and the result is the
    // snap point 201, 201 of the piece on the other side. The partner's id is reported with it.
    PointF snapped;
    ANNOTATION_ID found = 7;
    EXPECT_TRUE(model->SnapObject(leftId, PointF(215, 215), "pieces", snapped, found));
    EXPECT_EQ(rightId, found);
    EXPECT_EQ(201, snapped.X);
    EXPECT_EQ(201, snapped.Y);

    // The name must match the target's name. On a miss the id is set to 0xFFFFFFFF, so the 7 put
    // there before must be gone.
    found = 7;
    EXPECT_FALSE(model->SnapObject(leftId, PointF(215, 215), "other", snapped, found));
    EXPECT_EQ(0xFFFFFFFFu, found);
    // A null name is a miss, not an error.
    EXPECT_FALSE(model->SnapObject(leftId, PointF(215, 215), nullptr, snapped, found));
    // A piece that is not a question part does not look for partners.
    CComPtr<IAnnotation4Base> box = QueriesBox(210, 210, 230, 230);
    EXPECT_FALSE(model->SnapObject(Place(box), PointF(215, 215), "pieces", snapped, found));
}

TEST_F(PageQueriesTest, SnapWalkStopsAtAnUnknownId)
{
    CComPtr<IAnnotation4Base> left;
    left.Attach(new QueriesPiece(ANNOTATION_ORDERING, POSITION_LEFT, RectF(0, 0, 10, 10)));
    left->put_RawPosition(210, 210, 230, 230, true);
    const ANNOTATION_ID leftId = Place(left);
    // The unknown id stands between the two pieces. The walk ends there and never reaches the
    // partner, whose target would otherwise take this point as in PiecesSnapToTheirPartner. A hit
    // test, in contrast, passes over such an id.
    PlaceUnknownId();
    CComPtr<IAnnotation4Base> right;
    right.Attach(new QueriesPiece(ANNOTATION_ORDERING, POSITION_RIGHT, RectF(200, 200, 50, 50)));
    Place(right);
    PointF snapped;
    ANNOTATION_ID found = 7;
    EXPECT_FALSE(model->SnapObject(leftId, PointF(215, 215), "pieces", snapped, found));
    EXPECT_EQ(0xFFFFFFFFu, found);
}

TEST_F(PageQueriesTest, InkObjects)
{
    // Type 40 counts as ink beside the three pen types, while text and shapes do not.
    struct Case {
        ANNOTATION_TYPE type;
        bool ink;
    } cases[] = {
        { ANNOTATION_PEN, true },
        { ANNOTATION_HILIGHTER, true },
        { ANNOTATION_FANCYPEN, true },
        { ANNOTATION_TYPE(40), true },
        { ANNOTATION_TEXT, false },
        { ANNOTATION_SHAPE, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.ink, model->IsItemInk(QueriesBox(0, 0, 10, 10, c.type))) << int(c.type);
    // Null is no ink.
    EXPECT_FALSE(model->IsItemInk({}));

    CComPtr<IAnnotation4Base> pen = QueriesBox(0, 0, 10, 10, ANNOTATION_PEN);
    // A group is ink only if all its members are. One text among them is enough to spoil it, and a
    // group with no members passes.
    EXPECT_FALSE(model->IsItemInk(QueriesGroup({ pen, QueriesBox(0, 0, 10, 10, ANNOTATION_TEXT) })));
    EXPECT_TRUE(model->IsItemInk(QueriesGroup({ pen, QueriesBox(0, 0, 10, 10, ANNOTATION_HILIGHTER) })));
    EXPECT_TRUE(model->IsItemInk(QueriesGroup({})));
    // A box that only claims to be a group has no member list.
    EXPECT_FALSE(model->IsItemInk(QueriesBox(0, 0, 10, 10, ANNOTATION_COLLECTION)));
}

TEST_F(PageQueriesTest, InkedSkipsLockedObjectsAndStopsAtUnknownIds)
{
    EXPECT_FALSE(model->IsInked());
    // A pen would count as ink, so only the value in property 5, the lock, can hide it.
    CComPtr<IAnnotation4Base> locked = QueriesBox(0, 0, 10, 10, ANNOTATION_PEN);
    locked->PutProperty(CLongProp(PROPERTYID(5), 1));
    Place(locked);
    EXPECT_FALSE(model->IsInked());
    // The walk goes on past the locked pen and finds the unlocked highlighter.
    Place(QueriesBox(0, 0, 10, 10, ANNOTATION_HILIGHTER));
    EXPECT_TRUE(model->IsInked());

    CScrivPageModel page(document.get(), PAGE_ID(L"page5.svg"), CAtlString(L"Gap"));
    CAtlArray<ANNOTATION_ID> ids;
    // Here the unknown id comes before the pen in the z-order. The walk ends at it, so the page is
    // not inked although it holds an unlocked pen.
    ids.Add(ANNOTATION_ID(4242));
    ids.Add(page.AddToMasterList(QueriesBox(0, 0, 10, 10, ANNOTATION_PEN), false));
    page.ApplyAnnotationIDArray(ids);
    EXPECT_FALSE(page.IsInked());
}

TEST_F(PageQueriesTest, EmptinessSwitches)
{
    // The three switches say what else counts as content: locked objects, the protected pattern
    // and the background, in this order. Below, each is turned on while the others are off or have
    // nothing to find.
    EXPECT_TRUE(model->IsEmpty(true, true, true));
    CComPtr<IAnnotation4Base> locked = QueriesBox(0, 0, 10, 10);
    locked->PutProperty(CLongProp(PROPERTYID(5), 1));
    Place(locked);
    // An id without an object is not content.
    PlaceUnknownId();
    EXPECT_TRUE(model->IsEmpty(false, true, true));
    EXPECT_FALSE(model->IsEmpty(true, false, false));

    // The locked object is still on the page, so the first switch stays off to let the pattern
    // alone decide.
    model->SetProtectedRepeatingPattern(QueriesBox(0, 0, 10, 10));
    EXPECT_FALSE(model->IsEmpty(false, true, false));
    EXPECT_TRUE(model->IsEmpty(false, false, false));

    // Only a transparent brush, or a solid one whose red, green and blue are all full, leaves the
    // page empty. A texture, gradient or hatch counts as content even when the solid colour beside
    // it is white.
    struct Case {
        int type;
        unsigned colour;
        bool empty;
    } cases[] = {
        { GXBrushConfigure::Solid, 0xFFFFFFFFu, true },
        // Alpha does not count.
        { GXBrushConfigure::Solid, 0x00FFFFFFu, true },
        { GXBrushConfigure::Solid, 0xFFADD8E6u, false },
        { GXBrushConfigure::Transparent, 0xFF000000u, true },
        { GXBrushConfigure::Texture, 0xFFFFFFFFu, false },
        { GXBrushConfigure::LinearGradient, 0xFFFFFFFFu, false },
        { GXBrushConfigure::Hatch, 0xFFFFFFFFu, false },
    };
    for (const Case& c : cases) {
        GXBrushConfigure brush;
        brush.m_BrushType = c.type;
        // The solid colour is set for every brush type, also where it should have no say, as with
        // the transparent brush holding black.
        brush.m_SolidBrush.m_Color = Color(c.colour);
        model->SetBackgroundBrush(brush);
        // Only the background switch is on, since the locked object and the pattern are still
        // there. The check after it turns that switch off too, and the same page must be empty for
        // every brush.
        EXPECT_EQ(c.empty, model->IsEmpty(false, false, true)) << c.type << " " << std::hex << c.colour;
        EXPECT_TRUE(model->IsEmpty(false, false, false));
    }
}

TEST_F(PageQueriesTest, ThreeDAndPlayers)
{
    EXPECT_FALSE(model->Has3DObject());
    EXPECT_FALSE(model->HasFlashOrVideo());
    // Put in first, so both searches have to get past it to see the objects placed later.
    PlaceUnknownId();
    Place(QueriesBox(0, 0, 10, 10));
    EXPECT_FALSE(model->Has3DObject());
    EXPECT_FALSE(model->HasFlashOrVideo());

    // A 3-D object inside a group does not count; a video inside one does.
    Place(QueriesGroup({ QueriesBox(0, 0, 10, 10, ANNOTATION_3D) }));
    EXPECT_FALSE(model->Has3DObject());
    Place(QueriesBox(0, 0, 10, 10, ANNOTATION_3D));
    EXPECT_TRUE(model->Has3DObject());

    // A new page without any foreground objects, so the video can only be found in the protected
    // pattern.
    CScrivPageModel page(document.get(), PAGE_ID(L"page6.svg"), CAtlString(L"Players"));
    page.SetProtectedRepeatingPattern(QueriesBox(0, 0, 10, 10, ANNOTATION_VIDEO));
    EXPECT_TRUE(page.HasFlashOrVideo());
    // No video was placed on this page before, so the answer below comes from the group's member.
    Place(QueriesGroup({ QueriesBox(0, 0, 10, 10, ANNOTATION_VIDEO) }));
    EXPECT_TRUE(model->HasFlashOrVideo());
}

} // namespace

// Flattening a group into the objects it holds, as the check for pictures
// worth reducing before a save sees a page.

#include "CAnnotationManipulator.h"
#include "CStringProp.h"
#include "CoAnnotationTable.h"
#include "IPageListModel.h"
#include "IScrivPageModel.h"
#include "MakeTestLesson.h"
#include "TestBox.h"
#include "TestCompound.h"

#include <QImage>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

CComPtr<IAnnotation4Base> LessonGroupMembersBox()
{
    CComPtr<IAnnotation4Base> box;
    // Attach takes over the reference the new object starts with. A plain assignment would add a
    // second one that nothing here releases.
    box.Attach(new TestBox(ANNOTATION_RASTERIMAGE));
    return box;
}

// A page object showing the picture file at a path (property 38).
class LessonGroupMembersPicture : public TestBox {
public:
    explicit LessonGroupMembersPicture(const QString& path)
        : TestBox(ANNOTATION_RASTERIMAGE)
        , m_path(path)
    {
    }
    // Only property 38 is answered here. Any other id, and a null property, goes on to TestBox.
    HRESULT GetProperty(CAnnProp* property) override
    {
        if (property && int(property->m_ID) == 38) {
            // The cast is unchecked, so whoever asks for id 38 has to pass a CStringProp.
            static_cast<CStringProp*>(property)->m_Value = CAtlString(m_path);
            return S_OK;
        }
        return TestBox::GetProperty(property);
    }

private:
    QString m_path;
};

CComPtr<IAnnotation4Base> LessonGroupMembersGroup(std::initializer_list<CComPtr<IAnnotation4Base>> members)
{
    // The raw pointer is kept because Add is called on the TestCompound, while the CComPtr beside
    // it owns the object and releases it if nobody else holds it.
    TestCompound* group = new TestCompound(ANNOTATION_COLLECTION);
    CComPtr<IAnnotation4Base> object;
    object.Attach(group);
    for (const CComPtr<IAnnotation4Base>& member : members)
        group->Add(member);
    return object;
}

// Puts the content in the cell at index 1. An empty pointer leaves the table as constructed, which
// is the empty table case below.
CComPtr<IAnnotation4Base> LessonGroupMembersTable(const CComPtr<IAnnotation4Base>& content)
{
    CComPtr<IAnnotation4Base> table;
    table.Attach(new CoAnnotationTable(nullptr, 1, 2));
    if (content) {
        const CComPtr<IAnnotation4Table> cells = CAnnotationManipulator::MakeTable(table);
        cells->SetCellContent(1, content);
        IAnnotation4Base* held = nullptr; // borrowed
        // Compares addresses, so the cell must hand back the very object it was given. The &&
        // keeps held from being compared when the lookup fails.
        EXPECT_TRUE(cells->GetCellContent(1, &held) && held == content.p);
    }
    return table;
}

} // namespace

// A picture worth reducing is found wherever it sits on a page: on its
// own, in a table cell, in a group inside a group.
TEST(LessonGroupMembersTest, CompressiblePicturesAreFoundInTablesAndNestedGroups)
{
    // Declared first so that the folder outlives the documents made below: the picture objects
    // carry only a path, and the file has to be there when they are examined.
    QTemporaryDir folder;
    const QString bmp = folder.filePath(QStringLiteral("fill.bmp"));
    // At one byte a pixel, 500 by 400 gives 200,000 bytes of pixel data in the BMP, although the
    // picture is a single colour.
    QImage image(500, 400, QImage::Format_Indexed8);
    image.setColorTable({ qRgb(0, 0, 0), qRgb(255, 255, 255) });
    image.fill(1);
    ASSERT_TRUE(image.save(bmp, "BMP"));
    // Makes a fresh object on each call, so no two cases share one.
    const auto picture = [&]() {
        CComPtr<IAnnotation4Base> object;
        object.Attach(new LessonGroupMembersPicture(bmp));
        return object;
    };
    const auto box = [] { return LessonGroupMembersBox(); };
    const struct {
        const char* name;
        std::function<CComPtr<IAnnotation4Base>()> make;
        bool found;
    } cases[] = {
        { "picture on the page", picture, true },
        { "picture in a table cell", [&] { return LessonGroupMembersTable(picture()); }, true },
        { "picture in a group in a group",
            [&] {
                // Each level starts with a plain box, so the search has to pass a first member
                // that is no picture and go down two levels to reach the one that is.
                return LessonGroupMembersGroup({ box(), LessonGroupMembersGroup({ box(), picture() }) });
            },
            true },
        { "empty table", [&] { return LessonGroupMembersTable(CComPtr<IAnnotation4Base>()); }, false },
        { "table of a plain object", [&] { return LessonGroupMembersTable(box()); }, false },
        { "groups without a picture",
            [&] {
                return LessonGroupMembersGroup({ box(), LessonGroupMembersGroup({ box() }) });
            },
            false },
        { "nothing on the page", nullptr, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new document for each case keeps a picture found in one from counting in the next.
        const boost::shared_ptr<CScrivletDocument> document = mosaiq::test::MakeNewTestLesson();
        const boost::shared_ptr<IScrivPageModel> page = document->GetPageListModel()->GetPageModel(0u);
        ASSERT_TRUE(page);
        // The last case has a null maker, which becomes an empty std::function and tests false
        // here, so its page gets no object.
        if (c.make) {
            const CComPtr<IAnnotation4Base> object = c.make();
            ASSERT_EQ(page->AddToForeground(page->AddToMasterList(object, false), 0xFFFFFFFFu), S_OK);
        }
        EXPECT_EQ(document->HasCompressibleImages(), c.found);
    }
}

TEST(LessonGroupMembersTest, NestedGroupsGiveTheirLeavesInOrder)
{
    const boost::shared_ptr<CScrivletDocument> document = mosaiq::test::MakeTestLesson();
    const CComPtr<IAnnotation4Base> a = LessonGroupMembersBox();
    const CComPtr<IAnnotation4Base> b = LessonGroupMembersBox();
    const CComPtr<IAnnotation4Base> c = LessonGroupMembersBox();
    TestCompound* inner = new TestCompound(ANNOTATION_COLLECTION);
    CComPtr<IAnnotation4Base> innerObject;
    innerObject.Attach(inner);
    inner->Add(b);
    inner->Add(c);
    TestCompound* outer = new TestCompound(ANNOTATION_COLLECTION);
    CComPtr<IAnnotation4Base> outerObject;
    outerObject.Attach(outer);
    outer->Add(a);
    outer->Add(CComPtr<IAnnotation4Base>()); // an empty member is skipped
    outer->Add(innerObject);

    CAtlArray<CComPtr<IAnnotation4Base>> objects;
    // This c is also a member of the inner group, so it ends up at index 0 and again at index 3:
    // objects already listed are not filtered out.
    objects.Add(c); // appended to, not replaced
    document->PopulateAnnotionListFromGroupAnnotation(outerObject, objects);
    // One seeded entry plus a, b and c make four. The inner group adds its members but no entry of
    // its own. The assert also guards the indexing below.
    ASSERT_EQ(objects.GetCount(), 4u);
    EXPECT_EQ(objects[1].p, a.p);
    EXPECT_EQ(objects[2].p, b.p);
    EXPECT_EQ(objects[3].p, c.p);

    // A plain object, and an empty pointer, give nothing.
    CComPtr<IAnnotation4Base> plain = LessonGroupMembersBox();
    CComPtr<IAnnotation4Base> none;
    CAtlArray<CComPtr<IAnnotation4Base>> nothing;
    // Both calls fill the same array, so the single check at the end covers them both.
    document->PopulateAnnotionListFromGroupAnnotation(plain, nothing);
    document->PopulateAnnotionListFromGroupAnnotation(none, nothing);
    EXPECT_TRUE(nothing.IsEmpty());
}

// Page objects on the working set of a real lesson: the properties that
// answer paths, custom-property files and picture fills. The page-object
// libraries test the same against stand-ins; these are the answers of the
// lesson's own working set.

#include "CStringProp.h"
#include "GXBrushConfigure.h"
#include "GXBrushHelper.h"
#include "GXImage.h"
#include "TestBox.h"
#include "TiXmlHelper.h"
#include "WorkingSetTestLesson.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QRandomGenerator>
#include <memory>
#include <string>
#include <tinyxml.h>

namespace {

// The using-declaration makes m_strId public here, because the tests build the expected name
// annotationmetadata/id.xml from it. The second one takes over the constructors, so a box is made
// with the same arguments as a TestBox.
class WorkingSetPageObjectsBox : public TestBox {
public:
    using TestBox::m_strId;
    using TestBox::TestBox;
};

// Gives the box back through Release, the way its interface ends a reference, where the default
// deleter of unique_ptr would delete it directly.
struct WorkingSetPageObjectsRelease {
    void operator()(IAnnotation4Base* box) const { box->Release(); }
};

// Each test gets a fresh lesson as a fixture member. The boxes are locals of the test body, so
// they are released before the lesson whose working set they point to is destroyed. Keep it that
// way, as MakeBox hands over a raw pointer that keeps nothing alive.
class WorkingSetPageObjectsTest : public testing::Test {
protected:
    using Box = std::unique_ptr<WorkingSetPageObjectsBox, WorkingSetPageObjectsRelease>;

    Box MakeBox() { return Box(new WorkingSetPageObjectsBox(ANNOTATION_RASTERIMAGE, lesson.set.get())); }

    // Reads a property by its number. The record starts as "untouched", so a getter that returns
    // S_OK without writing anything fails both the path comparisons and the IsEmpty check. The
    // value is copied out on failure too, so look at the result first.
    static HRESULT Get(IAnnotation4Base* box, int code, CAtlString& value)
    {
        CStringProp record { PROPERTYID(code), L"untouched" };
        const HRESULT result = box->GetProperty(&record);
        value = record.m_Value;
        return result;
    }

    WorkingSetTestLesson lesson;
};

TEST_F(WorkingSetPageObjectsTest, PathPropertiesAnswerWorkingSetFiles)
{
    Box box = MakeBox();
    // WriteBytes opens a file but makes no folders, so this one has to exist first.
    QDir().mkpath(lesson.InWork("attachments"));
    lesson.WriteBytes(lesson.InWork("attachments/a b.pdf"), "pdf");
    EXPECT_EQ(S_OK, box->PutProperty(CStringProp(PROPERTYID(9), L"File://Attachments/a b.pdf")));
    CAtlString value;
    EXPECT_EQ(S_OK, Get(box.get(), 10, value));
    EXPECT_EQ(lesson.InWork("attachments/a b.pdf"), QString(value));

    CAtlString sound;
    // The third argument receives the token of the copied file, and that token, not a path, is
    // what property 12 is given below. ASSERT stops the test here because the later checks mean
    // nothing without it.
    ASSERT_EQ(S_OK,
        lesson.set->CopyFileToWorkingSet(
            lesson.PathOf(lesson.WriteBytes(lesson.Source("bell.wav"), "RIFF")), L"bell", sound));
    EXPECT_EQ(S_OK, box->PutProperty(CStringProp(PROPERTYID(12), sound)));
    EXPECT_EQ(S_OK, Get(box.get(), 14, value));
    EXPECT_EQ(lesson.InWork("sounds/bell.wav"), QString(value));

    CAtlString metadata;
    ASSERT_EQ(S_OK,
        lesson.set->CopyFileToWorkingSet(
            lesson.PathOf(lesson.WriteBytes(lesson.Source("m.xml"), "<m/>")), L"m", metadata));
    EXPECT_EQ(S_OK, box->PutProperty(CStringProp(PROPERTYID(74), metadata)));
    EXPECT_EQ(S_OK, Get(box.get(), 75, value));
    EXPECT_EQ(lesson.InWork("annotationmetadata/m.xml"), QString(value));

    // An attachment link that leads out answers no file.
    EXPECT_EQ(S_OK, box->PutProperty(CStringProp(PROPERTYID(9), L"file://attachments/..\\..\\x")));
    // After C++ escaping the link has single backslashes, so the first step up from attachments
    // reaches the working folder and the second leaves it. The refusal shows only as an empty
    // value, as the call itself still answers S_OK.
    EXPECT_EQ(S_OK, Get(box.get(), 10, value));
    EXPECT_TRUE(value.IsEmpty()) << QString(value).toStdString();
}

// Follows one property file through its life: none at first, made by the first property, rewritten
// in place by the second, and written again under a new id. The last part checks that an id taken
// from a page cannot steer reading or writing out of the working set.
TEST_F(WorkingSetPageObjectsTest, CustomPropertyFileMadeRewrittenAndNeverOutside)
{
    Box box = MakeBox();
    const QString path = lesson.InWork("annotationmetadata/" + QString(box->m_strId) + ".xml");
    CAtlString value;
    // Without any custom property there is no file to name, and the answer is E_NOTIMPL rather
    // than an empty path.
    EXPECT_EQ(E_NOTIMPL, Get(box.get(), 73, value));

    EXPECT_EQ(S_OK, box->SetCustomProperty(L"Größe", L"rot"));
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(S_OK, box->SetCustomProperty(L"Größe", L"blau"));
    EXPECT_TRUE(lesson.ReadBytes(path).contains("blau"));
    // A name ending in "(1)" would mean that the second value had gone into a new copy instead of
    // the object's own file.
    EXPECT_FALSE(QFile::exists(lesson.InWork("annotationmetadata/" + QString(box->m_strId) + "(1).xml")));
    EXPECT_EQ(S_OK, Get(box.get(), 73, value));
    EXPECT_EQ(path, QString(value));

    // A new id writes a new file; the old one stays for undo.
    const CAtlString oldId = box->m_strId;
    // No property is set after this call, so finding "blau" under the new name shows that the
    // existing pairs are written out again for the new id.
    box->GenerateGUID();
    ASSERT_NE(oldId, box->m_strId);
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_TRUE(lesson.ReadBytes(lesson.InWork("annotationmetadata/" + QString(box->m_strId) + ".xml"))
                    .contains("blau"));

    // A second object with the same pairs keeps a file of its own.
    Box other = MakeBox();
    EXPECT_EQ(S_OK, other->SetCustomProperty(L"Größe", L"blau"));
    EXPECT_TRUE(QFile::exists(lesson.InWork("annotationmetadata/" + QString(other->m_strId) + ".xml")));

    // An id read from a page that leads out names no file.
    const QString victim = lesson.Work() + "/../victim.xml";
    // The id "../../victim" taken from annotationmetadata leads to this very file beside the
    // working folder. It holds a well-formed property, so a lookup that followed the id would find
    // "stolen" instead of failing.
    lesson.WriteBytes(victim, "<customProperties><property name=\"stolen\">x</property></customProperties>");
    boost::shared_ptr<TiXmlDocument> page(new TiXmlDocument);
    ASSERT_EQ(S_OK, TiXmlHelper::InitializeTiXmlDocumentFromText(page, "<testbox xml:id=\"../../victim\"/>"));
    Box loaded = MakeBox();
    ASSERT_EQ(S_OK, loaded->LoadFromXML(page->RootElement()));
    EXPECT_EQ(E_FAIL, loaded->GetCustomProperty(L"stolen", value));
    loaded->SetCustomProperty(L"colour", L"red");
    // The property set just before exists only in memory at best; the commit is where the refused
    // file name must show as E_FAIL.
    EXPECT_EQ(E_FAIL, loaded->CommitCustomProperties());
    // ReadBytes gives an empty array for a missing file, so this check fails if the file was
    // deleted as well as if it was overwritten.
    EXPECT_TRUE(lesson.ReadBytes(victim).contains("stolen"));
    // Must be removed by hand: it lies beside the working folder, and the lesson's destructor
    // deletes only the sources folder.
    QFile::remove(victim);
}

class WorkingSetPageObjectsFillTest : public WorkingSetPageObjectsTest {
protected:
    void SetUp() override { GXBrushHelper::AttachTempFileManager(lesson.set.get()); }
    void TearDown() override
    {
        // The helper was given a raw pointer to the lesson's set. TearDown runs before the
        // fixture's members are destroyed, so detaching here keeps the helper from holding a
        // dangling pointer.
        GXBrushHelper::AttachTempFileManager(nullptr);
        GXBrushHelper::EndSaveSVG();
    }
    // Wraps one picture fill in the smallest defs element and loads it. Both arguments go into the
    // XML unescaped, so pass no quotes, ampersands or angle brackets. The parsed page stays in
    // m_page until the next Load, since its elements belong to it.
    HRESULT Load(const std::string& href, const std::string& id)
    {
        m_page = std::make_unique<TiXmlDocument>();
        m_page->Parse(("<defs class=\"st_brush\"><pattern class=\"st_texture\" id=\"" + id
            + "\" st_tbmode=\"1\"><image xlink:href=\"" + href + "\"/></pattern></defs>")
                          .c_str());
        return GXBrushHelper::LoadFromXML(m_page->RootElement());
    }
    // A missing brush is recorded as a failure but does not stop the test; the caller then gets a
    // default-constructed configuration.
    GXBrushConfigure Query(const wchar_t* key)
    {
        GXBrushConfigure out;
        EXPECT_TRUE(GXBrushHelper::QueryBrush(CAtlString(key), out));
        return out;
    }
    std::unique_ptr<TiXmlDocument> m_page;
};

TEST_F(WorkingSetPageObjectsFillTest, PictureFillsReadOnlyWorkingSetPictures)
{
    // The size of 5 by 7 differs from the default 16 by 12, so the width check below shows that
    // this file was really decoded. The images folder is not made here; a new working set must
    // already have it.
    lesson.WriteBytes(lesson.InWork("images/a.png"), WorkingSetTestLesson::PngBytes(qRgb(0, 200, 0), 5, 7));
    ASSERT_EQ(S_OK, Load("images/a.png", "2"));
    const GXBrushConfigure loaded = Query(L"2");
    ASSERT_TRUE(loaded.m_TextureBrush.m_pImage);
    EXPECT_EQ(5u, loaded.m_TextureBrush.m_pImage->GetWidth());
    EXPECT_EQ(CAtlString(L"images/a.png"), loaded.m_TextureBrush.m_TempFileName);

    const QString outside
        = lesson.WriteBytes(lesson.Source("x.png"), WorkingSetTestLesson::PngBytes(qRgb(1, 1, 1)));
    // Puts a real picture where "../x.png" leads from the images folder, so that this refusal
    // cannot pass merely because the file is missing.
    QFile::copy(outside, lesson.Work() + "/x.png");
    for (const std::string& href :
        { outside.toStdString(), std::string("../x.png"), std::string("images/../../x.png") }) {
        // A refused picture does not fail the load. The brush is still registered, only with an
        // empty path and no image.
        ASSERT_EQ(S_OK, Load(href, "3"));
        const GXBrushConfigure style = Query(L"3");
        EXPECT_TRUE(style.m_TextureBrush.m_ImagePath.IsEmpty()) << href;
        EXPECT_FALSE(style.m_TextureBrush.m_pImage) << href;
    }
    // Rules out that one of the refused pictures was quietly copied into the working set.
    EXPECT_FALSE(QFile::exists(lesson.InWork("images/x.png")));

    // A picture chosen without a working set (in the private temporary
    // folder) is copied in and gets a token.
    const QString chosen = QString(COrvanDirectoryPath::GetTempFileDirectoryPath().GetDirectoryPathString())
        + "/chosen-" + QString::number(QRandomGenerator::global()->generate()) + ".png";
    // The random number in the name keeps test runs that share the temporary folder from
    // overwriting each other's picture.
    lesson.WriteBytes(chosen, WorkingSetTestLesson::PngBytes(qRgb(3, 3, 3), 3, 3));
    ASSERT_EQ(S_OK, Load(chosen.toStdString(), "4"));
    const GXBrushConfigure copied = Query(L"4");
    ASSERT_TRUE(copied.m_TextureBrush.m_pImage);
    EXPECT_EQ(3u, copied.m_TextureBrush.m_pImage->GetWidth());
    EXPECT_TRUE(QString(copied.m_TextureBrush.m_TempFileName).startsWith("images/chosen-"));
    EXPECT_TRUE(lesson.set->LookupToken(copied.m_TextureBrush.m_TempFileName));
    QFile::remove(chosen);
}

} // namespace

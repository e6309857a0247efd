// What a save writes: the files, folders and model folders the pages of a
// lesson still name, and nothing outside its working folder.

#include "AnnotationFactory.h"
#include "CAnnotationManipulator.h"
#include "CStringArrayProp.h"
#include "CStringProp.h"
#include "IAnnotation4List.h"
#include "IAnnotation4Table.h"
#include "IScrivPageModel.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "TestBox.h"
#include "WorkingSetTestLesson.h"
#include "pagelistmodel.h"
#include "xmlpage.h"

#include <QFileInfo>
#include <boost/make_shared.hpp>
#include <functional>
#include <map>
#include <vector>

namespace {

// A page object answering the accounting's properties as it is told.
class UsedFilesBox : public TestBox {
public:
    UsedFilesBox(ANNOTATION_TYPE type, ITempFileManager* workingSet)
        : TestBox(type, workingSet)
    {
    }
    // The texts are searched first, then the lists, and what neither holds goes to TestBox. The
    // casts are unchecked, so an id may be put in a map only if the accounting asks for it with
    // the matching property type. List values are appended to the array the caller brings along,
    // which is not cleared here.
    HRESULT GetProperty(CAnnProp* property) override
    {
        const auto text = texts.find(int(property->m_ID));
        if (text != texts.end()) {
            static_cast<CStringProp*>(property)->m_Value = text->second;
            return S_OK;
        }
        const auto list = lists.find(int(property->m_ID));
        if (list != lists.end()) {
            for (const CAtlString& value : list->second)
                static_cast<CStringArrayProp*>(property)->m_pArray->Add(value);
            return S_OK;
        }
        return TestBox::GetProperty(property);
    }
    std::map<int, CAtlString> texts;
    std::map<int, std::vector<CAtlString>> lists;
};

// Paths are kept relative to the working folder and in the order in which they were reported, so a
// comparison checks the order as well.
struct UsedFilesResult {
    QStringList files;
    QStringList folders;
    QStringList folders3D;
};

class CTempFileManagerUsedFilesTest : public testing::Test {
public:
    // Runs once before the first test of the suite, so the registration is not repeated for each
    // test.
    static void SetUpTestSuite() { RegisterTextTableQuestionAnnotations(); }

    // Attach takes over the new object without a further AddRef, which an assignment would make.
    // The box is tied to the set held by the lesson at the time of the call, so a case has to
    // build its boxes after its lesson is in place.
    CComPtr<IAnnotation4Base> Box(std::map<int, CAtlString> texts,
        std::map<int, std::vector<CAtlString>> lists = {}, ANNOTATION_TYPE type = ANNOTATION_RASTERIMAGE)
    {
        auto* box = new UsedFilesBox(type, lesson.set.get());
        box->texts = std::move(texts);
        box->lists = std::move(lists);
        CComPtr<IAnnotation4Base> object;
        object.Attach(box);
        return object;
    }
    // Adds a page to the document and puts the objects on it at positions 0, 1 and so on, so the
    // walk meets them in the order given. AddToMasterList supplies the id that AddToForeground
    // needs, and must therefore come first.
    boost::shared_ptr<IScrivPageModel> Page(
        std::vector<CComPtr<IAnnotation4Base>> objects, const CAtlString& script = {})
    {
        auto list = boost::dynamic_pointer_cast<CPageListModel>(lesson.document->GetPageListModel());
        EXPECT_TRUE(list);
        const PAGE_ID id = list->AddPage(0xFFFFFFFFu);
        boost::shared_ptr<IScrivPageModel> page = list->GetPageModel(id);
        EXPECT_TRUE(page);
        for (size_t i = 0; i < objects.size(); ++i)
            EXPECT_EQ(S_OK, page->AddToForeground(page->AddToMasterList(objects[i], true), unsigned(i)));
        page->SetPageScript(script);
        return page;
    }
    // The colour should differ between the pictures of one case: equal pictures are held once, and
    // the second name would come back as the token of the first.
    CAtlString Picture(const QString& name, QRgb colour)
    {
        CAtlString token;
        EXPECT_EQ(S_OK,
            lesson.set->CopyFileToWorkingSet(WorkingSetTestLesson::PathOf(lesson.WritePicture(name, colour)),
                CAtlString(QFileInfo(name).completeBaseName()), token));
        return token;
    }
    // A path outside the working folder is returned whole, so a file that should not have been
    // listed appears in a failure with its full path. An empty path stays empty and marks a token
    // that was not resolved.
    QString Relative(const CAtlString& path) const
    {
        const QString text(path);
        return text.startsWith(lesson.Work() + "/") ? text.mid(lesson.Work().size() + 1) : text;
    }
    // The walk without 3-D objects has no list for model folders, so folders3D stays empty for it.
    UsedFilesResult Used(bool with3D = true)
    {
        CAtlArray<COrvanFilePath> files;
        CAtlArray<COrvanDirectoryPath> folders;
        CAtlArray<COrvanDirectoryPath> folders3D;
        if (with3D)
            lesson.set->CalculateUsedFiles(lesson.document->GetPageListModel(), files, folders, folders3D);
        else
            lesson.set->CalculateNon3DUsedFiles(lesson.document->GetPageListModel(), files, folders);
        UsedFilesResult result;
        for (size_t i = 0; i < files.GetCount(); ++i)
            result.files << Relative(files[i].GetFilePathString());
        for (size_t i = 0; i < folders.GetCount(); ++i)
            result.folders << Relative(folders[i].GetDirectoryPathString());
        for (size_t i = 0; i < folders3D.GetCount(); ++i)
            result.folders3D << Relative(folders3D[i].GetDirectoryPathString());
        return result;
    }

    WorkingSetTestLesson lesson;
};

TEST_F(CTempFileManagerUsedFilesTest, EveryPropertyRule)
{
    using Fixture = CTempFileManagerUsedFilesTest;
    // The setup receives the fixture as an argument and runs later, inside the loop, when the
    // lesson of its case is in place.
    struct Case {
        const char* label;
        std::function<void(Fixture&)> setUp;
        QStringList files;
        QStringList folders;
        QStringList folders3D;
        bool with3D = true;
    };
    const auto flash = [](Fixture& f) {
        CAtlString token;
        EXPECT_EQ(S_OK,
            f.lesson.set->AddFlashFile(
                WorkingSetTestLesson::PathOf(f.lesson.WriteBytes(f.lesson.Source("clip.swf"), "FWS")), token,
                true));
        return token;
    };
    const std::vector<Case> cases = {
        { "one picture on three pages, a deleted one left out",
            [](Fixture& f) {
                const CAtlString a = f.Picture("a.png", qRgb(1, 0, 0));
                const CAtlString b = f.Picture("b.png", qRgb(2, 0, 0));
                f.Picture("deleted.png", qRgb(3, 0, 0));
                // The result follows first use on the pages, not the order of copying: b is met
                // before a. Later uses add nothing, and the third picture is left out because no
                // page names it.
                f.Page({ f.Box({ { 37, b } }), f.Box({ { 37, a } }) });
                f.Page({ f.Box({ { 37, a } }) });
                f.Page({ f.Box({ { 37, b } }) });
            },
            { "images/b.png", "images/a.png" }, {}, {} },
        { "a Flash movie on two pages brings its folder twice",
            [&](Fixture& f) {
                // Files are listed once, but the folder of a movie is added for each object that
                // names it, so two pages give two equal entries. Whoever uses the list has to cope
                // with repeats.
                const CAtlString movie = flash(f);
                f.Page({ f.Box({ { 37, movie } }) });
                f.Page({ f.Box({ { 37, movie } }) });
            },
            {}, { "flash/flash", "flash/flash" }, {} },
        { "3-D with registered resources, and without",
            [](Fixture& f) {
                QDir().mkpath(f.lesson.InWork("collada/house"));
                const QString model
                    = f.lesson.WriteBytes(f.lesson.InWork("collada/house/house.dae"), "<dae/>");
                CAtlString token(L"collada/house/house.dae");
                f.lesson.set->Add3DFileMap(WorkingSetTestLesson::PathOf(model), token);
                // The empty entry in the first list is passed over, and the registered token leads
                // to "collada/house". The second box yields "collada/barn" although no such folder
                // was made. The third names "house" again, which is not listed a second time,
                // unlike the folders of Flash movies.
                f.Page({ f.Box({ { 160, L"ignored" } }, { { 162, { L"", token } } }, ANNOTATION_3D),
                    f.Box({ { 160, L"barn" } }, { { 162, { L"collada/barn/missing.dae" } } }, ANNOTATION_3D),
                    f.Box({ { 160, L"house" } }, { { 162, {} } }, ANNOTATION_3D) });
            },
            {}, {}, { "collada/house", "collada/barn" } },
        { "an HTML widget brings every file below its folder",
            [](Fixture& f) {
                const QString site = f.lesson.Source("site");
                QDir().mkpath(site + "/css/deep");
                f.lesson.WriteBytes(site + "/index.html", "<html/>");
                f.lesson.WriteBytes(site + "/css/a.css", "a");
                f.lesson.WriteBytes(site + "/css/deep/b.css", "b");
                CAtlString token;
                EXPECT_EQ(
                    S_OK, f.lesson.set->AddHtmlFolder(COrvanDirectoryPath(CAtlString(site)), token, true));
                // The token names a folder, but its files are listed one by one, those in
                // subfolders included, and no folder is reported. The second token resolves to
                // nothing and leaves the empty entry at the end.
                f.Page({ f.Box({ { 169, token } }), f.Box({ { 169, L"html/none" } }) });
            },
            { "html/site/css/a.css", "html/site/css/deep/b.css", "html/site/index.html", "" }, {}, {} },
        { "sounds on a group and a table cell; empty and unresolved tokens",
            [](Fixture& f) {
                CAtlString sound;
                EXPECT_EQ(S_OK,
                    f.lesson.set->CopyFileToWorkingSet(
                        WorkingSetTestLesson::PathOf(f.lesson.WriteBytes(f.lesson.Source("ring.mp3"), "ID3")),
                        L"ring", sound));
                // Its bytes differ from those of the first sound, so the two cannot be taken for
                // one file.
                CAtlString cellSound;
                EXPECT_EQ(S_OK,
                    f.lesson.set->CopyFileToWorkingSet(WorkingSetTestLesson::PathOf(f.lesson.WriteBytes(
                                                           f.lesson.Source("cell.mp3"), "ID3 cell")),
                        L"cell", cellSound));
                CComPtr<IAnnotation4List> group = CreateCollectionObject(f.lesson.set.get());
                // An empty token and an unresolved one are treated differently: this child names
                // no sound and adds nothing, while "sounds/gone.mp3" below adds an empty entry.
                // Both sounds are found although neither belongs to a plain box: one is set on the
                // group itself, the other on an object inside a table cell.
                group->InsertAnnotation2(f.Box({ { 12, L"" } }), -1);
                CComPtr<IAnnotation4Base> groupObject;
                group->QueryInterface(UUID_IAnnotation4Base, reinterpret_cast<void**>(&groupObject.p));
                groupObject->PutProperty(CStringProp(PROPERTYID(12), sound));
                CComPtr<IAnnotation4Base> table = CreateTableAnnotation(f.lesson.set, 1, 1);
                EXPECT_TRUE(table);
                CComPtr<IAnnotation4Table> cells;
                table->QueryInterface(UUID_IAnnotation4Table, reinterpret_cast<void**>(&cells.p));
                EXPECT_TRUE(cells);
                // The check above does not stop the setup, so this test keeps a failed query from
                // ending in a null dereference.
                if (cells)
                    cells->SetCellContent(0, f.Box({ { 12, cellSound } }));
                f.Page({ groupObject, table, f.Box({ { 12, L"sounds/gone.mp3" } }) });
            },
            { "sounds/ring.mp3", "sounds/cell.mp3", "" }, {}, {} },
        { "script values, an unclosed quote ends the scan",
            [](Fixture& f) {
                const CAtlString a = f.Picture("a.png", qRgb(4, 0, 0));
                const CAtlString b = f.Picture("b.png", qRgb(5, 0, 0));
                // The script reads x value='images/a.png' y value='images/b.png'
                // value='images/c.png, with no closing quote at the end. The first two values are
                // listed, while the last one has no end and is dropped.
                f.Page({}, CAtlString(L"x value='") + a + L"' y value='" + b + L"' value='images/c.png");
            },
            { "images/a.png", "images/b.png" }, {}, {} },
        { "a picture background",
            [](Fixture& f) {
                const CAtlString a = f.Picture("wall.png", qRgb(6, 0, 0));
                boost::shared_ptr<IScrivPageModel> page = f.Page({});
                GXBrushConfigure brush;
                brush.m_BrushType = GXBrushConfigure::Texture;
                brush.m_TextureBrush.m_TempFileName = a;
                // The brush receives a plain pointer to the set, which the lesson goes on owning.
                // The page has no objects, so the picture can be found only through its
                // background.
                brush.m_TextureBrush.m_pTempFileManager = f.lesson.set.get();
                page->SetBackgroundBrush(brush);
            },
            { "images/wall.png" }, {}, {} },
        { "the walk without 3-D objects",
            [&](Fixture& f) {
                const CAtlString a = f.Picture("a.png", qRgb(7, 0, 0));
                const CAtlString movie = flash(f);
                QDir().mkpath(f.lesson.InWork("collada/house"));
                // The 3-D object is skipped as a whole, including its picture under 37, so
                // "images/a.png" is missing from the result. The raster object carries the same
                // properties as a model, but its type is not 3-D and it brings no folder.
                f.Page({ f.Box({ { 37, a } }, { { 162, {} } }, ANNOTATION_3D), f.Box({ { 37, movie } }),
                    f.Box({ { 160, L"house" } }, { { 162, {} } }, ANNOTATION_RASTERIMAGE) });
            },
            {}, { "flash/flash" }, {}, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        WorkingSetTestLesson fresh;
        // The case gets the document and set of a new lesson, and those of the case before are
        // destroyed with "fresh" at the end of the round. Both have to be swapped together, as the
        // pages refer to files of that set. The sources folder stays the fixture's, so source
        // files of earlier cases remain there.
        std::swap(lesson.document, fresh.document);
        std::swap(lesson.set, fresh.set);
        c.setUp(*this);
        const UsedFilesResult used = Used(c.with3D);
        EXPECT_EQ(c.files, used.files);
        EXPECT_EQ(c.folders, used.folders);
        EXPECT_EQ(c.folders3D, used.folders3D);
    }
}

TEST_F(CTempFileManagerUsedFilesTest, NamesFromPagesStayInsideTheWorkingFolder)
{
    // Files of the user beside and above the working folder.
    const QString above = QFileInfo(lesson.Work()).absolutePath();
    WorkingSetTestLesson::WriteBytes(above + "/x.xml", "<notes/>");
    const QString secret = lesson.WriteBytes(lesson.Source("secret.png"), "secret");
    WorkingSetTestLesson::WriteBytes(lesson.InWork("annotationmetadata/own.xml"), "<own/>");
    // Made beforehand so that the sound token below is refused for its dots and not because the
    // folder is missing.
    QDir().mkpath(lesson.InWork("attachments"));

    Page({ Box({ { 71, L"../../x" } }), Box({ { 71, L"own" } }),
             Box({ { 12, L"file://attachments/..\\..\\secret" } }), Box({ { 82, CAtlString(secret) } }),
             Box({ { 75, CAtlString(secret) } }),
             Box({}, { { 86, { CAtlString(secret) } } }, ANNOTATION_TABLE) },
        L"value='images/../../x'");
    // Of all the names just "own" is reported with a path. The absolute paths leave no trace, and
    // the sound and the script value share a single empty entry, since equal files are listed
    // once.
    const UsedFilesResult used = Used();
    // The unresolved sound and script tokens stay as empty entries.
    EXPECT_EQ(QStringList({ "annotationmetadata/own.xml", "" }), used.files);
    EXPECT_TRUE(used.folders.isEmpty());
    // This file lies above the working folder, so the test removes it itself.
    QFile::remove(above + "/x.xml");
}

} // namespace

// The 3-D object against the test engine and a folder-backed working set:
// loading models from outside and inside the working folder, the copy rule
// for the files a model names, the object token, properties and the cached
// snapshot.

#include "Annotation3DTestObjects.h"
#include "AnnotationFactory.h"
#include "CAnnotationManipulator.h"
#include "CFontInfoProp.h"
#include "CStringAProp.h"
#include "CStringArrayProp.h"
#include "CTextHelper.h"
#include "CXMLAnnotationHelper.h"
#include "RecordingGPURenderContext.h"
#include "RecordingObject3D.h"
#include "RecordingObject3DPool.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "TestWorkingSet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <clocale>
#include <gtest/gtest.h>
#include <string>

namespace {

using mosaiq::test::Annotation3DProbe;
using mosaiq::test::RecordingGPURenderContext;
using mosaiq::test::RecordingObject3D;
using mosaiq::test::RecordingObject3DPool;
using mosaiq::test::TestWorkingSet;

// The text passes straight through wide characters and not the local 8-bit code page, so non-ASCII
// folder names survive. The temporary std::wstring lives until the CAtlString is built from it.
CAtlString Wide(const QString& text)
{
    return CAtlString(text.toStdWString().c_str());
}

// The explicit length makes the conversion independent of a terminator.
QString Narrow(const CAtlString& text)
{
    return QString::fromWCharArray(text.GetString(), text.GetLength());
}

// QFile does not create missing folders, so the parent path is made first; "/model/F/X.png" works
// on an empty folder. An existing file is truncated, and a short write counts as failure. The file
// is closed on return, so the contents can be read back at once.
bool WriteFile(const QString& path, const QByteArray& contents)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

// A file that is missing and one that is empty both give an empty array. The tests write non-empty
// contents, so one comparison proves that a copy exists and is right.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each test gets a recording engine pool, a working set in a folder of its own, a source folder
// outside it with a model and a texture, and one object under test. Members are destroyed in
// reverse order, so the holder goes before the pool and the working set that the object uses.
class CoAnnotation3DTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The pool is attached through a free function and not to one object, so it stays attached
        // until TearDown takes it off.
        AttachObject3DFactoryToAnnotation3D(&pool);
        // A failed assertion here skips the test body, but TearDown still runs; it copes because
        // releasing an empty holder does nothing.
        ASSERT_TRUE(source.isValid());
        ASSERT_FALSE(working.Folder().IsEmptyPath());
        modelPath = source.path() + "/model/M.dae";
        texturePath = source.path() + "/model/F/X.png";
        ASSERT_TRUE(WriteFile(modelPath, "model"));
        ASSERT_TRUE(WriteFile(texturePath, "texture"));
        object = new Annotation3DProbe(&working);
        // Attach takes over the reference the object is born with and adds none. The cast picks
        // one of the object's two interfaces, and the raw pointer beside it owns nothing.
        holder.Attach(static_cast<IAnnotation4Base*>(object));
    }
    void TearDown() override
    {
        // The object goes while the pool is still attached, because its model came from that pool.
        // A test that has already released the holder passes through here unharmed.
        holder.Release();
        object = nullptr;
        AttachObject3DFactoryToAnnotation3D(nullptr);
    }
    QString Work() const { return Narrow(working.Folder().GetDirectoryPathString()); }
    // The path goes in as property 159. The model built for it is the one described by
    // pool.NextModel(), so a test fills that in before calling this.
    HRESULT Load(const QString& path)
    {
        return object->PutProperty(CStringProp(PROPERTYID(159), Wide(path)));
    }
    // An empty result means either that the read failed or that the token is empty; callers that
    // must tell these apart read the property themselves.
    CAtlString Token()
    {
        CStringProp token(PROPERTYID(160));
        return SUCCEEDED(object->GetProperty(&token)) ? token.m_Value : CAtlString();
    }

    RecordingObject3DPool pool;
    TestWorkingSet working;
    QTemporaryDir source;
    QString modelPath;
    QString texturePath;
    CComPtr<IAnnotation4Base> holder;
    // A borrowed pointer to what the holder owns, kept for calls the interface lacks. It must be
    // cleared whenever the holder is released.
    Annotation3DProbe* object = nullptr;
};

// The token is the one folder name between "collada/" and the next slash, and a file part must
// follow. "collada/T/F/x.png" gives T, while "collada/T" has no second slash and gives nothing.
// Dot names, an empty name and a name with a backslash are refused, since they would not name a
// plain folder below collada.
TEST(CoAnnotation3DToken, FromHref)
{
    const struct {
        const wchar_t* href;
        const wchar_t* token;
    } cases[] = {
        { L"collada/T/m.dae", L"T" },
        { L"collada/T", L"" },
        { L"collada/../m.dae", L"" },
        { L"collada/./m.dae", L"" },
        { L"collada//m.dae", L"" },
        { L"collada/T/F/x.png", L"T" },
        { L"collada/T\\U/m.dae", L"" },
        { L"", L"" },
    };
    // Comparing as std::wstring checks the characters and not the pointers.
    for (const auto& c : cases)
        EXPECT_EQ(std::wstring(c.token), CoAnnotation3D::QueryColladaObjectToken(c.href).GetString())
            << c.href;
}

// The model lies outside the working folder, so loading copies it with its texture to
// collada/<id>/ and makes the object's id its token. The checks follow the copy through token,
// href, files on disk, registration and the list of resource files.
TEST_F(CoAnnotation3DTest, OutsideModelIsCopiedUnderItsId)
{
    // The two lists run in parallel: entry i of folders says where, below the model's folder,
    // entry i of files belongs. Here M.dae goes beside itself ("") and X.png into F.
    pool.NextModel().folders = { L"", L"F" };
    pool.NextModel().files = { Wide(modelPath), Wide(texturePath) };
    ASSERT_EQ(S_OK, Load(modelPath));

    const CAtlString id = object->GetId();
    ASSERT_FALSE(id.IsEmpty());
    EXPECT_EQ(id, Token());
    EXPECT_EQ(L"collada/" + id + L"/M.dae", object->ModelHref());
    EXPECT_FALSE(object->ModelPending());
    const QString copies = Work() + "/collada/" + Narrow(id);
    EXPECT_EQ("model", ReadFile(copies + "/M.dae"));
    EXPECT_EQ("texture", ReadFile(copies + "/F/X.png"));
    // Just the copied model is registered; the texture is copied but not registered by itself.
    ASSERT_EQ(1u, pool.RegisteredPaths().size());
    EXPECT_EQ(Wide(copies + "/M.dae"), pool.RegisteredPaths()[0]);

    COrvanFilePathArray files;
    // The list gives the copies in the working folder, not the source files, in the engine's
    // order.
    object->Query3DResourceFiles(files);
    ASSERT_EQ(2u, files.GetCount());
    EXPECT_EQ(Wide(copies + "/M.dae"), files[0].GetFilePathString());
    EXPECT_EQ(Wide(copies + "/F/X.png"), files[1].GetFilePathString());

    // Property 156 is the file name without its folders.
    CStringProp name(PROPERTYID(156));
    ASSERT_EQ(S_OK, object->GetProperty(&name));
    EXPECT_EQ(std::wstring(L"M.dae"), name.m_Value.GetString());
}

// A model names its own folders and textures: none may carry files from
// elsewhere into the lesson or place them outside its folder.
TEST_F(CoAnnotation3DTest, CopyRuleSkipsWhatLeadsOut)
{
    QTemporaryDir elsewhere;
    const QString secret = elsewhere.path() + "/id_rsa";
    ASSERT_TRUE(WriteFile(secret, "secret"));
    const QString linked = source.path() + "/model/linked.png";
    // The link's own path lies inside the model's folder and its target does not. A rule that
    // compared path text alone would let this one through.
    ASSERT_TRUE(QFile::link(secret, linked));
    const struct {
        const wchar_t* folder;
        QString file;
        // An empty string means there is no particular path to look for. "<id>" is a marker filled
        // in per case, because the id is known only once the object exists.
        QString mustNotExist; // relative to the working folder's collada
    } cases[] = {
        { L"../x", texturePath, "x/X.png" },
        { L"/abs", texturePath, "" },
        { L"F/../../y", texturePath, "y/X.png" },
        { L"", secret, "<id>/id_rsa" },
        { L"F", secret, "<id>/F/id_rsa" },
        { L"", linked, "<id>/linked.png" },
        // Names that are no file: the model's folder itself, or above it.
        { L"", source.path() + "/model/sub/..", "" },
        { L"F", source.path() + "/model/.", "" },
        { L"F", source.path() + "/model/", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.folder).toStdString() + " " + c.file.toStdString());
        // A new working set for each case keeps the files of one case from hiding the result of
        // another. It is declared before the holder, so the object is released first.
        TestWorkingSet fresh;
        auto* model = new Annotation3DProbe(&fresh);
        CComPtr<IAnnotation4Base> modelHolder;
        modelHolder.Attach(static_cast<IAnnotation4Base*>(model));
        // The good model comes first and the entry under test second, so each case shows that a
        // refused entry leaves the accepted one alone.
        pool.NextModel().folders = { L"", c.folder };
        pool.NextModel().files = { Wide(modelPath), Wide(c.file) };
        // A refused side file is skipped; it does not fail the load.
        ASSERT_EQ(S_OK, model->PutProperty(CStringProp(PROPERTYID(159), Wide(modelPath))));
        const QString work = Narrow(fresh.Folder().GetDirectoryPathString());
        const QString id = Narrow(model->GetId());
        // The model itself still loads and is copied.
        EXPECT_EQ("model", ReadFile(work + "/collada/" + id + "/M.dae"));
        // One empty entry remains in each case. The refused entry adds no folder, be it "../x",
        // "F" or a second empty one.
        EXPECT_EQ(std::vector<CAtlString> { CAtlString() }, fresh.DeepLevelFolders());
        // Paths without the marker are looked up directly below collada, where a copy that climbed
        // out would land: from collada/<id>, "../x" leads to collada/x and "F/../../y" to
        // collada/y.
        if (!c.mustNotExist.isEmpty()) {
            QString path = c.mustNotExist;
            path.replace("<id>", id);
            EXPECT_FALSE(QFileInfo::exists(work + "/collada/" + path));
        }
        COrvanFilePathArray files;
        model->Query3DResourceFiles(files);
        // This check does not stop the test, so the loop below can still name a listed file that
        // lies outside the object's folder.
        EXPECT_EQ(1u, files.GetCount());
        const COrvanDirectoryPath home(Wide(work + "/collada/" + id));
        for (size_t i = 0; i < files.GetCount(); ++i)
            EXPECT_TRUE(home.ContainsRealPath(files[i]))
                << Narrow(files[i].GetFilePathString()).toStdString();
    }
    // Resolved against the source model's folder, "../x" would be this path, so nothing may have
    // been made there either.
    EXPECT_FALSE(QFileInfo::exists(source.path() + "/x"));
    EXPECT_FALSE(QFileInfo::exists("/abs"));
    // The outside file must not have been written over through the link or a copy.
    EXPECT_EQ("secret", ReadFile(secret));
}

// The engine may list other 3-D files before or after the model: the copy
// rule and the registered copy follow the model being loaded, never the
// first file listed.
TEST_F(CoAnnotation3DTest, CopyRuleAnchorsOnTheLoadedModel)
{
    // Both extra files lie one folder above the model. If the rule took its base from the first
    // file listed, other.dae would make this folder the base and id_rsa beside it would count as
    // belonging to the model.
    const QString other = source.path() + "/other.dae";
    const QString secret = source.path() + "/id_rsa";
    ASSERT_TRUE(WriteFile(other, "other"));
    ASSERT_TRUE(WriteFile(secret, "secret"));
    // The same three files with the loaded model second, then first; the outcome must not depend
    // on that place.
    const std::vector<CAtlString> orders[] = {
        { Wide(other), Wide(modelPath), Wide(secret) },
        { Wide(modelPath), Wide(other), Wide(secret) },
    };
    for (const std::vector<CAtlString>& order : orders) {
        SCOPED_TRACE(Narrow(order[0]).toStdString());
        TestWorkingSet fresh;
        // A pool for each order keeps its list of registered paths apart, so the count of one
        // below holds for both rounds. It is declared before the holder because the object's model
        // comes from it.
        RecordingObject3DPool engine;
        AttachObject3DFactoryToAnnotation3D(&engine);
        auto* model = new Annotation3DProbe(&fresh);
        CComPtr<IAnnotation4Base> modelHolder;
        modelHolder.Attach(static_cast<IAnnotation4Base*>(model));
        // Empty folders would place the three files side by side, which is why the checks look for
        // id_rsa and other.dae directly beside the copied M.dae.
        engine.NextModel().folders = { L"", L"", L"" };
        engine.NextModel().files = order;
        ASSERT_EQ(S_OK, model->PutProperty(CStringProp(PROPERTYID(159), Wide(modelPath))));

        const QString copies
            = Narrow(fresh.Folder().GetDirectoryPathString()) + "/collada/" + Narrow(model->GetId());
        EXPECT_EQ("model", ReadFile(copies + "/M.dae"));
        EXPECT_FALSE(QFileInfo::exists(copies + "/id_rsa"));
        EXPECT_FALSE(QFileInfo::exists(copies + "/other.dae"));
        EXPECT_EQ(L"collada/" + model->GetId() + L"/M.dae", model->ModelHref());
        ASSERT_EQ(1u, engine.RegisteredPaths().size());
        EXPECT_EQ(Wide(copies + "/M.dae"), engine.RegisteredPaths()[0]);
        // The object is released while its own pool still exists and is attached; then the
        // fixture's pool takes over again for the next round and for TearDown.
        modelHolder.Release();
        AttachObject3DFactoryToAnnotation3D(&pool);
    }
}

TEST_F(CoAnnotation3DTest, ModelInsideWorkingFolderRegistersWithoutCopying)
{
    // The file already lies below collada, so the token is its folder T and not the object's id.
    const QString inside = Work() + "/collada/T/m.dae";
    ASSERT_TRUE(WriteFile(inside, "inside"));
    ASSERT_TRUE(WriteFile(Work() + "/collada/T/tex/t.png", "t"));
    // The engine reports the model's own path as its resource path, which lies inside the working
    // folder.
    pool.NextModel().hasResourcePath = true;
    pool.NextModel().resourcePath = inside.toStdString();
    // The folder is given with a trailing slash here and without one in other tests; both forms
    // must lead to "collada/T/tex/t.png" with a single slash.
    pool.NextModel().folders = { L"", L"tex/" };
    pool.NextModel().files = { Wide(inside), Wide(Work() + "/collada/T/tex/t.png") };
    ASSERT_EQ(S_OK, Load(inside));
    EXPECT_EQ(CAtlString(L"T"), Token());
    EXPECT_EQ(CAtlString(L"collada/T/m.dae"), object->ModelHref());
    // No copy was made, so there is no copied model to register.
    EXPECT_TRUE(pool.RegisteredPaths().empty());
    COrvanFilePath path;
    // The texture is nevertheless known to the working set and is found by its token at the place
    // where it already lay.
    ASSERT_TRUE(working.Query3DResourceFileByToken(L"collada/T/tex/t.png", path));
    EXPECT_EQ(Wide(Work() + "/collada/T/tex/t.png"), path.GetFilePathString());
    // Copying a file onto itself could empty it, so the contents are checked as well.
    EXPECT_EQ("inside", ReadFile(inside));
}

TEST_F(CoAnnotation3DTest, ModelInsideWithoutPlainTokenKeepsNone)
{
    // The part after "collada/" is "..", which is not a folder name. The load still succeeds, but
    // the object stays without a token.
    const QString inside = Work() + "/collada/../m.dae";
    pool.NextModel().hasResourcePath = true;
    pool.NextModel().resourcePath = inside.toStdString();
    ASSERT_EQ(S_OK, Load(inside));
    EXPECT_TRUE(Token().IsEmpty());
}

TEST_F(CoAnnotation3DTest, TokenMustBeAPlainFolderName)
{
    // The token is read after each refusal to show that nothing was stored. The good value has to
    // come last, since from then on the token is no longer empty.
    for (const wchar_t* bad : { L"", L".", L"..", L"a/b", L"a\\b", L"/abs" }) {
        EXPECT_EQ(E_INVALIDARG, object->PutProperty(CStringProp(PROPERTYID(160), bad))) << bad;
        EXPECT_TRUE(Token().IsEmpty());
    }
    EXPECT_EQ(S_OK, object->PutProperty(CStringProp(PROPERTYID(160), L"T")));
    EXPECT_EQ(CAtlString(L"T"), Token());
}

TEST_F(CoAnnotation3DTest, UsedFilesWithoutResourcesAreTheLabelTokens)
{
    // With no files listed by the engine there is nothing to copy, and so no id is taken as token
    // either.
    ASSERT_EQ(S_OK, Load(modelPath)); // lists nothing
    ASSERT_TRUE(Token().IsEmpty());
    CAtlArray<CAtlString> used;
    // The property carries a pointer to the caller's array, and reading it fills that array.
    CStringArrayProp list(PROPERTYID(162), &used);
    EXPECT_EQ(E_FAIL, object->GetProperty(&list)); // no token yet
    ASSERT_EQ(S_OK, object->PutProperty(CStringProp(PROPERTYID(160), L"T")));

    // One label content names a file and the other an empty path. The empty one must not add an
    // entry, so one name is expected from two labels.
    CComPtr<IAnnotation4Base> withFile;
    withFile.Attach(new mosaiq::test::Annotation3DFileBox(L"images/a.png", 1));
    CComPtr<IAnnotation4Base> withoutFile;
    withoutFile.Attach(new mosaiq::test::Annotation3DFileBox(L"", 1));
    object->AddLabel(&withFile.p, PointF(100, 300));
    object->AddLabel(&withoutFile.p, PointF(100, 300));
    // The same request now succeeds: the token is set, and since the model lists no files, the
    // names come from the labels.
    ASSERT_EQ(S_OK, object->GetProperty(&list));
    ASSERT_EQ(1u, used.GetCount());
    EXPECT_EQ(CAtlString(L"images/a.png"), used[0]);

    // Property 161 gives full paths where 162 gives the names as the labels hold them:
    // "/files/images/a.png" against "images/a.png".
    CAtlArray<CAtlString> resources;
    CStringArrayProp labelFiles(PROPERTYID(161), &resources);
    ASSERT_EQ(S_OK, object->GetProperty(&labelFiles));
    ASSERT_EQ(1u, resources.GetCount());
    EXPECT_EQ(CAtlString(L"/files/images/a.png"), resources[0]);
    // Without an array to fill there is nowhere to put the result, and the read is refused.
    CStringArrayProp noArray(PROPERTYID(161));
    EXPECT_EQ(E_NOTIMPL, object->GetProperty(&noArray));
}

TEST_F(CoAnnotation3DTest, UsedFilesListTheModelTokens)
{
    // The third entry repeats an accepted texture but under a folder that leads out, so it is
    // refused for its folder alone and two names remain.
    pool.NextModel().folders = { L"", L"F/", L"../up" };
    pool.NextModel().files = { Wide(modelPath), Wide(texturePath), Wide(texturePath) };
    ASSERT_EQ(S_OK, Load(modelPath));
    const CAtlString id = object->GetId();
    CAtlArray<CAtlString> used;
    CStringArrayProp list(PROPERTYID(162), &used);
    ASSERT_EQ(S_OK, object->GetProperty(&list));
    ASSERT_EQ(2u, used.GetCount());
    EXPECT_EQ(L"collada/" + id + L"/M.dae", used[0]);
    // The slash at the end of "F/" is not doubled in the joined name.
    EXPECT_EQ(L"collada/" + id + L"/F/X.png", used[1]);

    // The list is asked from the engine again at each read, so a failure after a good load shows
    // up here and is not covered by an earlier answer.
    pool.Latest()->pathListFails = true;
    EXPECT_EQ(E_FAIL, object->GetProperty(&list));
    EXPECT_EQ(E_FAIL, object->Create3DResourceFolderSystem(false));
}

TEST_F(CoAnnotation3DTest, WithoutPoolEveryPutFailsAndChangesNothing)
{
    // The token is set while the pool is still attached, so that there is a known value to find
    // unchanged afterwards.
    ASSERT_EQ(S_OK, object->PutProperty(CStringProp(PROPERTYID(160), L"T")));
    AttachObject3DFactoryToAnnotation3D(nullptr);
    // Even puts that need no model, such as this number, are refused without a pool.
    EXPECT_EQ(E_FAIL, object->PutProperty(CLongProp(PROPERTYID(5), 4)));
    EXPECT_EQ(E_FAIL, object->PutProperty(CStringProp(PROPERTYID(160), L"U")));
    EXPECT_EQ(E_FAIL, Load(modelPath));
    EXPECT_EQ(E_FAIL, object->PutProperty(CStringAProp(PROPERTYID(167), "1,2,3,4,5,6,7,8,9")));
    // Reading does not need the pool. The value is still 0, not the 4 that was refused.
    CLongProp lock(PROPERTYID(5));
    ASSERT_EQ(S_OK, object->GetProperty(&lock));
    EXPECT_EQ(0, lock.m_Value);
    EXPECT_EQ(CAtlString(L"T"), Token());
    EXPECT_EQ(0, pool.ModelsMade());
}

TEST_F(CoAnnotation3DTest, EngineFailuresFailTheLoad)
{
    // Two places can fail: building the model, and asking the finished model for its files. Both
    // must reach the caller as E_FAIL.
    pool.FailNextCreate();
    EXPECT_EQ(E_FAIL, Load(modelPath));
    EXPECT_FALSE(object->GetObject3D());
    EXPECT_FALSE(object->ModelPending());

    pool.NextModel().pathListFails = true;
    EXPECT_EQ(E_FAIL, Load(modelPath));
    // After the failed load the list simply stays empty.
    COrvanFilePathArray files;
    object->Query3DResourceFiles(files);
    EXPECT_EQ(0u, files.GetCount());
}

TEST_F(CoAnnotation3DTest, NewObjectTransformationsAreNineZeros)
{
    // Six decimals for each number and commas with no spaces between them: the exact form in which
    // the object writes its lists.
    const char* zeros = "0.000000,0.000000,0.000000,0.000000,0.000000,0.000000,0.000000,0.000000,0.000000";
    CStringAProp begin(PROPERTYID(165));
    ASSERT_EQ(S_OK, object->GetProperty(&begin));
    EXPECT_STREQ(zeros, begin.m_Value.GetString());
    // A decimal comma must not change the list.
    const std::string old = std::setlocale(LC_ALL, nullptr);
    // setlocale returns null where this locale is not installed, and the check is then skipped.
    // With a decimal comma the nine zeros would come out as "0,000000,0,000000" and so on, which
    // reads as eighteen numbers. The locale belongs to the whole process, so the saved name is put
    // back.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8")) {
        CStringAProp end(PROPERTYID(166));
        ASSERT_EQ(S_OK, object->GetProperty(&end));
        EXPECT_STREQ(zeros, end.m_Value.GetString());
        std::setlocale(LC_ALL, old.c_str());
    }
}

TEST_F(CoAnnotation3DTest, TransformationPutBackNeedsNineNumbers)
{
    EXPECT_EQ(E_FAIL, object->PutProperty(CStringAProp(PROPERTYID(167), "1,2,3,4,5,6,7,8,9"))); // no model
    ASSERT_EQ(S_OK, Load(modelPath));
    RecordingObject3D* engine = pool.Latest();
    ASSERT_TRUE(engine);
    // The refused lists are, in order: eight numbers, a letter in place of a number, nothing at
    // all, nan, infinity, a number with a trailing letter, and 1e99, which is beyond the range of
    // a float.
    for (const char* bad : { "1,2,3,4,5,6,7,8", "1,2,x,4,5,6,7,8,9", "", "1,2,3,4,5,6,7,8,nan",
             "1,2,3,4,5,6,7,8,inf", "1,2,3,4,5,6,7,8,9x", "1e99,2,3,4,5,6,7,8,9" }) {
        EXPECT_EQ(E_FAIL, object->PutProperty(CStringAProp(PROPERTYID(167), bad))) << bad;
    }
    // The list is checked in full before the engine is touched, so a bad last number does not
    // leave the first eight applied.
    EXPECT_EQ(0, engine->Calls("SetTransformation"));
    EXPECT_EQ(0.0f, engine->Transformation()[0]);

    // The flag is cleared first so that finding it set below can be put down to the
    // transformation.
    object->SetBoundsDirty(false);
    // A space after a comma is accepted. The fractions 2.5 and 9.25 are exact in binary, so the
    // comparisons below need no tolerance.
    ASSERT_EQ(S_OK, object->PutProperty(CStringAProp(PROPERTYID(167), "1, 2.5,-3,4,5,6,7,8,9.25")));
    EXPECT_EQ(1, engine->Calls("SetTransformation"));
    EXPECT_EQ(1, engine->Calls("CommitTransformation(true)"));
    EXPECT_TRUE(object->BoundsDirty());
    EXPECT_EQ(2.5f, engine->Transformation()[1]);
    EXPECT_EQ(-3.0f, engine->Transformation()[2]);
    // Property 165 returns the values taken at this call, not the engine's live ones, so the call
    // has to come before the read.
    object->CacheBeginingMatrix();
    CStringAProp begin(PROPERTYID(165));
    ASSERT_EQ(S_OK, object->GetProperty(&begin));
    EXPECT_STREQ("1.000000,2.500000,-3.000000,4.000000,5.000000,6.000000,7.000000,8.000000,9.250000",
        begin.m_Value.GetString());
    CStringAProp end(PROPERTYID(166));
    ASSERT_EQ(S_OK, object->GetProperty(&end));
    // The end list is a separate store that has not been filled yet. It still starts with 0, where
    // the begin list starts with 1.
    EXPECT_EQ('0', end.m_Value.GetString()[0]);
}

TEST_F(CoAnnotation3DTest, FontIsTheSelectedTextLabelsOrTheDefault)
{
    // The text label made further down needs the text annotation type to be registered.
    RegisterTextTableQuestionAnnotations();
    CFontInfoProp font;
    // With no model and no label the default is answered, and its mask marks size, face and
    // character set as given.
    ASSERT_EQ(S_OK, object->GetProperty(&font));
    EXPECT_EQ(CAtlString(L"Times New Roman"), font.m_Value.m_Face);
    EXPECT_EQ(20.0f, font.m_Value.m_Size);
    EXPECT_EQ(FIM_SIZE | FIM_FACE | FIM_CHARSET, font.m_Value.m_Mask);

    ASSERT_EQ(S_OK, Load(modelPath));
    CAtlString words(L"Hello");
    // Face and size both differ from the default, so the answer for the selected label cannot be
    // mistaken for it.
    CFontInfo arial(L"Arial", 0, 31, false, false, false, 0);
    CComPtr<IAnnotation4Base> text
        = CTextHelper::CreateTextAnnotation(words, &arial, &working, 800, 400, true);
    ASSERT_TRUE(text);
    object->AddLabel(&text.p, PointF(300, 400));
    CComPtr<IAnnotation4Base> box;
    box.Attach(new mosaiq::test::Annotation3DFileBox(L"", 1));
    object->AddLabel(&box.p, PointF(300, 400));
    ASSERT_EQ(2, object->GetLabelCount());

    // Labels are numbered in the order they were added: 0 is the text, 1 the box.
    pool.Latest()->SelectLabel(0); // the text object's own answer
    CFontInfoProp selected;
    ASSERT_EQ(S_OK, object->GetProperty(&selected));
    EXPECT_EQ(CAtlString(L"Arial"), selected.m_Value.m_Face);
    EXPECT_EQ(31.0f, selected.m_Value.m_Size);

    pool.Latest()->SelectLabel(1); // not text: the default
    CFontInfoProp other;
    ASSERT_EQ(S_OK, object->GetProperty(&other));
    EXPECT_EQ(FIM_SIZE | FIM_FACE | FIM_CHARSET, other.m_Value.m_Mask);
}

TEST_F(CoAnnotation3DTest, CachedImageIsHandedToTheWorkingSet)
{
    // While there is no cached image, its name, path and width are refused and not answered with
    // empty values.
    CStringProp token(PROPERTYID(37));
    EXPECT_EQ(E_NOTIMPL, object->GetProperty(&token));
    CStringProp path(PROPERTYID(38));
    EXPECT_EQ(E_NOTIMPL, object->GetProperty(&path));
    CLongProp width(PROPERTYID(79));
    EXPECT_EQ(E_NOTIMPL, object->GetProperty(&width));

    ASSERT_EQ(S_OK, Load(modelPath));
    // This platform has no GPU render context.
    EXPECT_EQ(E_FAIL, object->CacheAndSaveCached3DImage());
    // With no image captured this call has nothing to hand over, and the image properties must
    // stay refused.
    object->HandleCachedImageIntoWorkingFolder();
    EXPECT_EQ(E_NOTIMPL, object->GetProperty(&token));

    RecordingGPURenderContext context;
    object->renderContext = &context;
    // An id and token with dots show how the image is named: the dots are dropped before the
    // extension is added, so "annotation.a.b" becomes "annotationab.png".
    object->SetId(L"annotation.a.b");
    ASSERT_EQ(S_OK, object->PutProperty(CStringProp(PROPERTYID(160), L"annotation.a.b")));
    ASSERT_EQ(S_OK, object->CacheAndSaveCached3DImage());
    // The flag marks a captured image that has not been handed to the working set yet.
    EXPECT_TRUE(object->CachedImageNew());
    object->HandleCachedImageIntoWorkingFolder();
    // The file itself is placed in the staging area, while property 38 below gives its path in the
    // working folder.
    const QString staged
        = Narrow(working.GetStagingAreaPath().GetDirectoryPathString()) + "/annotationab.png";
    EXPECT_TRUE(QFileInfo::exists(staged));

    ASSERT_EQ(S_OK, object->GetProperty(&token));
    EXPECT_EQ(CAtlString(L"annotationab.png"), token.m_Value);
    ASSERT_EQ(S_OK, object->GetProperty(&path));
    EXPECT_EQ(Wide(Work() + "/annotationab.png"), path.m_Value.GetString());
    // The width and height are those of the image captured by the test context, 40 by 30.
    ASSERT_EQ(S_OK, object->GetProperty(&width));
    EXPECT_EQ(40, width.m_Value);
    CLongProp height(PROPERTYID(80));
    ASSERT_EQ(S_OK, object->GetProperty(&height));
    EXPECT_EQ(30, height.m_Value);

    // Unchanged bounds need no new capture.
    object->SetBoundsDirty(false);
    EXPECT_EQ(S_OK, object->CacheAndSaveCached3DImage());
    EXPECT_EQ(1, context.Calls("CaptureObject3DImage"));
    // Dirty bounds force a second capture. Its failure must be reported and not hidden behind the
    // older image.
    object->SetBoundsDirty(true);
    context.captureFails = true;
    EXPECT_EQ(E_FAIL, object->CacheAndSaveCached3DImage());
}

TEST_F(CoAnnotation3DTest, TwoInterfacesOneObject)
{
    // Raw pointers are used so that the addresses can be compared as they are and each reference
    // is counted by hand.
    void* base = nullptr;
    void* model = nullptr;
    void* unknown = nullptr;
    // Each successful query adds a reference: one from the fixture and three from here make four.
    ASSERT_EQ(S_OK, object->QueryInterface(UUID_IAnnotation4Base, &base));
    ASSERT_EQ(S_OK, object->QueryInterface(UUID_IAnnotation3D, &model));
    ASSERT_EQ(S_OK, object->QueryInterface(IID_IUnknown, &unknown));
    // The object derives from two interfaces, so each has an address of its own. IUnknown must
    // give the same address however it is asked for, and here that is the IAnnotation4Base one.
    EXPECT_NE(base, model);
    EXPECT_EQ(base, unknown);
    EXPECT_EQ(static_cast<IAnnotation3D*>(object), model);
    // The pointer starts out non-null, so finding null afterwards proves that the refused query
    // cleared it.
    void* other = &base;
    const _GUID unknownId = { 0x1, 0x2, 0x3, { 0, 0, 0, 0, 0, 0, 0, 4 } };
    EXPECT_EQ(E_NOINTERFACE, object->QueryInterface(unknownId, &other));
    EXPECT_EQ(nullptr, other);
    static_cast<IAnnotation3D*>(model)->Release();
    static_cast<IAnnotation4Base*>(unknown)->Release();
    // Two references left: the fixture's and the one from base.
    EXPECT_EQ(1u, static_cast<IAnnotation4Base*>(base)->Release());

    EXPECT_EQ(ANNOTATION_3D, object->GetAnnotationType());
    EXPECT_FALSE(object->AllowRotate());
    // Setting a rotation reports success but has no effect; the angle stays 0.
    EXPECT_EQ(S_OK, object->put_Rotation(45, nullptr));
    EXPECT_EQ(0.0f, object->get_Rotation());
}

TEST_F(CoAnnotation3DTest, FactoryMakesType39)
{
    // The type has to be registered before the factory can make it.
    RegisterAnnotation3D();
    CComPtr<IAnnotation4Base> made = CreateAnnotationObject(ANNOTATION_3D, &working);
    ASSERT_TRUE(made);
    EXPECT_EQ(ANNOTATION_3D, made->GetAnnotationType());
    CComPtr<IAnnotation3D> face;
    // The query adds the reference itself, and writing into the smart pointer's raw member hands
    // that reference over without a second one.
    EXPECT_EQ(S_OK, made->QueryInterface(UUID_IAnnotation3D, reinterpret_cast<void**>(&face.p)));
}

// Packing a lesson copies the model's files under target/collada/<token>:
// what loading refused is not listed or copied either.
TEST_F(CoAnnotation3DTest, PackingCopiesTheModelsFilesOnly)
{
    QTemporaryDir elsewhere;
    const QString secret = elsewhere.path() + "/id_rsa";
    ASSERT_TRUE(WriteFile(secret, "secret"));
    // The first two entries are good. The third is refused because its file lies elsewhere, the
    // fourth because its folder leads out although its file is good.
    pool.NextModel().folders = { L"", L"F", L"", L"../up" };
    pool.NextModel().files = { Wide(modelPath), Wide(texturePath), Wide(secret), Wide(texturePath) };
    ASSERT_EQ(S_OK, Load(modelPath));
    std::vector<CAtlString> folders;
    std::vector<CAtlString> files;
    // The object's own list is already filtered, so packing works from two entries, not from the
    // four the engine named.
    ASSERT_TRUE(object->GetPathList(folders, files));
    EXPECT_EQ((std::vector<CAtlString> { L"", L"F" }), folders);

    QTemporaryDir target;
    // Dependencies are sorted by kind into separate arrays; the model's two files must arrive in
    // the 3-D one.
    COrvanFilePathArray images, sounds, flash, video, attachments, threeD, widgets, metadata;
    EXPECT_EQ(S_OK,
        CAnnotationManipulator::GetDependenciesForAnnotation(object, COrvanDirectoryPath(Wide(target.path())),
            images, sounds, flash, video, attachments, threeD, widgets, metadata));
    ASSERT_EQ(2u, threeD.GetCount());
    const QString id = Narrow(object->GetId());
    EXPECT_EQ("model", ReadFile(target.path() + "/collada/" + id + "/M.dae"));
    EXPECT_EQ("texture", ReadFile(target.path() + "/collada/" + id + "/F/X.png"));
    EXPECT_FALSE(QFileInfo::exists(target.path() + "/collada/" + id + "/id_rsa"));
    // This is where "../up" would lead from collada/<id>.
    EXPECT_FALSE(QFileInfo::exists(target.path() + "/collada/up"));
}

// A copy gets a folder of its own, the source's copied whole, and its model
// from the file there, turned as the source is: the two share no file, so
// the copy outlives the source's folder; a copy of the copy gets a third.
// Where the folder cannot be copied the copy stays on the source's.
TEST_F(CoAnnotation3DTest, ACopyTakesAFolderOfItsOwn)
{
    RegisterAnnotation3D();
    pool.NextModel().folders = { L"", L"F" };
    pool.NextModel().files = { Wide(modelPath), Wide(texturePath) };
    ASSERT_EQ(S_OK, Load(modelPath));
    // A quarter turn about the z axis. The matrix is not symmetric, so a copy with its rows and
    // columns swapped would show.
    const char* const turn = "0,1,0,-1,0,0,0,0,1";
    ASSERT_EQ(S_OK, object->PutProperty(CStringAProp(PROPERTYID(167), CAtlStringA(turn))));
    const CAtlString token = Token();
    // The copies are known only by their interface, so the token is read as a property; a null
    // pointer gives an empty token.
    const auto tokenOf = [](IAnnotation4Base* model) {
        CStringProp read(PROPERTYID(160));
        return model && SUCCEEDED(model->GetProperty(&read)) ? read.m_Value : CAtlString();
    };
    // Property 166 returns the matrix last stored, so it is refreshed from the engine before it is
    // read.
    const auto turnOf = [](IAnnotation4Base* model) {
        auto* real = dynamic_cast<CoAnnotation3D*>(model);
        if (!real)
            return CAtlStringA();
        real->CacheEndMatrix();
        CStringAProp read(PROPERTYID(166));
        model->GetProperty(&read);
        return read.m_Value;
    };

    CComPtr<IAnnotation4Base> copy = CAnnotationManipulator::CloneAnnotation(object, &working);
    ASSERT_TRUE(copy);
    const CAtlString copyToken = tokenOf(copy);
    ASSERT_FALSE(copyToken.IsEmpty());
    EXPECT_NE(token, copyToken);
    CStringProp copyId(PROPERTYID(71));
    copy->GetProperty(&copyId);
    EXPECT_NE(object->GetId(), copyId.m_Value);
    EXPECT_EQ(turnOf(object), turnOf(copy));
    const QString mine = Work() + "/collada/" + Narrow(copyToken);
    // The last model built must come from the file in the copy's own folder. Sharing the source's
    // file would look right until that folder went.
    ASSERT_FALSE(pool.CreatedFrom().empty());
    EXPECT_EQ(Wide(mine + "/M.dae"), pool.CreatedFrom().back());
    CStringProp name(PROPERTYID(156));
    ASSERT_EQ(S_OK, copy->GetProperty(&name));
    EXPECT_EQ(std::wstring(L"M.dae"), name.m_Value.GetString());
    // Its element names its own folder only.
    CAtlStringA text;
    ASSERT_EQ(S_OK, CXMLAnnotationHelper::GenerateXMLStringFromAnnotation(copy, text, XSAVE_DEFAULT));
    // The page's ids carry the token without dots and its href carries it with them, so the
    // source's token is searched for in the dotless form and the copy's href in the full one.
    CAtlString dotless = token;
    dotless.Replace(L".", L"");
    EXPECT_EQ(-1, text.Find(CAtlStringA(dotless))) << text.GetString();
    EXPECT_NE(-1, text.Find(CAtlStringA(L"collada/" + copyToken + L"/M.dae"))) << text.GetString();

    // With the source's folder deleted, whatever can still be read must be the copy's own.
    QDir(Work() + "/collada/" + Narrow(token)).removeRecursively();
    EXPECT_EQ("model", ReadFile(mine + "/M.dae"));
    EXPECT_EQ("texture", ReadFile(mine + "/F/X.png"));

    // The source's folder is already gone, so this copy can have taken its files from the first
    // copy alone.
    CComPtr<IAnnotation4Base> third = CAnnotationManipulator::CloneAnnotation(copy, &working);
    const CAtlString thirdToken = tokenOf(third);
    EXPECT_FALSE(thirdToken.IsEmpty());
    EXPECT_NE(copyToken, thirdToken);
    EXPECT_NE(token, thirdToken);
    EXPECT_EQ("texture", ReadFile(Work() + "/collada/" + Narrow(thirdToken) + "/F/X.png"));

    // The source's folder gone: nothing to copy, nothing left behind.
    const QStringList before = QDir(Work() + "/collada").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // The folder list was taken just before this removal, so it still contains the copy's folder.
    QDir(Work() + "/collada/" + Narrow(copyToken)).removeRecursively();
    CComPtr<IAnnotation4Base> stranded = CAnnotationManipulator::CloneAnnotation(copy, &working);
    ASSERT_TRUE(stranded);
    EXPECT_EQ(copyToken, tokenOf(stranded));
    QStringList after = QDir(Work() + "/collada").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // One folder was removed on purpose. Adding its name back must give the earlier list again; a
    // leftover from the failed copy would show as an extra name. Both lists are sorted because the
    // order of entries does not matter.
    after.append(Narrow(copyToken));
    after.sort();
    QStringList expected = before;
    expected.sort();
    EXPECT_EQ(expected, after);
}

TEST_F(CoAnnotation3DTest, ReleasingTheObjectDeletesTheModel)
{
    ASSERT_EQ(S_OK, Load(modelPath));
    // Replacing a model deletes the old one at once, so two have been made and one deleted while
    // the object lives.
    ASSERT_EQ(S_OK, Load(modelPath)); // the first model goes
    EXPECT_EQ(2, pool.ModelsMade());
    EXPECT_EQ(1, pool.ModelsDeleted());
    // This drops the last reference, and the remaining model goes with the object. The raw pointer
    // is cleared because it now points at nothing.
    holder.Release();
    object = nullptr;
    EXPECT_EQ(2, pool.ModelsDeleted());
}

} // namespace

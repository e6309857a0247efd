// The Flash object: identity, the player check, hooking, forwarding,
// commands, properties, the content's state and resource files, drop
// folders and the factory without a plug-in.

#include "CoAnnotationFlash.h"
#include "FlashObjectTestObjects.h"

#include "AnnotationFactory.h"
#include "CAnnotationManipulator.h"
#include "CBoolProp.h"
#include "CFakeFlashContainer.h"
#include "CStringProp.h"
#include "CreateFlashCtrl.h"
#include "FreshProcess.h"
#include "GXBitmap.h"
#include "GXGraphicsContext.h"
#include "IAnnotation4Base.h"
#include "IFlashInterface.h"
#include "IRedrawAdvise.h"
#include "IThumbnailRedrawAdvisor.h"
#include "RecordingResource.h"
#include "RegisterFlashAnnotations.h"
#include "TestWorkingSet.h"
#include "libEnhancedFlash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using mosaiq::test::TestWorkingSet;

// Lays out a movie folder on disk: lesson/quiz.swf at 200 x 100 with a resources folder beside it.
// Tests that need to see container calls swap in a recording container; the others run with the
// placeholder or with no container at all.
class CoAnnotationFlashObject : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnhancedFlash::Initialize(); }
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        movieFolder = root.filePath(QStringLiteral("lesson"));
        moviePath = movieFolder + QStringLiteral("/quiz.swf");
        ASSERT_TRUE(FlashObjectTestWrite(moviePath, FlashObjectTestMovie(200, 100)));
        resources = movieFolder + QStringLiteral("/resources");
        // The folder is derived from the movie's path by the object itself, so it has to sit right
        // beside quiz.swf.
        ASSERT_TRUE(QDir().mkpath(resources));
        // No plug-in anywhere: the factory gives the placeholder container.
        NSPluginHostCtrlImpl::SetCandidatePaths({ root.filePath(QStringLiteral("none/libflashplayer.so")) });
        // This switch is static and goes off with the first message, so a test that ran earlier
        // would otherwise silence the next one.
        CoAnnotationFlash::m_bShowFlashUpgradeMsg = true;
    }
    // Gives the object its movie path and its token name but creates no container;
    // CreateFlashPlugin, HookUpControls or UseRecordingContainer come later.
    std::unique_ptr<TestFlashObject> MakeObject()
    {
        auto object = std::make_unique<TestFlashObject>(&workingSet);
        object->SetMovie(COrvanFilePath(FlashObjectTestText(moviePath)), CAtlString(L"quiz.swf"));
        return object;
    }
    void Touch(const QString& name)
    {
        // The content of the file plays no part; cleaning goes by names.
        ASSERT_TRUE(FlashObjectTestWrite(resources + QLatin1Char('/') + name, "x"));
    }
    QStringList ResourceFiles() const
    {
        // QDir::System is needed to list links whose target is missing, which would otherwise look
        // deleted. The sort makes the result comparable with a list written in code point order.
        QStringList names = QDir(resources).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot);
        names.sort();
        return names;
    }

    // Has to be built before the scope, which takes it in its initializer.
    boost::shared_ptr<RecordingResource> provider = boost::make_shared<RecordingResource>();
    FlashObjectTestScope scope { provider };
    TestWorkingSet workingSet;
    QTemporaryDir root;
    QString movieFolder;
    QString moviePath;
    QString resources;
};

// Ids come from one counter that flash and video objects share, and they follow the order of
// creation. Other tests in this program use up numbers, so the first two can be observed only in a
// process of its own.
TEST(CoAnnotationFlashIds, FirstObjectsOfAProgramTakeZeroAndOne)
{
    MOSAIQ_EXPECT_IN_FRESH_PROCESS({
        RegisterFlashAnnotations();
        TestWorkingSet workingSet;
        CComPtr<IAnnotation4Base> flash = CreateAnnotationObject(ANNOTATION_FLASH, &workingSet);
        CComPtr<IAnnotation4Base> video = CreateAnnotationObject(ANNOTATION_VIDEO, &workingSet);
        ASSERT_TRUE(flash && video);
        EXPECT_EQ(ANNOTATION_FLASH, flash->GetAnnotationType());
        EXPECT_EQ(ANNOTATION_VIDEO, video->GetAnnotationType());
        IFlashAnnotation* first = nullptr;
        IFlashAnnotation* second = nullptr;
        ASSERT_EQ(S_OK, flash->QueryInterface(UUID_IFlashAnnotation, reinterpret_cast<void**>(&first)));
        ASSERT_EQ(S_OK, video->QueryInterface(UUID_IFlashAnnotation, reinterpret_cast<void**>(&second)));
        EXPECT_EQ(0, first->GetEnhancedFlashID());
        EXPECT_EQ(1, second->GetEnhancedFlashID());
        first->Release();
        second->Release();
    });
}

// The state of an object before anything is hooked. The properties start from true, so a getter
// that returned S_OK without writing would be noticed.
TEST_F(CoAnnotationFlashObject, ConstructionDefaults)
{
    auto object = MakeObject();
    for (int code : { 24, 153, 154 }) {
        CBoolProp value(PROPERTYID(code), true);
        EXPECT_EQ(S_OK, object->GetProperty(&value)) << code;
        EXPECT_FALSE(value.m_Value) << code;
    }
    EXPECT_FALSE(object->IsQuietPlayerCheck());
    EXPECT_TRUE(object->GetPointFilterChain());
    EXPECT_TRUE(object->CanInteractiveEdit());
    EXPECT_EQ(nullptr, object->GetFlashContainer());
    EXPECT_FALSE(object->IsDirty());
    // The drop folder is the object's own.
    const std::wstring drop = object->GetDropFolder().GetDirectoryPathString().GetString();
    // The object's id is part of the drop folder's name, which keeps two objects in one program
    // apart.
    EXPECT_NE(std::wstring::npos, drop.find(L"/FlashTemp/")) << drop;
    EXPECT_NE(std::wstring::npos, drop.find(L"-" + std::to_wstring(object->GetEnhancedFlashID()))) << drop;
}

// Both objects fail, but the static switch lets just the first one speak. The code 0 in the
// message is the version the placeholder container reports.
TEST_F(CoAnnotationFlashObject, MissingPlayerShowsOneMessageForTwoObjects)
{
    auto first = MakeObject();
    auto second = MakeObject();
    EXPECT_EQ(E_FAIL, first->CreateFlashPlugin());
    EXPECT_EQ(E_FAIL, second->CreateFlashPlugin());
    EXPECT_EQ(std::vector<int> { 0 }, provider->playerMessages());
    // The placeholder stays, reporting no player.
    ASSERT_NE(nullptr, dynamic_cast<CFakeFlashContainer*>(first->GetFlashContainer()));
    EXPECT_EQ(0, first->GetFlashContainer()->InstalledFlashVersion());
}

TEST_F(CoAnnotationFlashObject, QuietWorkingSetShowsNothingAndSucceeds)
{
    // The flag is copied while the object is constructed. It is switched off again right after,
    // and the object stays quiet all the same.
    workingSet.m_bQuietFlashCheck = true;
    auto object = MakeObject();
    workingSet.m_bQuietFlashCheck = false;
    EXPECT_TRUE(object->IsQuietPlayerCheck());
    // Quiet mode turns the missing player from a failure into a success, and it leaves the shared
    // switch on, so a later object that is not quiet can still show its message.
    EXPECT_EQ(S_OK, object->CreateFlashPlugin());
    EXPECT_TRUE(provider->playerMessages().empty());
    EXPECT_TRUE(CoAnnotationFlash::m_bShowFlashUpgradeMsg);
}

TEST_F(CoAnnotationFlashObject, UpgradeMessageCodes)
{
    // An old player cannot be installed here, so the code is given directly.
    auto object = MakeObject();
    // The first call shows its message with code 9 and turns the switch off, so the second call,
    // with code 0, adds nothing to the list.
    object->DisplayUpgradeFlashMsg(9);
    object->DisplayUpgradeFlashMsg(0);
    EXPECT_EQ(std::vector<int> { 9 }, provider->playerMessages());
    EXPECT_FALSE(CoAnnotationFlash::m_bShowFlashUpgradeMsg);

    // Without a provider the switch goes off all the same.
    CoAnnotationFlash::m_bShowFlashUpgradeMsg = true;
    // Takes away the global provider that would show the message.
    pAnnotationResource_G.reset();
    object->DisplayUpgradeFlashMsg(0);
    EXPECT_FALSE(CoAnnotationFlash::m_bShowFlashUpgradeMsg);
}

// The object remembers that it is selected and drops a repeated OnSelected. OnUnselected clears
// that memory, so the next selection is sent again and the count goes from 1 to 2.
TEST_F(CoAnnotationFlashObject, SelectedIsSentOncePerSelection)
{
    auto object = MakeObject();
    RecordingFlashContainer* container = object->UseRecordingContainer();
    object->OnSelected();
    object->OnSelected();
    EXPECT_EQ(1, container->Count("OnSelected"));
    object->OnUnselected();
    object->OnSelected();
    EXPECT_EQ(2, container->Count("OnSelected"));
    EXPECT_EQ(1, container->Count("OnUnselected"));
}

// Walks one object through hook, second hook, unhook and a fresh hook, clearing the record between
// steps so that the lists show single steps.
TEST_F(CoAnnotationFlashObject, HookingTwiceAddsNoListenersButResumes)
{
    auto object = MakeObject();
    RecordingFlashContainer* container = object->UseRecordingContainer();
    object->HookUpControls(nullptr);
    EXPECT_TRUE(object->IsHookedUp());
    EXPECT_EQ(COrvanFilePath(FlashObjectTestText(moviePath)).GetFilePathString(),
        container->hookedMovie.GetFilePathString());
    // No redraw callback yet: no resume.
    EXPECT_EQ((std::vector<std::string> { "Hookup", "addFlashListeners" }), container->calls);

    struct : IRedrawAdvise {
        void RequestRedraw(unsigned int) override { }
        void RequestRedraw(tagRECT) override { }
    } advise;
    object->RegisterAppRequest(&advise);
    container->calls.clear();
    // The object is hooked already, so neither Hookup nor the listeners are repeated. With a
    // redraw callback registered, the call resumes playing instead.
    object->HookUpControls(nullptr);
    EXPECT_EQ((std::vector<std::string> { "Resume" }), container->calls);

    container->calls.clear();
    object->UnhookControls();
    EXPECT_FALSE(object->IsHookedUp());
    // Pausing comes first, while the control is still attached, and the listeners are removed
    // last.
    EXPECT_EQ((std::vector<std::string> { "Pause", "Unhook", "removeFlashListeners" }), container->calls);
    // The advise object is declared after the flash object and is destroyed before it, so the
    // object has to forget it. The hook that follows shows this by coming without a Resume.
    object->GoingOutOfScope();
    container->calls.clear();
    object->HookUpControls(nullptr);
    EXPECT_EQ((std::vector<std::string> { "Hookup", "addFlashListeners" }), container->calls);
}

TEST_F(CoAnnotationFlashObject, FailedHookupStaysUnhookedAndIsRetried)
{
    auto object = MakeObject();
    RecordingFlashContainer* container = object->UseRecordingContainer();
    // Makes the recording container refuse the hook. Listeners must not be added then, or the
    // retry would add them twice.
    container->hookAnswer = false;
    object->HookUpControls(nullptr);
    EXPECT_FALSE(object->IsHookedUp());
    EXPECT_EQ((std::vector<std::string> { "Hookup" }), container->calls);
    container->hookAnswer = true;
    object->HookUpControls(nullptr);
    EXPECT_TRUE(object->IsHookedUp());
    // Two attempts were made, and just the successful one added listeners.
    EXPECT_EQ(2, container->Count("Hookup"));
    EXPECT_EQ(1, container->Count("addFlashListeners"));
}

TEST_F(CoAnnotationFlashObject, UnreadableMovieIsNotHooked)
{
    auto object = MakeObject();
    // The path is well formed but no file is there, so hooking has nothing to open.
    object->SetMovie(COrvanFilePath(FlashObjectTestText(movieFolder + QStringLiteral("/missing.swf"))));
    EXPECT_EQ(E_FAIL, object->CreateFlashPlugin());
    object->HookUpControls(nullptr);
    EXPECT_FALSE(object->IsHookedUp());
    // A file that is no movie: 0 x 0.
    ASSERT_TRUE(FlashObjectTestWrite(moviePath, "not a movie"));
    object->SetMovie(COrvanFilePath(FlashObjectTestText(moviePath)));
    object->HookUpControls(nullptr);
    EXPECT_FALSE(object->IsHookedUp());
}

// Runs small forwarding methods against the calls they should leave in the container. The lambdas
// capture nothing, so they convert to the plain function pointers in the table.
TEST_F(CoAnnotationFlashObject, ForwardingTable)
{
    struct Row {
        const char* name;
        void (*call)(CoAnnotationFlash&);
        std::vector<std::string> expected;
    };
    const std::vector<Row> rows {
        { "PauseFlashControls", [](CoAnnotationFlash& o) { o.PauseFlashControls(); }, { "Pause" } },
        { "UpdateFlashBitmap", [](CoAnnotationFlash& o) { o.UpdateFlashBitmap(); }, { "Pause", "Resume" } },
        { "HideBitmap", [](CoAnnotationFlash& o) { o.HideBitmap(); }, { "HideBitmap" } },
        { "DisplayBitmap", [](CoAnnotationFlash& o) { o.DisplayBitmap(2.0f, true); }, { "DisplayBitmap 1" } },
        { "OnVisibleDocumentChanged",
            [](CoAnnotationFlash& o) { o.OnVisibleDocumentChanged(CRect(0, 0, 5, 5)); },
            { "OnVisibleDocumentChanged" } },
        { "OnEnter", [](CoAnnotationFlash& o) { o.OnEnter(); }, { "OnEnter" } },
        { "OnLeave", [](CoAnnotationFlash& o) { o.OnLeave(); }, { "OnLeave" } },
        { "DoSaveData", [](CoAnnotationFlash& o) { o.DoSaveData(); }, { "OnWriteState" } },
    };
    for (const Row& row : rows) {
        // A fresh object for the row keeps hooked, selected or paused state from leaking into the
        // next one.
        auto object = MakeObject();
        // Without a container nothing happens and nothing breaks.
        row.call(*object);
        RecordingFlashContainer* container = object->UseRecordingContainer();
        row.call(*object);
        EXPECT_EQ(row.expected, container->calls) << row.name;
    }
}

// The index in the table is the command code. Code 0 takes two steps, a message to the content and
// then the menu; the position in that message, 0x12c012c, is 0x12c, or 300, in both halves. The
// last two rows are codes without an action.
TEST_F(CoAnnotationFlashObject, CommandsTable)
{
    const std::vector<std::vector<std::string>> expected { { "Message 0x204 2 0x12c012c", "ShowFlashMenu" },
        { "Pause" }, { "Play" }, { "Rewind" }, { "StepForward" }, { "StepBack" }, { "Loop" }, { "Resume" },
        { "SetActive 1" }, { "SetActive 0" }, {}, {} };
    auto object = MakeObject();
    RecordingFlashContainer* container = object->UseRecordingContainer();
    for (int code = 0; code < int(expected.size()); ++code) {
        container->calls.clear();
        // The last row stands for -1, so a value below the range is tried as well as code 10 just
        // past the codes that act.
        object->IssueFlashCommand(static_cast<eFlashCmd>(code == 11 ? -1 : code));
        EXPECT_EQ(expected[code], container->calls) << code;
    }
}

TEST_F(CoAnnotationFlashObject, PropertiesTable)
{
    auto object = MakeObject();
    RecordingFlashContainer* container = object->UseRecordingContainer();
    // Playing is set in the container and not in the object, so reading true from property 43
    // further down shows that the question is passed on.
    container->playing = true;
    const std::wstring folder = FlashObjectTestText(movieFolder).GetString();

    CBoolProp dirty(PROPERTYID(47), true);
    EXPECT_EQ(S_OK, object->PutProperty(dirty));
    EXPECT_TRUE(object->IsDirty());
    CBoolProp readDirty(PROPERTYID(47), false);
    EXPECT_EQ(S_OK, object->GetProperty(&readDirty));
    EXPECT_TRUE(readDirty.m_Value);
    object->SetDirtyToFalse();
    // With marking off, putting the dirty property still answers S_OK but leaves the flag alone.
    object->SetDirtyMarking(false);
    EXPECT_EQ(S_OK, object->PutProperty(dirty));
    EXPECT_FALSE(object->IsDirty()); // marking is off
    EXPECT_EQ(S_OK, object->PutProperty(CStringProp(PROPERTYID(40), CAtlString(L"ignored"))));
    // Accepted without effect: property 15 still reads true near the end of this test.
    EXPECT_EQ(S_OK, object->PutProperty(CBoolProp(PROPERTYID(15), false)));

    struct TextRow {
        int code;
        const char* about;
        const char* help;
        HRESULT result;
        std::wstring value;
    };
    // Properties 41 and 42 are built from the locations set for the row, joined to the movie's
    // folder. With an empty location the getter succeeds but leaves the caller's text, so
    // "(unset)" survives. The row with an umlaut checks that narrow text is read as UTF-8.
    const std::vector<TextRow> texts {
        { 37, "", "", S_OK, L"quiz.swf" },
        { 39, "", "", S_OK, folder + L"/quiz.swf" },
        { 41, "", "", S_OK, L"(unset)" },
        { 41, "about/über.html", "", S_OK, folder + L"/about/über.html" },
        { 42, "", "", S_OK, L"(unset)" },
        { 42, "", "help.html", S_OK, folder + L"/help.html" },
    };
    for (const TextRow& row : texts) {
        object->SetLocations(row.about, row.help);
        CStringProp value(PROPERTYID(row.code), CAtlString(L"(unset)"));
        EXPECT_EQ(row.result, object->GetProperty(&value)) << row.code;
        EXPECT_EQ(row.value, value.m_Value.GetString()) << row.code;
    }
    // The starting values are the opposite of the expected ones for all three, so a getter that
    // did not write would fail.
    CBoolProp playing(PROPERTYID(43), false);
    CBoolProp looping(PROPERTYID(44), true);
    CBoolProp fifteen(PROPERTYID(15), false);
    EXPECT_EQ(S_OK, object->GetProperty(&playing));
    EXPECT_EQ(S_OK, object->GetProperty(&looping));
    EXPECT_EQ(S_OK, object->GetProperty(&fifteen));
    EXPECT_TRUE(playing.m_Value);
    EXPECT_FALSE(looping.m_Value);
    EXPECT_TRUE(fifteen.m_Value);

    // Without a token name property 37 becomes an error, and the caller's value must stay as it
    // was.
    object->SetMovie(COrvanFilePath(FlashObjectTestText(moviePath)), CAtlString());
    CStringProp token(PROPERTYID(37), CAtlString(L"kept"));
    EXPECT_EQ(E_INVALIDARG, object->GetProperty(&token));
    EXPECT_EQ(L"kept", std::wstring(token.m_Value.GetString()));
}

TEST_F(CoAnnotationFlashObject, Interfaces)
{
    auto object = MakeObject();
    // The unique_ptr deletes the object, not the count. This extra reference keeps the count above
    // zero through the Release calls below.
    object->AddRef();
    const std::vector<_GUID> known { UUID_IAnnotation4Base, IID_IUnknown, UUID_IAnnotation4ActiveContent,
        UUID_IFileBasedAnnotation, UUID_IFlashAnnotation, UUID_IDropTargetAnnotation };
    for (const _GUID& id : known) {
        void* out = nullptr;
        EXPECT_EQ(S_OK, object->QueryInterface(id, &out));
        ASSERT_NE(nullptr, out);
        // The interfaces share one count, so the reference can be returned through any of them.
        // The pointer in out has lost its type, so the release goes through the object's own base.
        static_cast<IUnknown*>(static_cast<IAnnotation4Base*>(object.get()))->Release();
    }
    IFileBasedAnnotation* file = nullptr;
    ASSERT_EQ(S_OK, object->QueryInterface(UUID_IFileBasedAnnotation, reinterpret_cast<void**>(&file)));
    COrvanFilePath copy;
    // The interface is there, but this method of it answers that it is not implemented.
    EXPECT_EQ(E_NOTIMPL, file->CreateCopyOfTempFile(&copy));
    file->Release();

    // A non-null start value shows that the refused query sets the result to null.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(E_NOINTERFACE, object->QueryInterface(UUID_IThumbnailRedrawAdvisor, &out));
    EXPECT_EQ(nullptr, out);
}

TEST_F(CoAnnotationFlashObject, FilesOfTheObject)
{
    ASSERT_TRUE(workingSet.AddFile(CAtlString(L"quiz.swf"), FlashObjectTestMovie(20, 20)));
    auto object = MakeObject();
    // The two lookups differ: the temp file path follows the token name into the working set's
    // folder, while the temp folder is that of the movie path given to the object.
    EXPECT_EQ(workingSet.Folder().CreateFilePath(CAtlString(L"quiz.swf")).GetFilePathString(),
        object->GetTempFilePath().GetFilePathString());
    COrvanDirectoryPath folder;
    object->getTempDir(&folder);
    EXPECT_EQ(FlashObjectTestText(movieFolder), folder.GetDirectoryPathString());

    // The start file of a legacy package, narrowed and without a line end.
    const COrvanDirectoryPath package(FlashObjectTestText(movieFolder));
    EXPECT_EQ(S_OK, CreateZWGFile(COrvanFilePath(), package, CAtlString(L"start.swf")));
    QFile start(movieFolder + QStringLiteral("/startingfile.txt"));
    ASSERT_TRUE(start.open(QIODevice::ReadOnly));
    EXPECT_EQ(QByteArray("start.swf"), start.readAll());
}

TEST_F(CoAnnotationFlashObject, LanguageReachesTheContent)
{
    auto object = MakeObject();
    RecordingFlashContainer* container = object->UseRecordingContainer();
    // Hooking adds the object's message listeners; without it the content's registration below
    // would reach nobody.
    object->HookUpControls(nullptr);
    container->Register("scribble", "LocalizationListener");
    // The content asks for this event by name before the language changes, and the new locale is
    // then delivered to it once.
    container->Content("scribble", "<OnSubscribe>languageChanged</OnSubscribe>");
    object->OnLanguageChanged(CAtlString(L"de-DE"));
    const std::vector<std::wstring> values = container->Received(L"scribble:v");
    ASSERT_EQ(1u, values.size());
    EXPECT_NE(std::wstring::npos, values[0].find(L"<locale>de-DE</locale>")) << values[0];
    object->UnhookControls();
}

// The content hands over its state, is torn down, and gets the same state back when a new instance
// registers. Text and resource list have to survive together, including a file name outside
// Latin-1.
TEST_F(CoAnnotationFlashObject, StateRoundTripThroughARestartedContent)
{
    auto object = MakeObject();
    RecordingFlashContainer* container = object->UseRecordingContainer();
    object->HookUpControls(nullptr);
    Touch(QStringLiteral("pic.png"));
    Touch(QStringLiteral("图.png"));
    Touch(QStringLiteral("stray.png"));
    container->Register("keeper", "PersistenceListener");
    // State text and resource elements arrive mixed in one message. The bytes E5 9B BE are the
    // UTF-8 form of the character in the second file's name.
    container->Content("keeper",
        "<OnSetState>level 2<resource id=\"a\" type=\"image\" xlink:href=\"resources/pic.png\"/>"
        "<resource id=\"b\" type=\"image\" xlink:href=\"resources/\xE5\x9B\xBE.png\"/></OnSetState>");
    ASSERT_TRUE(object->HaveSavedData()) << "the content's state was not stored";
    // Saving its state is the content's own doing and does not mark the object as changed.
    EXPECT_FALSE(object->IsDirty());
    // Listeners are taken off the old container before it is replaced.
    object->UnhookControls();

    // The content starts again in a new container and asks at its registration.
    container = object->UseRecordingContainer();
    object->HookUpControls(nullptr);
    // No request is sent here: registering as a persistence listener is enough to make the object
    // send what it has stored.
    container->Register("PersistenceDispatch", "PersistenceListener");
    const std::vector<std::wstring> values = container->Received(L"PersistenceDispatch:v");
    ASSERT_FALSE(values.empty());
    EXPECT_NE(std::wstring::npos, values.back().find(L"level 2")) << values.back();
    EXPECT_NE(std::wstring::npos, values.back().find(L"resources/图.png")) << values.back();
    // The stray file was in no resource entry, so storing the list removed it from the folder.
    EXPECT_EQ((QStringList { QStringLiteral("pic.png"), QStringLiteral("图.png") }), ResourceFiles());
    object->UnhookControls();
}

TEST_F(CoAnnotationFlashObject, RestoreData)
{
    auto object = MakeObject();
    CAtlString state(L"old");
    CAtlString list(L"untouched");
    // With nothing stored the call returns false, empties the state and leaves the list as the
    // caller had it.
    EXPECT_FALSE(object->GetRestoreData(state, list));
    EXPECT_FALSE(object->HaveSavedData());
    EXPECT_TRUE(state.IsEmpty());
    EXPECT_EQ(L"untouched", std::wstring(list.GetString()));

    object->SetSavedState(CAtlString(L"s"));
    EXPECT_TRUE(object->GetRestoreData(state, list));
    EXPECT_EQ(L"s", std::wstring(state.GetString()));
    // Once there is something to restore, both outputs are written, so the list is now emptied
    // too.
    EXPECT_TRUE(list.IsEmpty());

    // A list alone is enough; the state stays empty.
    object->SetSavedState(CAtlString());
    Touch(QStringLiteral("pic.png"));
    object->CleanupResourceFolder(
        CAtlString(L"<resource id=\"a\" type=\"image\" xlink:href=\"resources/pic.png\"/>"));
    // HaveSavedData looks at the state text alone, while GetRestoreData also succeeds with just a
    // list. The two answers may therefore differ.
    EXPECT_FALSE(object->HaveSavedData());
    EXPECT_TRUE(object->GetRestoreData(state, list));
    EXPECT_TRUE(state.IsEmpty());
    EXPECT_EQ(L"<resource id=\"a\" type=\"image\" xlink:href=\"resources/pic.png\"/>",
        std::wstring(list.GetString()));
}

// One case: the files in the resource folder, the list the content sends
// (after a first list), what the list holds and which files stay.
struct FlashResourceCase {
    const char* name;
    std::vector<const char*> files;
    // Null means that no earlier list is set; an empty string would be a list of its own.
    const wchar_t* first;
    const wchar_t* list;
    std::wstring xml;
    std::vector<const char*> kept;
    // The test library finds this function by argument lookup and prints the name; without it a
    // failing case would be shown as raw bytes.
    friend void PrintTo(const FlashResourceCase& c, std::ostream* out) { *out << c.name; }
};

// Inherits the movie folder and the file helpers, so a case needs nothing but its data.
class CoAnnotationFlashResources : public CoAnnotationFlashObject,
                                   public ::testing::WithParamInterface<FlashResourceCase> { };

TEST_P(CoAnnotationFlashResources, ListAndFolder)
{
    const FlashResourceCase& c = GetParam();
    for (const char* file : c.files)
        Touch(QString::fromUtf8(file));
    auto object = MakeObject();
    // Setting the first list already cleans the folder. In the cases that have one, stray.png is
    // gone before the list under test arrives.
    if (c.first)
        object->CleanupResourceFolder(CAtlString(c.first));
    // The answer is true even for a list that is empty or no XML: the state is stored, and the
    // earlier list remains in force.
    EXPECT_TRUE(object->StorePersistanceData(CAtlString(L"state"), CAtlString(c.list)));
    EXPECT_EQ(c.xml, std::wstring(object->GetResourceXML().GetString()));
    QStringList kept;
    for (const char* file : c.kept)
        kept << QString::fromUtf8(file);
    kept.sort();
    EXPECT_EQ(kept, ResourceFiles());
}

// Cases turn on how the list is merged and matched against file names. With ids x, y, x the third
// entry overwrites the first in its place, so the order stays x, y and a.png is no longer listed
// and gets deleted. Matching ignores case, so Pic.PNG survives a list naming pic.png. An entry
// without a path resolves to the name of the movie folder, "lesson", which matches no file.
const FlashResourceCase kFlashResourceCases[] = {
    { "one_entry", { "pic.png", "old.png" }, nullptr,
        L"<resource id=\"p\" type=\"image\" xlink:href=\"resources/pic.png\"/>",
        L"<resource id=\"p\" type=\"image\" xlink:href=\"resources/pic.png\"/>", { "pic.png" } },
    { "repeated_id_keeps_place_takes_last", { "a.png", "b.png", "c.png" }, nullptr,
        L"<resource id=\"x\" type=\"t1\" xlink:href=\"resources/a.png\"/>"
        L"<resource id=\"y\" type=\"t2\" xlink:href=\"resources/b.png\"/>"
        L"<resource id=\"x\" type=\"t3\" xlink:href=\"resources/c.png\"/>",
        L"<resource id=\"x\" type=\"t3\" xlink:href=\"resources/c.png\"/>"
        L"<resource id=\"y\" type=\"t2\" xlink:href=\"resources/b.png\"/>",
        { "b.png", "c.png" } },
    { "element_names_in_any_case", { "a.png", "b.png", "c.png" }, nullptr,
        L"<Resource id=\"1\" type=\"i\" xlink:href=\"resources/a.png\"/><other id=\"2\" "
        L"xlink:href=\"resources/b.png\"/><RESOURCE id=\"3\" type=\"i\" xlink:href=\"resources/c.png\"/>",
        L"<resource id=\"1\" type=\"i\" xlink:href=\"resources/a.png\"/>"
        L"<resource id=\"3\" type=\"i\" xlink:href=\"resources/c.png\"/>",
        { "a.png", "c.png" } },
    { "names_beyond_latin1_kept", { "Bild_ä.png", "图.png", "alt.png" }, nullptr,
        L"<resource id=\"d\" type=\"image\" xlink:href=\"resources/Bild_ä.png\"/>"
        L"<resource id=\"图\" type=\"image\" xlink:href=\"resources/图.png\"/>",
        L"<resource id=\"d\" type=\"image\" xlink:href=\"resources/Bild_ä.png\"/>"
        L"<resource id=\"图\" type=\"image\" xlink:href=\"resources/图.png\"/>",
        { "Bild_ä.png", "图.png" } },
    { "empty_list_keeps_old_list_and_files", { "pic.png", "stray.png" },
        L"<resource id=\"p\" type=\"image\" xlink:href=\"resources/pic.png\"/>", L"",
        L"<resource id=\"p\" type=\"image\" xlink:href=\"resources/pic.png\"/>", { "pic.png" } },
    { "list_that_is_no_xml_keeps_old_list", { "pic.png", "stray.png" },
        L"<resource id=\"p\" type=\"image\" xlink:href=\"resources/pic.png\"/>", L"<resource id=\"q\"",
        L"<resource id=\"p\" type=\"image\" xlink:href=\"resources/pic.png\"/>", { "pic.png" } },
    { "attributes_missing_read_empty", { "pic.png" }, nullptr, L"<resource/>",
        L"<resource id=\"\" type=\"\" xlink:href=\"resources/lesson\"/>", {} },
    { "case_of_path_ignored", { "Pic.PNG" }, nullptr,
        L"<resource id=\"p\" type=\"image\" xlink:href=\"resources/pic.png\"/>",
        L"<resource id=\"p\" type=\"image\" xlink:href=\"resources/pic.png\"/>", { "Pic.PNG" } },
    { "markup_in_ids_escaped", {}, nullptr,
        L"<resource id=\"&lt;b&gt;&amp;\" type=\"a&quot;b\" xlink:href=\"resources/x.png\"/>",
        L"<resource id=\"&lt;b&gt;&amp;\" type=\"a&quot;b\" xlink:href=\"resources/x.png\"/>", {} },
    // What XML cannot carry is U+FFFD already when read, as once written:
    // two ids told apart by nothing else are one entry both times.
    { "ids_xml_cannot_carry_as_written", { "a.png", "b.png" }, nullptr,
        L"<resource id=\"n\x01\" type=\"t\x02\" xlink:href=\"resources/a.png\"/>"
        L"<resource id=\"n\x03\" type=\"t\" xlink:href=\"resources/b.png\"/>",
        L"<resource id=\"n\uFFFD\" type=\"t\" xlink:href=\"resources/b.png\"/>", { "b.png" } },
};

// The case's name becomes the end of the test's name, so names must be unique and consist of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, CoAnnotationFlashResources, ::testing::ValuesIn(kFlashResourceCases),
    [](const ::testing::TestParamInfo<FlashResourceCase>& info) { return std::string(info.param.name); });

// A user's German locale, for C and C++ alike, changes nothing in the list.
TEST_F(CoAnnotationFlashObject, ResourceNamesInAGermanLocale)
{
    // Copied into a string, because a later setlocale call may overwrite the text behind the
    // returned pointer.
    const std::string old = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "no de_DE.UTF-8 locale";
    // The C locale and the global C++ locale are separate settings: streams take the second, the C
    // functions the first. Both are switched so that neither route can change a number or a
    // letter.
    const std::locale oldGlobal = std::locale::global(std::locale("de_DE.UTF-8"));
    Touch(QStringLiteral("Bild_ä.png"));
    Touch(QStringLiteral("Übung 1.000,5.png"));
    Touch(QStringLiteral("stray.png"));
    auto object = MakeObject();
    object->StorePersistanceData(CAtlString(L"1.000,5"),
        CAtlString(L"<resource id=\"ä\" type=\"image\" xlink:href=\"resources/Bild_ä.png\"/>"
                   L"<resource id=\"2\" type=\"image\" xlink:href=\"resources/Übung 1.000,5.png\"/>"));
    // The results are fetched while the German locale is still active; comparing them can wait.
    const std::wstring xml = object->GetResourceXML().GetString();
    const std::wstring drop = object->GetDropFolder().GetDirectoryPathString().GetString();
    // The C++ locale goes back first, because setting a named one also sets the C locale. The
    // setlocale call after it then has the last word.
    std::locale::global(oldGlobal);
    std::setlocale(LC_ALL, old.c_str());
    EXPECT_EQ(
        (QStringList { QStringLiteral("Bild_ä.png"), QStringLiteral("Übung 1.000,5.png") }), ResourceFiles());
    EXPECT_EQ(L"<resource id=\"ä\" type=\"image\" xlink:href=\"resources/Bild_ä.png\"/>"
              L"<resource id=\"2\" type=\"image\" xlink:href=\"resources/Übung 1.000,5.png\"/>",
        xml);
    // Grouping of digits would write an id such as 1234 as 1.234 and break the folder name.
    EXPECT_NE(std::wstring::npos, drop.find(L"-" + std::to_wstring(object->GetEnhancedFlashID()))) << drop;
}

// The link is not in the list and is removed like an ordinary file, but the removal must act on
// the link and leave the file it points to.
TEST_F(CoAnnotationFlashObject, LinkInTheResourceFolderGoesAsALink)
{
    const QString target = root.filePath(QStringLiteral("precious.png"));
    ASSERT_TRUE(FlashObjectTestWrite(target, "keep me"));
    ASSERT_TRUE(QFile::link(target, resources + QStringLiteral("/link.png")));
    auto object = MakeObject();
    object->CleanupResourceFolder(
        CAtlString(L"<resource id=\"a\" type=\"i\" xlink:href=\"resources/other.png\"/>"));
    EXPECT_TRUE(ResourceFiles().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(target));
}

// Here the folder itself is the link. Cleaning through it would delete files in a place that does
// not belong to the movie, so the folder is left as it is.
TEST_F(CoAnnotationFlashObject, ALinkedResourceFolderIsNotCleaned)
{
    const QString elsewhere = root.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(FlashObjectTestWrite(elsewhere + QStringLiteral("/keep.png"), "x"));
    // The real folder has to go first, since a link cannot be made under a name that is taken.
    ASSERT_TRUE(QDir(resources).removeRecursively());
    ASSERT_TRUE(QFile::link(elsewhere, resources));
    auto object = MakeObject();
    object->CleanupResourceFolder(CAtlString(L"<resource id=\"a\" xlink:href=\"resources/other.png\"/>"));
    EXPECT_TRUE(QFileInfo::exists(elsewhere + QStringLiteral("/keep.png")));
}

TEST_F(CoAnnotationFlashObject, WithoutAMovieFolderNothingIsCleaned)
{
    // "resources" joined to an empty folder would be "/resources".
    for (const wchar_t* movie : { L"", L"quiz.swf" }) {
        TestFlashObject object(&workingSet);
        object.SetMovie(COrvanFilePath(CAtlString(movie)));
        EXPECT_TRUE(object.TheResourceFolder().IsEmptyPath()) << std::wstring(movie);
        // The list is still kept.
        object.CleanupResourceFolder(CAtlString(L"<resource id=\"a\" xlink:href=\"resources/x.png\"/>"));
        EXPECT_EQ(1, object.GetResources().GetCount());
    }
    auto object = MakeObject();
    EXPECT_EQ(FlashObjectTestText(resources), object->TheResourceFolder().GetDirectoryPathString());
}

// Two objects on the same movie fill their drop folders, then one is cleaned and both are
// destroyed in turn, to show that neither step reaches into the other's folder.
TEST_F(CoAnnotationFlashObject, DropFoldersAreEachObjectsOwn)
{
    auto first = MakeObject();
    auto second = MakeObject();
    const QString firstDrop
        = QString::fromStdWString(first->GetDropFolder().GetDirectoryPathString().GetString());
    const QString secondDrop
        = QString::fromStdWString(second->GetDropFolder().GetDirectoryPathString().GetString());
    ASSERT_NE(firstDrop, secondDrop);
    ASSERT_TRUE(FlashObjectTestWrite(firstDrop + QStringLiteral("/a.png"), "a"));
    ASSERT_TRUE(FlashObjectTestWrite(secondDrop + QStringLiteral("/b.png"), "b"));
    ASSERT_TRUE(FlashObjectTestWrite(secondDrop + QStringLiteral("/sub/c.png"), "c"));

    // Even an empty list clears the object's own drop folder. The folder itself stays, ready for
    // the next drop.
    first->CleanupResourceFolder(CAtlString(L""));
    EXPECT_TRUE(QDir(firstDrop).exists());
    EXPECT_TRUE(QDir(firstDrop).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(secondDrop + QStringLiteral("/b.png")));
    EXPECT_TRUE(QFileInfo::exists(secondDrop + QStringLiteral("/sub/c.png")));

    // Destroying the object removes its drop folder, including the file in the subfolder.
    second.reset();
    EXPECT_FALSE(QFileInfo::exists(secondDrop));
    first.reset();
    EXPECT_FALSE(QFileInfo::exists(firstDrop));
}

TEST_F(CoAnnotationFlashObject, DestructionUnhooksThenTellsTheContainer)
{
    auto object = MakeObject();
    RecordingFlashContainer* container = object->UseRecordingContainer();
    object->HookUpControls(nullptr);
    std::vector<std::string> log;
    // The container's own record is destroyed along with it, so the last calls are written to a
    // vector that outlives it. It is attached after hooking, which leaves the hook calls out of
    // the log.
    container->outside = &log;
    object.reset();
    // The container is told that its parent is gone before it is deleted, and by then the control
    // is already detached.
    EXPECT_EQ((std::vector<std::string> {
                  "Pause", "Unhook", "removeFlashListeners", "SetParentInvalid", "deleted" }),
        log);
}

// Packing an object on its own lists the movie's folder and copies it whole:
// Flash under "flash/", video at the top.
TEST_F(CoAnnotationFlashObject, DependencyListsListAndCopyTheMovieFolder)
{
    ASSERT_TRUE(workingSet.AddFile(CAtlString(L"quiz.swf"), "FWS"));
    const QString folder = QString::fromStdWString(workingSet.Folder().GetDirectoryPathString().GetString());
    ASSERT_TRUE(FlashObjectTestWrite(folder + QStringLiteral("/sub/clip.flv"), "FLV"));
    const QString name = QFileInfo(folder).fileName();
    for (ANNOTATION_TYPE type : { ANNOTATION_FLASH, ANNOTATION_VIDEO }) {
        SCOPED_TRACE(int(type));
        QTemporaryDir target;
        ASSERT_TRUE(target.isValid());
        CComPtr<IAnnotation4Base> object;
        // Attach takes over the pointer without adding a reference, so the CComPtr releases the
        // object's first reference at the end of the pass.
        object.Attach(static_cast<IAnnotation4Base*>(new TestFlashObject(&workingSet, type)));
        // The pointer is held as the base interface, so it is cast down in two steps to reach the
        // test class's SetMovie.
        static_cast<TestFlashObject*>(static_cast<CoAnnotationFlash*>(object.p))
            ->SetMovie(COrvanFilePath(FlashObjectTestText(folder + QStringLiteral("/quiz.swf"))),
                CAtlString(L"quiz.swf"));
        COrvanFilePathArray images, sounds, flash, video, attachments, threeD, widgets, metadata;
        ASSERT_EQ(S_OK,
            CAnnotationManipulator::GetDependenciesForAnnotation(object,
                COrvanDirectoryPath(FlashObjectTestText(target.path())), images, sounds, flash, video,
                attachments, threeD, widgets, metadata));
        // The type decides which of the arrays is filled; the other one of the pair has to stay
        // empty.
        const COrvanFilePathArray& listed = type == ANNOTATION_FLASH ? flash : video;
        QStringList names;
        for (size_t i = 0; i < listed.GetCount(); ++i)
            names << QString::fromStdWString(listed[i].GetFilePathString().GetString());
        names.sort();
        EXPECT_EQ(
            (QStringList { folder + QStringLiteral("/quiz.swf"), folder + QStringLiteral("/sub/clip.flv") }),
            names);
        EXPECT_EQ(0u, (type == ANNOTATION_FLASH ? video : flash).GetCount());
        // For a folder named f the flash copy lies in flash/f under the target and the video copy
        // in f directly. The subfolder comes along in both.
        const QString copy = target.path()
            + (type == ANNOTATION_FLASH ? QStringLiteral("/flash/") : QStringLiteral("/")) + name;
        EXPECT_TRUE(QFileInfo::exists(copy + QStringLiteral("/quiz.swf")));
        EXPECT_TRUE(QFileInfo::exists(copy + QStringLiteral("/sub/clip.flv")));
    }
}

// The fake container on its own.
class CFakeFlashContainerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(root.isValid()); }
    COrvanFilePath Movie(unsigned int width, unsigned int height)
    {
        // The size is part of the file name, so movies of different sizes in one test do not
        // overwrite each other.
        const QString path = root.filePath(QStringLiteral("m%1x%2.swf").arg(width).arg(height));
        EXPECT_TRUE(FlashObjectTestWrite(path, FlashObjectTestMovie(width, height)));
        return COrvanFilePath(FlashObjectTestText(path));
    }
    QTemporaryDir root;
    // Made without a working set: the placeholder needs an owner to be constructed with, but no
    // movie of the owner's.
    TestFlashObject owner { nullptr };
};

// Both sides have to reach ten pixels: 10 x 10 is hooked, while 9 x 200 and 200 x 9 fail on one
// side each.
TEST_F(CFakeFlashContainerTest, HooksOnlyMoviesAboveNinePixels)
{
    struct Row {
        unsigned int width, height;
        bool hooked;
    } rows[] = { { 10, 10, true }, { 9, 200, false }, { 200, 9, false }, { 640, 480, true } };
    for (const Row& row : rows) {
        CFakeFlashContainer fake(&owner, 0);
        CSize size(0, 0);
        EXPECT_EQ(row.hooked, fake.HookupFlashControl(Movie(row.width, row.height), size, nullptr, RectF()))
            << row.width << "x" << row.height;
        // The size is handed back even when the hook is refused, so the caller can see what was
        // read from the movie.
        EXPECT_EQ(CSize(LONG(row.width), LONG(row.height)), size);
        if (row.hooked) {
            EXPECT_EQ(size, fake.Size());
            EXPECT_EQ(0xFF0000u, fake.BackgroundColor());
        }
    }
    // With no file at the path there is no size to judge, and the hook fails as well.
    CFakeFlashContainer fake(&owner, 0);
    CSize size(0, 0);
    EXPECT_FALSE(fake.HookupFlashControl(
        COrvanFilePath(FlashObjectTestText(root.filePath("gone.swf"))), size, nullptr, RectF()));
}

// The version passed to the constructor is simply reported back. Playing commands fail, questions
// answer false, and the snapshot is an empty pointer, so callers have to cope with having no
// picture.
TEST_F(CFakeFlashContainerTest, PlaysNothing)
{
    CFakeFlashContainer fake(&owner, 7);
    EXPECT_EQ(7, fake.InstalledFlashVersion());
    for (HRESULT result :
        { fake.Play(), fake.Rewind(), fake.StepForward(), fake.StepBack(), fake.Loop(), fake.Stop() })
        EXPECT_EQ(E_FAIL, result);
    EXPECT_EQ(E_NOTIMPL, fake.SetVariable(0, CAtlString(L"a"), CAtlString(L"b")));
    EXPECT_FALSE(fake.IsPlaying() || fake.IsLooping() || fake.IsScaleModeSetToNoScale()
        || fake.IsPixelTransparent(PointF(1, 1)));
    EXPECT_EQ(0, fake.ShowFlashMenu());
    EXPECT_EQ(0, fake.UnhookFlashControl());
    EXPECT_FALSE(fake.GetFlashSnapshotAsGXBitmapPtr(true));
}

// Records whether image attributes came with a picture.
class CFakeFlashContainerCanvas : public GXGraphicsContext {
public:
    explicit CFakeFlashContainerCanvas(QPaintDevice* device)
        : GXGraphicsContext(device)
    {
    }
    using GXGraphicsContext::DrawImage;
    // Still calls the base class, so the pixels are painted as well as the call noted, and the
    // test can check both.
    HRESULT DrawImage(const boost::shared_ptr<GXImage>& image, RectF dest, int srcX, int srcY, int srcWidth,
        int srcHeight, eGXUnit unit, GXImageAttributes* attributes) override
    {
        withAttributes.push_back(attributes != nullptr);
        return GXGraphicsContext::DrawImage(image, dest, srcX, srcY, srcWidth, srcHeight, unit, attributes);
    }
    std::vector<bool> withAttributes;
};

TEST_F(CFakeFlashContainerTest, DrawsTheHostsPlaceholder)
{
    auto provider = boost::make_shared<RecordingResource>();
    FlashObjectTestScope scope(provider);
    QPixmap blue(4, 4);
    blue.fill(Qt::blue);
    provider->setFlashPictures({}, boost::make_shared<GXBitmap>(blue));
    CFakeFlashContainer fake(&owner, 0);
    // Fully opaque drawing takes the path without image attributes, and other values take the one
    // with them. Alpha 0 still paints solid blue, which shows that the value is not applied as
    // plain opacity.
    for (int alpha : { 255, 0 }) {
        QImage image(40, 20, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        {
            // The canvas lives in an inner block, so painting on the image has ended before its
            // pixels are read.
            auto canvas = boost::make_shared<CFakeFlashContainerCanvas>(&image);
            fake.DrawBitmapIntoGraphics(canvas, RectF(10, 5, 20, 10), RectF(0, 0, 1, 1), alpha, false);
            EXPECT_EQ(std::vector<bool> { alpha != 255 }, canvas->withAttributes) << alpha;
        }
        // The target covers x 10 to 30 and y 5 to 15. The pixel at 20, 10 is its centre, and the
        // one at 5, 2 lies outside and keeps the white background.
        EXPECT_EQ(qRgb(0, 0, 255), image.pixel(20, 10)) << alpha;
        EXPECT_EQ(qRgb(255, 255, 255), image.pixel(5, 2)) << alpha;
    }
    // Nothing without a picture or a context.
    fake.DrawBitmapIntoGraphics({}, RectF(0, 0, 5, 5), RectF(), 255, false);
    provider->setFlashPictures({}, {});
    QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        auto canvas = boost::make_shared<CFakeFlashContainerCanvas>(&image);
        fake.DrawBitmapIntoGraphics(canvas, RectF(0, 0, 8, 8), RectF(), 255, false);
        // No recorded call means that drawing stopped before reaching the canvas, rather than
        // drawing an empty picture.
        EXPECT_TRUE(canvas->withAttributes.empty());
    }
}

TEST_F(CFakeFlashContainerTest, FactoryWithoutAPlugin)
{
    FlashObjectTestScope scope({});
    NSPluginHostCtrlImpl::SetCandidatePaths({ root.filePath(QStringLiteral("none/libflashplayer.so")) });
    bool isFake = false;
    // The factory returns a raw pointer that the caller has to delete, hence the unique_ptr.
    std::unique_ptr<IFlashInterface> container(CreateFlashCtrl(&owner, isFake));
    EXPECT_TRUE(isFake);
    ASSERT_NE(nullptr, dynamic_cast<CFakeFlashContainer*>(container.get()));
    EXPECT_EQ(0, container->InstalledFlashVersion());

    // Reset so that the next check proves the flag was written. Without an owner no container is
    // made, yet the flag still says fake, so a caller has to check the pointer and not just the
    // flag.
    isFake = false;
    EXPECT_EQ(nullptr, CreateFlashCtrl(nullptr, isFake));
    EXPECT_TRUE(isFake);
    EXPECT_FALSE(IsFlashInstalled());
}

} // namespace

// The document factory: construction with every component, identifiers and
// counters, the tool manager's images folder, and release of everything
// with the last pointer.

#include "CScrivletDocument.h"

#include "Assessment/IAssessmentManager.h"
#include "CScrivletAssessmentXml.h"
#include "CScrivletRdf.h"
#include "CScrivletThemeController.h"
#include "IAttachmentsController.h"
#include "IAttachmentsModel.h"
#include "IDocumentUIState.h"
#include "IGroupListController.h"
#include "IGroupListModel.h"
#include "IPageListController.h"
#include "IPageListModel.h"
#include "IScrivletThemeController.h"
#include "IUndoRedoManager.h"
#include "MakeTestLesson.h"
#include "RecordingSVManager.h"
#include "RecordingToolManager.h"
#include "ScopedToolManager.h"
#include "pagelistcontroller.h"
#include "tempfilemanager.h"

#include <QFile>
#include <QRegularExpression>
#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

boost::shared_ptr<CScrivletDocument> MakeUninitialisedLesson()
{
    return CreateScrivletDocument(mosaiq::test::MakeTestLessonFolder(), COrvanDirectoryPath(),
        CAtlString(L"Lesson"), nullptr, COrvanFilePath(), COrvanFilePath(), 100);
}

void TouchPageFile(const boost::shared_ptr<CScrivletDocument>& document, const wchar_t* name)
{
    QFile file(QString(document->GetNameOfPageFile(PAGE_ID(name)).GetFilePathString()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << QString::fromWCharArray(name).toStdString();
}

// Each getter's answer as a plain pointer, asked twice.
struct Getter {
    const char* name;
    std::function<const void*(CScrivletDocument&)> get;
};

std::vector<Getter> Getters()
{
    return {
        { "GetDocUIState", [](CScrivletDocument& d) -> const void* { return d.GetDocUIState().get(); } },
        { "GetNotifier", [](CScrivletDocument& d) -> const void* { return d.GetNotifier(); } },
        { "GetRdf", [](CScrivletDocument& d) -> const void* { return d.GetRdf().get(); } },
        { "GetXml", [](CScrivletDocument& d) -> const void* { return d.GetXml().get(); } },
        { "GetAssessmentManager",
            [](CScrivletDocument& d) -> const void* { return d.GetAssessmentManager().get(); } },
        { "GetPageListModel",
            [](CScrivletDocument& d) -> const void* { return d.GetPageListModel().get(); } },
        { "GetPageListController",
            [](CScrivletDocument& d) -> const void* { return d.GetPageListController().get(); } },
        { "GetGroupListModel",
            [](CScrivletDocument& d) -> const void* { return d.GetGroupListModel().get(); } },
        { "GetGroupListController",
            [](CScrivletDocument& d) -> const void* { return d.GetGroupListController().get(); } },
        { "GetThemeController",
            [](CScrivletDocument& d) -> const void* { return d.GetThemeController().get(); } },
        { "GetUndoRedoManager", [](CScrivletDocument& d) -> const void* { return d.GetUndoRedoManager(); } },
        { "GetTempFileManager",
            [](CScrivletDocument& d) -> const void* { return d.GetTempFileManager().get(); } },
        { "GetAttachmentsController",
            [](CScrivletDocument& d) -> const void* { return d.GetAttachmentsController().get(); } },
        { "GetAttachmentsModel",
            [](CScrivletDocument& d) -> const void* { return d.GetAttachmentsModel().get(); } },
    };
}

} // namespace

TEST(ScrivletDocumentFactoryTest, EveryGetterGivesOneInstance)
{
    boost::shared_ptr<CScrivletDocument> document = mosaiq::test::MakeTestLesson();
    for (const Getter& getter : Getters()) {
        SCOPED_TRACE(getter.name);
        const void* first = getter.get(*document);
        EXPECT_NE(first, nullptr);
        EXPECT_EQ(first, getter.get(*document));
    }
    // The raw page list controller is the interface's object.
    EXPECT_EQ(static_cast<IPageListController*>(document->GetRawPageListController().get()),
        document->GetPageListController().get());
}

TEST(ScrivletDocumentFactoryTest, WorkingSetAndAttachmentsComeWithInitialize)
{
    boost::shared_ptr<CScrivletDocument> document = MakeUninitialisedLesson();
    EXPECT_FALSE(document->GetTempFileManager());
    EXPECT_FALSE(document->GetAttachmentsController());
    EXPECT_FALSE(document->GetAttachmentsModel());
    EXPECT_TRUE(document->GetPageListModel());

    EXPECT_EQ(document->Initialize(), S_OK);
    EXPECT_TRUE(document->GetTempFileManager());
    EXPECT_TRUE(document->GetAttachmentsController());
    EXPECT_TRUE(document->GetAttachmentsModel());
}

TEST(ScrivletDocumentFactoryTest, DocumentIdIsPrefixAnd25Base32HexCharacters)
{
    boost::shared_ptr<CScrivletDocument> first = MakeUninitialisedLesson();
    boost::shared_ptr<CScrivletDocument> second = MakeUninitialisedLesson();
    const QRegularExpression form("^scrivletDocument\\.[0-9A-V]{25}$");
    EXPECT_TRUE(form.match(QString(first->GetDocumentId())).hasMatch())
        << QString(first->GetDocumentId()).toStdString();
    EXPECT_TRUE(form.match(QString(second->GetDocumentId())).hasMatch());
    EXPECT_NE(first->GetDocumentId(), second->GetDocumentId());
    EXPECT_EQ(first->GetDocumentId(), first->GetDocumentId());
}

TEST(ScrivletDocumentFactoryTest, InitializeHandsTheToolManagerTheImagesFolderOnce)
{
    auto tools = boost::make_shared<mosaiq::test::RecordingToolManager>();
    boost::shared_ptr<CScrivletDocument> document = MakeUninitialisedLesson();
    {
        mosaiq::test::ScopedToolManager host(tools);
        ASSERT_EQ(document->Initialize(), S_OK);
    }
    EXPECT_FALSE(pGlobalToolManager_G);
    ASSERT_EQ(tools->Calls().size(), 1u);
    EXPECT_EQ(tools->Calls()[0].operation, "SetImagesDirectory");
    const COrvanDirectoryPath images = document->GetTempFileManager()->GetImagesDirectoryPath();
    EXPECT_EQ(tools->Calls()[0].folder.GetDirectoryPathString(), images.GetDirectoryPathString());
}

TEST(ScrivletDocumentFactoryTest, InitializeWithoutToolManagerCallsNone)
{
    auto tools = boost::make_shared<mosaiq::test::RecordingToolManager>();
    ASSERT_FALSE(pGlobalToolManager_G);
    boost::shared_ptr<CScrivletDocument> document = MakeUninitialisedLesson();
    EXPECT_EQ(document->Initialize(), S_OK);
    EXPECT_TRUE(tools->Calls().empty());
    EXPECT_FALSE(pGlobalToolManager_G);
}

TEST(ScrivletDocumentFactoryTest, LastPointerFreesEveryComponent)
{
    boost::weak_ptr<CScrivletDocument> document;
    std::vector<boost::weak_ptr<void>> components;
    {
        boost::shared_ptr<CScrivletDocument> lesson = mosaiq::test::MakeTestLesson();
        document = lesson;
        components = { lesson->GetDocUIState(), lesson->GetRdf(), lesson->GetXml(),
            lesson->GetAssessmentManager(), lesson->GetPageListModel(), lesson->GetPageListController(),
            lesson->GetGroupListModel(), lesson->GetGroupListController(), lesson->GetThemeController(),
            lesson->GetTempFileManager(), lesson->GetAttachmentsController(), lesson->GetAttachmentsModel() };
        for (const boost::weak_ptr<void>& component : components)
            EXPECT_FALSE(component.expired());
    }
    EXPECT_TRUE(document.expired());
    for (size_t i = 0; i < components.size(); ++i)
        EXPECT_TRUE(components[i].expired()) << "component " << i;
}

TEST(ScrivletDocumentCountersTest, ObjectAndGroupCountersStartAtZero)
{
    boost::shared_ptr<CScrivletDocument> document = mosaiq::test::MakeTestLesson();
    EXPECT_EQ(document->GetNextUniqueObjectID(), 0u);
    EXPECT_EQ(document->GetNextUniqueObjectID(), 1u);
    EXPECT_EQ(document->GetNextUniqueGroupID(), tagGROUPID(L"group0"));
    EXPECT_EQ(document->GetNextUniqueGroupID(), tagGROUPID(L"group1"));
    // Each document counts for itself.
    EXPECT_EQ(mosaiq::test::MakeTestLesson()->GetNextUniqueGroupID(), tagGROUPID(L"group0"));
}

TEST(ScrivletDocumentCountersTest, PageIdentifiersSkipPageFilesOnDisk)
{
    boost::shared_ptr<CScrivletDocument> document = mosaiq::test::MakeTestLesson();
    EXPECT_EQ(document->GetNextUniquePageID(), PAGE_ID(L"page0.svg"));

    TouchPageFile(document, L"page0.svg");
    TouchPageFile(document, L"page2.svg");
    EXPECT_EQ(document->GetNextUniquePageID(), PAGE_ID(L"page1.svg"));
    // Nothing is taken until its file exists.
    EXPECT_EQ(document->GetNextUniquePageID(), PAGE_ID(L"page1.svg"));
    TouchPageFile(document, L"page1.svg");
    EXPECT_EQ(document->GetNextUniquePageID(), PAGE_ID(L"page3.svg"));
}

TEST(ScrivletDocumentCountersTest, PageFileLiesInTheWorkingFolder)
{
    boost::shared_ptr<CScrivletDocument> document = mosaiq::test::MakeTestLesson();
    const COrvanFilePath file = document->GetNameOfPageFile(PAGE_ID(L"page4.svg"));
    EXPECT_EQ(file.GetFilePathString(),
        document->GetWorkingDirectory().CreateFilePath(L"page4.svg").GetFilePathString());
}

TEST(ScrivletDocumentFlagsTest, DirtyAndManifestDirtyAsStored)
{
    boost::shared_ptr<CScrivletDocument> document = mosaiq::test::MakeTestLesson();
    EXPECT_FALSE(document->IsDirty());
    EXPECT_FALSE(document->IsManifestDirty());
    document->SetDirty(true);
    // A host asks before closing a changed lesson.
    EXPECT_TRUE(document->IsDirty());
    EXPECT_TRUE(document->IsManifestDirty());
    document->SetManifestDirty(false);
    EXPECT_FALSE(document->IsManifestDirty());
    document->SetManifestDirty(true);
    document->SetDirty(false);
    EXPECT_FALSE(document->IsDirty());
    EXPECT_FALSE(document->IsManifestDirty());
}

TEST(ScrivletDocumentFlagsTest, ThemeDesignModeAndSessionManagerAsSet)
{
    boost::shared_ptr<CScrivletDocument> document = mosaiq::test::MakeTestLesson();
    EXPECT_FALSE(document->GetThemeDesignMode());
    document->SetThemeDesignMode(true);
    EXPECT_TRUE(document->GetThemeDesignMode());
    document->SetThemeDesignMode(false);
    EXPECT_FALSE(document->GetThemeDesignMode());

    EXPECT_EQ(document->GetSVVoxtalManager(), nullptr);
    mosaiq::test::RecordingSVManager manager;
    document->SetSVVoxtalManager(&manager);
    EXPECT_EQ(document->GetSVVoxtalManager(), &manager);
    document->SetSVVoxtalManager(nullptr);
    EXPECT_EQ(document->GetSVVoxtalManager(), nullptr);
    // Kept, never asked: storing calls nothing.
    EXPECT_TRUE(manager.Calls().empty());

    COrvanFilePath backup;
    EXPECT_EQ(document->BackupInvalidDocWithNew(COrvanFilePath(), backup, false), E_NOTIMPL);
}

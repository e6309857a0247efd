// Components a holder keeps after its lesson is gone: the document lets
// them go of it when it ends, so a component released later does its own
// clean-up and touches nothing of the document. The working folder goes
// with the working set: with the document, or with the last holder of the
// working set.

#include "CScrivletDocument.h"

#include "AnnotationFactory.h"
#include "CScrivletRdf.h"
#include "GXBrushHelper.h"
#include "IAnnotation4Base.h"
#include "IAttachmentsController.h"
#include "IAttachmentsModel.h"
#include "IDocumentUIState.h"
#include "IGroupListController.h"
#include "IGroupListModel.h"
#include "IPageListController.h"
#include "IPageListModel.h"
#include "IScrivPageController.h"
#include "IScrivPageModel.h"
#include "IScrivPageSelection.h"
#include "IScrivletThemeController.h"
#include "MakeTestLesson.h"
#include "RegisterInkAnnotations.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "externaldataconverter.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>
#include <functional>
#include <gtest/gtest.h>
#include <tinyxml.h>
#include <vector>

namespace {

using LifetimeTake = std::function<boost::shared_ptr<void>(CScrivletDocument&, const PAGE_ID&)>;

struct LifetimeKept {
    const char* name;
    LifetimeTake take;
    bool keepsWorkingSet;
};

template <typename T> boost::shared_ptr<void> LifetimeAny(const boost::shared_ptr<T>& component)
{
    return component;
}

// A converter holding the working set, with a file staged in it.
boost::shared_ptr<void> LifetimeConverter(CScrivletDocument& document)
{
    const COrvanFilePath source = mosaiq::test::MakeTestLessonFolder().CreateFilePath(L"note.txt");
    QFile out(QString::fromUtf8(source.GetFilePathStringA_UTF8().GetString()));
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("note");
    out.close();
    auto converter = boost::make_shared<CExternalDataConverter>(false, 0u, 0u);
    CAtlArray<COrvanFilePath> files;
    files.Add(source);
    CAtlArray<CComPtr<IAnnotation4Base>> pictures;
    converter->InitializeToTempFileManager(document.GetTempFileManager(), files, nullptr, nullptr, pictures);
    EXPECT_EQ(1u, converter->GetStagedFiles().GetCount());
    return converter;
}

std::vector<LifetimeKept> LifetimeComponents()
{
    return {
        { "working set",
            [](CScrivletDocument& d, const PAGE_ID&) { return LifetimeAny(d.GetTempFileManager()); }, true },
        { "converter", [](CScrivletDocument& d, const PAGE_ID&) { return LifetimeConverter(d); }, true },
        { "page list model",
            [](CScrivletDocument& d, const PAGE_ID&) { return LifetimeAny(d.GetPageListModel()); }, false },
        { "page list controller",
            [](CScrivletDocument& d, const PAGE_ID&) { return LifetimeAny(d.GetPageListController()); },
            false },
        { "page controller",
            [](CScrivletDocument& d, const PAGE_ID& p) {
                return LifetimeAny(d.GetPageListController()->GetPageController(p));
            },
            false },
        { "page model",
            [](CScrivletDocument& d, const PAGE_ID& p) {
                return LifetimeAny(d.GetPageListModel()->GetPageModel(p));
            },
            false },
        { "page selection",
            [](CScrivletDocument& d, const PAGE_ID& p) {
                return LifetimeAny(
                    d.GetPageListController()->GetPageController(p)->GetAllUsersPageSelection());
            },
            false },
        { "group list model",
            [](CScrivletDocument& d, const PAGE_ID&) { return LifetimeAny(d.GetGroupListModel()); }, false },
        { "group list controller",
            [](CScrivletDocument& d, const PAGE_ID&) { return LifetimeAny(d.GetGroupListController()); },
            false },
        { "theme controller",
            [](CScrivletDocument& d, const PAGE_ID&) { return LifetimeAny(d.GetThemeController()); }, false },
        { "view state", [](CScrivletDocument& d, const PAGE_ID&) { return LifetimeAny(d.GetDocUIState()); },
            false },
        { "response metadata", [](CScrivletDocument& d, const PAGE_ID&) { return LifetimeAny(d.GetRdf()); },
            false },
        { "attachments controller",
            [](CScrivletDocument& d, const PAGE_ID&) { return LifetimeAny(d.GetAttachmentsController()); },
            false },
        { "attachments model",
            [](CScrivletDocument& d, const PAGE_ID&) { return LifetimeAny(d.GetAttachmentsModel()); },
            false },
    };
}

// A new lesson whose page holds a text and a shape, so that a kept page
// carries objects that know the working set.
boost::shared_ptr<CScrivletDocument> LifetimeLesson(PAGE_ID& page)
{
    RegisterTextTableQuestionAnnotations();
    RegisterInkAnnotations();
    boost::shared_ptr<CScrivletDocument> document = mosaiq::test::MakeNewTestLesson();
    page = document->GetPageListModel()->GetIDFromIndex(0);
    const boost::shared_ptr<IScrivPageController> controller
        = document->GetPageListController()->GetPageController(page);
    for (ANNOTATION_TYPE type : { ANNOTATION_TEXT, ANNOTATION_SHAPE }) {
        CComPtr<IAnnotation4Base> object = CreateAnnotationObject(type, document->GetTempFileManager().get());
        EXPECT_TRUE(object) << type;
        if (object) {
            EXPECT_EQ(S_OK,
                controller->AddToForeground(
                    controller->AddToMasterList(object, true), 0xFFFFFFFFu, nullptr, POINTER_ID()));
        }
    }
    return document;
}

bool LifetimeExists(const COrvanDirectoryPath& folder)
{
    return QFileInfo::exists(QString::fromUtf8(folder.GetDirectoryPathStringA_UTF8().GetString()));
}

} // namespace

TEST(LessonComponentLifetimeTest, AComponentReleasedAfterItsDocumentTouchesNothingOfIt)
{
    std::vector<LifetimeKept> cases = LifetimeComponents();
    // Everything at once, let go in the order taken and in reverse.
    for (bool reverse : { false, true }) {
        cases.push_back({ reverse ? "all, last taken first" : "all, first taken first",
            [reverse](CScrivletDocument& d, const PAGE_ID& p) {
                auto all = boost::make_shared<std::vector<boost::shared_ptr<void>>>();
                for (const LifetimeKept& c : LifetimeComponents())
                    all->push_back(c.take(d, p));
                if (reverse)
                    std::reverse(all->begin(), all->end());
                return boost::shared_ptr<void>(all);
            },
            true });
    }
    for (const LifetimeKept& c : cases) {
        SCOPED_TRACE(c.name);
        PAGE_ID page;
        boost::shared_ptr<CScrivletDocument> document = LifetimeLesson(page);
        const COrvanDirectoryPath folder = document->GetWorkingDirectory();
        ASSERT_TRUE(LifetimeExists(folder));
        boost::shared_ptr<void> kept = c.take(*document, page);
        ASSERT_TRUE(kept);
        const boost::weak_ptr<CScrivletDocument> gone = document;
        document.reset();
        EXPECT_TRUE(gone.expired());
        EXPECT_EQ(c.keepsWorkingSet, LifetimeExists(folder));
        kept.reset();
        EXPECT_FALSE(LifetimeExists(folder));
    }
}

// A lesson a host keeps in a static goes after the thread's own storage and
// the statics made after it; its pages still take their selection locks
// then, and it clears the fills a page read left. The child selects an
// object, so the page's locks have been used, and reads a fill.
TEST(LessonComponentLifetimeTest, ALessonKeptInAStaticGoesCleanlyAtExit)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            static boost::shared_ptr<CScrivletDocument> kept;
            PAGE_ID page;
            kept = LifetimeLesson(page);
            const boost::shared_ptr<IScrivPageController> controller
                = kept->GetPageListController()->GetPageController(page);
            controller->GetAllUsersPageSelection()->SelectAll();
            TiXmlDocument fill;
            fill.Parse("<linearGradient id=\"57\" st_lgmode=\"2\" st_lgcolors=\"2\">"
                       "<stop style=\"stop-color:rgb(255,0,0);stop-opacity:1\"/>"
                       "<stop style=\"stop-color:rgb(0,0,255);stop-opacity:0.5\"/></linearGradient>");
            if (!fill.RootElement() || GXBrushHelper::ParseLinearGradient(fill.RootElement()) != S_OK)
                std::exit(4);
            std::exit(
                kept->GetPageListModel()->GetPageModel(page)->GetForegroundAnnotationCount() == 2 ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

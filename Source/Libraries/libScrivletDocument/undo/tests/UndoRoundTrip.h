#pragma once

// End-to-end undo checks: a lesson edited through its real controllers
// inside commands opened as the host opens them, and a picture of the whole
// lesson (groups, pages as the page list writes them, objects, attachments,
// metadata and gradebook) taken before and after each step, so that an undo
// that forgets anything shows as a readable difference.

#include "CScrivPageController.h"
#include "CScrivPageModel.h"
#include "CScrivletAssessmentXml.h"
#include "CScrivletDocument.h"
#include "CScrivletNotifier.h"
#include "CScrivletRdf.h"
#include "CUndoRedoManager.h"
#include "IGroupListModel.h"
#include "IGroupModel.h"
#include "IORVANXMLWriter.h"
#include "IPageListController.h"
#include "IScrivPageController.h"
#include "LessonRdfFixture.h"
#include "MakeTestLesson.h"
#include "RecordingDocumentParent.h"
#include "RecordingSVManager.h"
#include "RecordingToolManager.h"
#include "RegisterInkAnnotations.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "ScopedToolManager.h"
#include "Voxtal/XmlSchema.h"
#include "attachmentscontroller.h"
#include "pagelistmodel.h"

#include <QString>
#include <algorithm>
#include <boost/make_shared.hpp>
#include <functional>
#include <gtest/gtest.h>
#include <locale>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace undoroundtrip {

inline std::string Utf8(const CAtlString& text)
{
    return QString::fromWCharArray(text.GetString(), text.GetLength()).toStdString();
}

inline std::string IdsText(const CAtlArray<ANNOTATION_ID>& ids)
{
    std::string text;
    for (size_t i = 0; i < ids.GetCount(); ++i)
        text += (i ? " " : "") + std::to_string(int(ids[i]));
    return text;
}

// The lesson as labelled texts, in a fixed order. Two pictures are equal
// when every label and text is; Diff names what differs.
class LessonPicture {
public:
    using Entry = std::pair<std::string, std::string>;

    void Add(std::string label, std::string text) { entries.emplace_back(std::move(label), std::move(text)); }
    bool operator==(const LessonPicture& other) const { return entries == other.entries; }
    bool operator!=(const LessonPicture& other) const { return !(*this == other); }

    // Each label whose text differs or that only one side has, with both
    // texts from a little before their first difference.
    std::string Diff(const LessonPicture& other) const
    {
        std::ostringstream out;
        // Positions read alike under any locale.
        out.imbue(std::locale::classic());
        const size_t count = std::max(entries.size(), other.entries.size());
        for (size_t i = 0; i < count; ++i) {
            const Entry* a = i < entries.size() ? &entries[i] : nullptr;
            const Entry* b = i < other.entries.size() ? &other.entries[i] : nullptr;
            if (a && b && *a == *b)
                continue;
            if (!a || !b || a->first != b->first) {
                out << "  entry " << i << ": [" << (a ? a->first : "none") << "] against ["
                    << (b ? b->first : "none") << "]\n";
                continue;
            }
            size_t at = 0;
            while (at < a->second.size() && at < b->second.size() && a->second[at] == b->second[at])
                ++at;
            const size_t from = at > 300 ? at - 300 : 0;
            out << "  " << a->first << " differs at " << at << ":\n    expected ..."
                << a->second.substr(from, 600) << "\n    actual   ..." << b->second.substr(from, 600) << "\n";
        }
        return out.str();
    }

    std::vector<Entry> entries;
};

// What a round trip must bring back, read as a saving host would read it.
inline LessonPicture TakePicture(CScrivletDocument& document)
{
    LessonPicture picture;
    const auto list = boost::dynamic_pointer_cast<CPageListModel>(document.GetPageListModel());
    const boost::shared_ptr<IGroupListModel> groups = document.GetGroupListModel();

    CAtlArray<PAGE_ID> order;
    list->GetPageIDs(order);
    std::string orderText;
    for (size_t i = 0; i < order.GetCount(); ++i)
        orderText += (i ? " " : "") + Utf8(CAtlString(order[i].GetText()));
    picture.Add("lesson page order", orderText);

    const unsigned groupCount = groups->GetGroupCount();
    for (unsigned g = 0; g < groupCount; ++g) {
        const boost::shared_ptr<IGroupModel> group = groups->GetGroup(groups->GetGroupFromIndex(g));
        const std::string groupLabel = "group " + std::to_string(g);
        if (!group) {
            picture.Add(groupLabel, "missing");
            continue;
        }
        picture.Add(groupLabel + " title", Utf8(group->GetTitle()));
        picture.Add(groupLabel + " theme", Utf8(group->GetGroupTheme()));
        CAtlArray<PAGE_ID> pages;
        group->GetPageIDs(pages);
        for (size_t p = 0; p < pages.GetCount(); ++p) {
            const std::string label
                = groupLabel + " page " + std::to_string(p) + " " + Utf8(CAtlString(pages[p].GetText()));
            const boost::shared_ptr<IScrivPageModel> model = list->GetPageModel(pages[p]);
            auto* page = dynamic_cast<CScrivPageModel*>(model.get());
            if (!page) {
                picture.Add(label, "no model");
                continue;
            }
            picture.Add(label + " name", Utf8(page->GetPageName()));
            CComPtr<IORVANXMLWriter> writer;
            std::string written = "not written";
            if (SUCCEEDED(IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer.p)) && writer) {
                list->SaveToXML(writer, pages[p], XSAVE_DEFAULT, nullptr);
                written = writer->get_output().GetString();
            }
            picture.Add(label + " written", written);
            // Ids do not show in the written page, yet later records name
            // them. Objects only registered (an edit's new object, an old one
            // kept for undo) are neither shown nor saved: not part of it.
            CAtlArray<ANNOTATION_ID> shown;
            for (unsigned i = 0; i < page->GetForegroundAnnotationCount(); ++i)
                shown.Add(GetAnnotationIDForAnn(page->GetForegroundAnnotationByIndex(i)));
            picture.Add(label + " shown", IdsText(shown));
        }
    }

    const auto attachments
        = boost::dynamic_pointer_cast<CAttachmentsController>(document.GetAttachmentsController());
    CComPtr<IORVANXMLWriter> attachmentWriter;
    if (attachments && SUCCEEDED(IORVANXMLWriter::CreateORVANXMLWriterOnString(&attachmentWriter.p))
        && attachmentWriter) {
        attachments->SaveToXML(attachmentWriter, XSAVE_DEFAULT);
        picture.Add("attachments", attachmentWriter->get_output().GetString());
    }

    std::string statements;
    if (const boost::shared_ptr<CScrivletRdf> rdf = document.GetRdf()) {
        for (const std::string& line : LessonRdfFixture::Statements(rdf->getMasterGraph()))
            statements += line + "\n";
    }
    picture.Add("metadata", statements);

    std::string gradebook;
    if (const boost::shared_ptr<CScrivletAssessmentXml> xml = document.GetXml()) {
        const Voxtal::ByteBuffer printed
            = Voxtal::XmlSchema::PrintDocUTF8(xml->getMultiAssessmentXmlDoc(), false);
        if (printed)
            gradebook.assign(static_cast<const char*>(printed), *printed.Length);
        CAtlMap<CAtlString, boost::shared_ptr<Voxtal::XmlDocument>>* submissions = xml->GetSubmissionsMap();
        std::vector<std::string> keys;
        for (POSITION at = submissions ? submissions->GetStartPosition() : nullptr; at;)
            keys.push_back(Utf8(submissions->GetNextKey(at)));
        std::sort(keys.begin(), keys.end());
        for (const std::string& key : keys)
            gradebook += "\nsubmission " + key;
    }
    picture.Add("gradebook", gradebook);
    return picture;
}

// One edit of a lesson. By default it runs inside a command of `type` that
// the check opens for `pointer` (the all-users pointer -1 unless a pen's)
// as the host does; an edit that opens its own command runs bare, and what
// it did before opening it (a stroke joining handwriting, say) is not the
// command's to undo.
struct Edit {
    tagUNDOREDOTYPE type = UNDOREDO_NOUNDOREDONAME;
    POINTER_ID pointer = POINTER_ID();
    std::function<void()> run;
    bool opensOwnCommand = false;
};

inline ::testing::AssertionResult SamePicture(const LessonPicture& expected, const LessonPicture& actual)
{
    if (expected == actual)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the lesson differs:\n" << expected.Diff(actual);
}

// Runs the edit as one command, then undoes and redoes it twice: after each
// undo the lesson must be as before the command, after each redo as after
// it. The edit must change the lesson and leave exactly one new record.
inline void ExpectRoundTrip(CScrivletDocument& document, const Edit& edit)
{
    auto& manager = *static_cast<CUndoRedoManager*>(document.GetUndoRedoManager());
    LessonPicture before = TakePicture(document);
    const unsigned records = manager.GetUndoCount();
    if (edit.opensOwnCommand) {
        // The lesson as the edit's command opens. The listener stays with
        // the hub, asleep afterwards.
        auto atStart = std::make_shared<std::vector<LessonPicture>>();
        auto listening = std::make_shared<bool>(true);
        CScrivletDocument* lesson = &document;
        document.GetNotifier()->CommandStarted += [lesson, atStart, listening](tagUNDOREDOTYPE) {
            if (*listening && atStart->empty())
                atStart->push_back(TakePicture(*lesson));
        };
        edit.run();
        *listening = false;
        if (!atStart->empty())
            before = atStart->front();
    } else {
        const int status = manager.StartCommand(edit.type, edit.pointer, 0, CAtlString());
        ASSERT_EQ(5, status) << "the command did not open";
        edit.run();
        manager.FinishCommand(status, edit.pointer);
    }
    const LessonPicture after = TakePicture(document);
    ASSERT_TRUE(before != after) << "the edit changed nothing";
    ASSERT_EQ(records + 1, manager.GetUndoCount()) << "the edit left no record of its own";
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_TRUE(manager.CanUndo());
        manager.Undo();
        EXPECT_TRUE(SamePicture(before, TakePicture(document))) << "after undo";
        ASSERT_TRUE(manager.CanRedo());
        manager.Redo();
        EXPECT_TRUE(SamePicture(after, TakePicture(document))) << "after redo";
    }
}

// A new lesson ("Group1" with its page) and `pageCount - 1` more pages added
// through the page list, on a recording host that shows the first page, with
// a recording tool manager and session manager in place. Nothing to undo.
// One at a time: the tool manager is the process's, and a lesson going
// takes it along (a second lesson beside it is a plain MakeNewTestLesson).
class RoundTripLesson {
public:
    explicit RoundTripLesson(unsigned pageCount = 1)
    {
        document->SetSVVoxtalManager(&voting);
        voting.SetDocument(document);
        const boost::shared_ptr<IPageListController> pageList = document->GetPageListController();
        for (unsigned i = 1; i < pageCount; ++i)
            pageList->AddPage(0xFFFFFFFFu);
        CAtlArray<PAGE_ID> ids;
        document->GetPageListModel()->GetPageIDs(ids);
        for (size_t i = 0; i < ids.GetCount(); ++i)
            pages.push_back(ids[i]);
        if (!pages.empty())
            host.SetCurrentPageAnswer(pages[0]);
        Manager().EmptyUndoRedoHistory(0);
        host.ClearCalls();
    }
    ~RoundTripLesson()
    {
        voting.SetDocument(nullptr);
        document->SetSVVoxtalManager(nullptr);
    }
    RoundTripLesson(const RoundTripLesson&) = delete;
    RoundTripLesson& operator=(const RoundTripLesson&) = delete;

    CUndoRedoManager& Manager() { return *static_cast<CUndoRedoManager*>(document->GetUndoRedoManager()); }
    boost::shared_ptr<IScrivPageController> Controller(size_t page = 0)
    {
        return document->GetPageListController()->GetPageController(pages.at(page));
    }
    CScrivPageModel* Model(size_t page = 0)
    {
        return dynamic_cast<CScrivPageModel*>(
            document->GetPageListModel()->GetPageModel(pages.at(page)).get());
    }
    // Puts the object on top of the page outside any command, so that it
    // is part of the lesson before the edit under test.
    ANNOTATION_ID Place(IAnnotation4Base* object, size_t page = 0)
    {
        const boost::shared_ptr<IScrivPageController> controller = Controller(page);
        const ANNOTATION_ID id = controller->AddToMasterList(object, true);
        EXPECT_EQ(S_OK, controller->AddToForeground(id, 0xFFFFFFFFu, nullptr, POINTER_ID()));
        return id;
    }
    void Check(const Edit& edit) { ExpectRoundTrip(*document, edit); }

    // Listed before the document: in place before it, gone after it.
    boost::shared_ptr<mosaiq::test::RecordingToolManager> tools
        = boost::make_shared<mosaiq::test::RecordingToolManager>();
    mosaiq::test::ScopedToolManager scopedTools { tools };
    mosaiq::test::RecordingDocumentParent host;
    mosaiq::test::RecordingSVManager voting;
    boost::shared_ptr<CScrivletDocument> document = mosaiq::test::MakeNewTestLesson(&host);
    std::vector<PAGE_ID> pages;
};

// A test suite over a round-trip lesson made afresh by each Reset, with
// the ink and text object makers entered once.
class RoundTripFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        RegisterInkAnnotations();
        RegisterTextTableQuestionAnnotations();
    }
    void NewLesson(unsigned pageCount)
    {
        // The old lesson goes first: it takes the host's tool manager with it.
        lesson.reset();
        lesson = std::make_unique<RoundTripLesson>(pageCount);
        controller = boost::dynamic_pointer_cast<CScrivPageController>(lesson->Controller(0));
    }

    std::unique_ptr<RoundTripLesson> lesson;
    boost::shared_ptr<CScrivPageController> controller;
};

} // namespace undoroundtrip

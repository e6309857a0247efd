#pragma once

// What the undo tests share: a lesson on a recording host with pages of
// its own, a change that renames a real page and logs its calls, and a log
// of the undo manager's events.

#include "CScrivPageModel.h"
#include "CScrivletDocument.h"
#include "CUndoBitOnOnePage.h"
#include "CUndoRedoManager.h"
#include "CUndoRedoRecord.h"
#include "IPageListController.h"
#include "IScrivPageController.h"
#include "MakeTestLesson.h"
#include "RecordingDocumentParent.h"
#include "pagelistmodel.h"

#include <QString>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace undotest {

inline std::string Text(const CAtlString& text)
{
    return QString::fromWCharArray(text.GetString(), text.GetLength()).toStdString();
}
inline std::string Text(const PAGE_ID& page)
{
    return Text(CAtlString(page.GetText()));
}

using Log = std::vector<std::string>;

// A change on one page: undo gives the page the name it had, redo the new
// one; both log "undo <tag>" or "redo <tag>" and answer as the test says.
class TestBit : public CUndoBitOnOnePage {
public:
    TestBit(Log& log, std::string tag, const boost::shared_ptr<IScrivPageController>& controller,
        const CAtlArray<ANNOTATION_ID>& ids, CScrivPageModel* page, CAtlString before, CAtlString after)
        : CUndoBitOnOnePage(controller, ids)
        , m_log(log)
        , m_tag(std::move(tag))
        , m_page(page)
        , m_before(std::move(before))
        , m_after(std::move(after))
    {
    }

    bool undoAnswer = true;
    bool redoAnswer = true;
    bool validAnswer = true;
    // The download this change concerns; -1 for none.
    long download = -1;

    bool Undo() override
    {
        m_log.push_back("undo " + m_tag);
        if (m_page)
            m_page->SetPageName(m_before);
        return undoAnswer;
    }
    bool Redo() override
    {
        m_log.push_back("redo " + m_tag);
        if (m_page)
            m_page->SetPageName(m_after);
        return redoAnswer;
    }
    bool ValidateUndoSequence(int mode, int record, int bit) override
    {
        m_log.push_back("valid " + m_tag + " " + std::to_string(mode) + " " + std::to_string(record) + " "
            + std::to_string(bit));
        return validAnswer;
    }
    bool IsDownloadInBit(long asked) override
    {
        m_log.push_back("download " + m_tag);
        return asked == download;
    }

private:
    Log& m_log;
    std::string m_tag;
    CScrivPageModel* m_page;
    CAtlString m_before;
    CAtlString m_after;
};

// A change that is not tied to one page.
class TestLessonWideBit : public CUndoBit {
public:
    bool Undo() override { return true; }
    bool Redo() override { return true; }
};

// A change of pages or groups, as the constructors of its base name them.
class TestPageBit : public CUndoBit {
public:
    using CUndoBit::CUndoBit;
    bool Undo() override { return true; }
    bool Redo() override { return true; }
};

// A lesson with pages of its own; the host shows the first. Events of the
// undo manager are logged as "<event> <argument>".
class UndoLesson {
public:
    explicit UndoLesson(int pageCount)
    {
        CPageListModel& list = *boost::dynamic_pointer_cast<CPageListModel>(document->GetPageListModel());
        for (int i = 0; i < pageCount; ++i)
            pages.push_back(list.AddPage(0xFFFFFFFFu));
        if (!pages.empty())
            host.SetCurrentPageAnswer(pages[0]);
        CScrivletNotifier& hub = *document->GetNotifier();
        hub.CommandStarted +=
            [this](tagUNDOREDOTYPE type) { events.push_back("CommandStarted " + std::to_string(int(type))); };
        hub.CommandFinishing += [this]() { events.push_back("CommandFinishing"); };
        hub.UndoRedoStateChanged += [this]() { events.push_back("UndoRedoStateChanged"); };
        hub.CommandCancelled += [this](CMD_CANCEL_REASON reason) {
            events.push_back("CommandCancelled " + std::to_string(int(reason)));
        };
        hub.PageThumbnailInvalidated +=
            [this](PAGE_ID page) { events.push_back("PageThumbnailInvalidated " + Text(page)); };
        events.clear();
        host.ClearCalls();
    }

    CUndoRedoManager& Manager() { return *static_cast<CUndoRedoManager*>(document->GetUndoRedoManager()); }
    boost::shared_ptr<IScrivPageController> Controller(size_t page)
    {
        return document->GetPageListController()->GetPageController(pages.at(page));
    }
    CScrivPageModel* Model(size_t page)
    {
        return dynamic_cast<CScrivPageModel*>(
            document->GetPageListModel()->GetPageModel(pages.at(page)).get());
    }
    std::string Name(size_t page) { return Text(Model(page)->GetPageName()); }

    // A change of page `page` from name `before` to `after`.
    boost::shared_ptr<TestBit> Bit(const std::string& tag, size_t page, const char* before = "",
        const char* after = "", std::initializer_list<ANNOTATION_ID> ids = {})
    {
        CAtlArray<ANNOTATION_ID> list;
        for (ANNOTATION_ID id : ids)
            list.Add(id);
        return boost::make_shared<TestBit>(log, tag, Controller(page), list, Model(page),
            CAtlString(QString::fromUtf8(before).toStdWString().c_str()),
            CAtlString(QString::fromUtf8(after).toStdWString().c_str()));
    }

    // One finished command of the pointer holding the given changes; the
    // page shows their new names as after a real edit.
    void Command(const std::vector<boost::shared_ptr<TestBit>>& bits, POINTER_ID pointer = POINTER_ID(),
        tagUNDOREDOTYPE type = UNDOREDO_RENAMEPAGE, unsigned flags = 0)
    {
        const int status = Manager().StartCommand(type, pointer, flags, CAtlString());
        ASSERT_EQ(status, 5);
        for (const boost::shared_ptr<TestBit>& bit : bits) {
            bit->Redo();
            Manager().GetUndoRedoRecord(pointer)->AddUndoBit(bit);
        }
        log.clear();
        Manager().FinishCommand(status, pointer);
    }

    // The host's SetCurrentPage calls, by page.
    std::vector<std::string> PagesShown() const
    {
        std::vector<std::string> shown;
        for (const auto& call : host.Calls()) {
            if (call.operation == "SetCurrentPage")
                shown.push_back(Text(call.arguments.at(0)));
        }
        return shown;
    }

    // Declared before the document, so that they outlive its hub.
    Log log;
    Log events;
    mosaiq::test::RecordingDocumentParent host;
    boost::shared_ptr<CScrivletDocument> document = mosaiq::test::MakeTestLesson(&host);
    std::vector<PAGE_ID> pages;
};

} // namespace undotest

#pragma once

// A lesson of two groups (three pages and two) on a recording host, and
// what the whole lesson looks like as text: groups with their titles,
// themes and pages, the display order, each page as the page list writes it
// with its own attributes, the attachments and the master RDF graph. A
// round trip runs one edit inside a command opened as the host opens one,
// then undoes and redoes it twice: undo must give back the lesson as it was
// before the command, redo the lesson as the command left it.

#include "CScrivPageModel.h"
#include "CScrivletDocument.h"
#include "CScrivletRdf.h"
#include "CVoxtalPageAttr.h"
#include "GXBrushConfigure.h"
#include "IAttachmentsModel.h"
#include "IGroupListController.h"
#include "IGroupListModel.h"
#include "IGroupModel.h"
#include "IORVANXMLWriter.h"
#include "IPageListController.h"
#include "IPublicAttachmentInfo.h"
#include "IScrivPageController.h"
#include "IUndoRedoManager.h"
#include "MakeTestLesson.h"
#include "RecordingDocumentParent.h"
#include "Assessment/IAssessmentManager.h"
#include "Voxtal/RDFGraph.h"
#include "pagelistcontroller.h"
#include "pagelistmodel.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace undoroundtrip {

inline std::string Text(const CAtlString& text)
{
    return QString::fromWCharArray(text.GetString(), text.GetLength()).toStdString();
}
inline std::string Text(const CAtlStringA& text)
{
    return std::string(text.GetString(), size_t(text.GetLength()));
}
inline std::string Text(const PAGE_ID& id)
{
    return Text(CAtlString(id.GetText()));
}
inline std::string Text(const tagGROUPID& id)
{
    return Text(CAtlString(id.GetText()));
}

using Lines = std::vector<std::string>;

class LessonRoundTrip {
public:
    LessonRoundTrip()
    {
        for (int size : { 3, 2 }) {
            const tagGROUPID group = document->GetGroupListModel()->AddGroup(0xFFFFFFFFu);
            groups.push_back(group);
            for (int i = 0; i < size; ++i) {
                const PAGE_ID page = PageList().AddPage(0xFFFFFFFFu);
                document->GetGroupListModel()->GetGroup(group)->AddPage(page, 0xFFFFFFFFu);
                pages.push_back(page);
            }
        }
        document->GetGroupListModel()->RefreshAllGroups();
        host.SetCurrentPageAnswer(pages[0]);
    }

    CPageListModel& PageList()
    {
        return *boost::dynamic_pointer_cast<CPageListModel>(document->GetPageListModel());
    }
    IPageListController& Pages() { return *document->GetPageListController(); }
    IGroupListController& Groups() { return *document->GetGroupListController(); }
    IUndoRedoManager& Manager() { return *document->GetUndoRedoManager(); }
    boost::shared_ptr<IScrivPageController> Controller(size_t page)
    {
        return Pages().GetPageController(pages.at(page));
    }
    boost::shared_ptr<IScrivPageModel> Model(size_t page) { return PageList().GetPageModel(pages.at(page)); }

    // The lesson as text, one line per fact, so that a failed comparison
    // shows the lines that differ.
    Lines Shot()
    {
        Lines lines;
        const boost::shared_ptr<IGroupListModel> groupList = document->GetGroupListModel();
        lines.push_back("lesson theme " + Text(groupList->GetAllGroups()->GetGroupTheme()));
        CAtlArray<tagGROUPID> groupIds;
        groupList->GetGroupIDs(groupIds);
        for (size_t g = 0; g < groupIds.GetCount(); ++g) {
            const boost::shared_ptr<IGroupModel> group = groupList->GetGroup(groupIds[g]);
            std::string line = "group " + Text(groupIds[g]);
            if (group) {
                line += " \"" + Text(group->GetTitle()) + "\" theme " + Text(group->GetGroupTheme()) + ":";
                CAtlArray<PAGE_ID> ids;
                group->GetPageIDs(ids);
                for (size_t i = 0; i < ids.GetCount(); ++i)
                    line += " " + Text(ids[i]);
            }
            lines.push_back(line);
        }
        CAtlArray<PAGE_ID> display;
        PageList().GetPageIDs(display);
        std::string order = "display";
        for (size_t i = 0; i < display.GetCount(); ++i)
            order += " " + Text(display[i]);
        lines.push_back(order);
        for (size_t i = 0; i < display.GetCount(); ++i)
            PageLines(display[i], lines);

        CAtlArray<tagATTACHMENT_ID> attachments;
        document->GetAttachmentsModel()->GetAttachmentIDs(attachments);
        for (size_t i = 0; i < attachments.GetCount(); ++i) {
            boost::shared_ptr<IPublicAttachmentInfo> info;
            document->GetAttachmentsModel()->GetAttachmentInfo(attachments[i], &info);
            lines.push_back("attachment " + Text(CAtlString(attachments[i]))
                + (info ? " \"" + Text(info->GetDisplayName()) + "\" " + Text(info->GetHREF()) : " (no record)"));
        }
        for (const std::string& statement : Statements())
            lines.push_back("rdf " + statement);
        return lines;
    }

    // Runs the edit inside a command of the type for the pointer, as the
    // host does, then undoes and redoes it twice.
    void RoundTrip(const std::function<void()>& edit, tagUNDOREDOTYPE type = tagUNDOREDOTYPE(0),
        POINTER_ID pointer = POINTER_ID())
    {
        const Lines before = Shot();
        const int status = Manager().StartCommand(type, pointer, 0, CAtlString());
        edit();
        Manager().FinishCommand(status, pointer);
        const Lines after = Shot();
        ASSERT_NE(before, after) << "the edit changed nothing";
        for (int round = 1; round <= 2; ++round) {
            ASSERT_TRUE(Manager().CanUndo()) << "round " << round;
            Manager().Undo();
            EXPECT_EQ(before, Shot()) << "after undo, round " << round;
            ASSERT_TRUE(Manager().CanRedo()) << "round " << round;
            Manager().Redo();
            EXPECT_EQ(after, Shot()) << "after redo, round " << round;
        }
    }

    // Declared before the document, so that it outlives the lesson.
    mosaiq::test::RecordingDocumentParent host;
    boost::shared_ptr<CScrivletDocument> document = mosaiq::test::MakeTestLesson(&host);
    std::vector<tagGROUPID> groups;
    std::vector<PAGE_ID> pages;

private:
    void PageLines(const PAGE_ID& id, Lines& lines)
    {
        const boost::shared_ptr<IScrivPageModel> page = PageList().GetPageModel(id);
        if (!page) {
            lines.push_back("page " + Text(id) + " (no model)");
            return;
        }
        CRect shade;
        const unsigned shadeState = page->GetScreenShade(shade);
        const GXBrushConfigure& brush = page->GetBackgroundBrush();
        const CVoxtalPageAttr* attributes = page->GetVoxtalPageAttr();
        lines.push_back("page " + Text(id) + " \"" + Text(page->GetPageName()) + "\" guid " + Text(page->GetXmlId())
            + " kind " + std::to_string(attributes ? attributes->m_kind : -1) + " theme " + Text(page->GetThemeID())
            + " colour " + std::to_string(page->GetBackgroundColor()) + " brush "
            + std::to_string(int(brush.GetActiveBrushType())) + "/" + std::to_string(brush.m_ID) + " patterns "
            + (page->GetProtectedRepeatingPattern() ? "R" : "-")
            + (page->GetProtectedNonRepeatingPattern() ? "N" : "-") + " shade " + std::to_string(shadeState) + " "
            + std::to_string(shade.left) + "," + std::to_string(shade.top) + "," + std::to_string(shade.right) + ","
            + std::to_string(shade.bottom) + " script \"" + Text(page->GetPageScript()) + "\"");
        CComPtr<IORVANXMLWriter> writer;
        EXPECT_EQ(S_OK, IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer.p));
        PageList().SaveToXML(writer, id, XSAVE(0), nullptr);
        lines.push_back("written " + Text(writer->get_output()));
    }

    // The master graph's statements as sorted N-Triples, blank nodes masked.
    Lines Statements()
    {
        Lines out;
        const boost::shared_ptr<CScrivletRdf> rdf = document->GetRdf();
        const boost::shared_ptr<IAssessmentManager> assessments = document->GetAssessmentManager();
        const boost::shared_ptr<Voxtal::RDF::Graph> graph = assessments ? assessments->GetRdfGraph() : nullptr;
        if (!rdf || !graph)
            return out;
        const Voxtal::StringBuffer text
            = graph->Serialize(Voxtal::RDF::Graph::SerializationFormats::NTriples, rdf->getNamespaceBindings());
        QStringList list = QString::fromUtf16(static_cast<const char16_t*>(text)).split('\n', Qt::SkipEmptyParts);
        static const QRegularExpression blank(QStringLiteral("_:[A-Za-z0-9._-]+"));
        for (QString& line : list)
            line = line.trimmed().replace(blank, QStringLiteral("_:b"));
        list.sort();
        for (const QString& line : list)
            out.push_back(line.toStdString());
        return out;
    }
};

} // namespace undoroundtrip

#pragma once

// A quiz lesson for the tests of imports: a lesson file of a title page and
// a choice question with the response metadata and gradebook a lesson file
// holds, and a lesson made to run an assessment of its own.

#include "CScrivletAssessmentXml.h"
#include "CScrivletDocument.h"
#include "CScrivletRdf.h"
#include "CZipHelper.h"
#include "GroupHelper.h"
#include "IGroupListModel.h"
#include "IPageListController.h"
#include "IPageListModel.h"
#include "IScrivPageController.h"
#include "IScrivPageModel.h"
#include "LessonRdfFixture.h"
#include "MakeTestLesson.h"
#include "Voxtal/XmlSchema.h"
#include "WorkingSetTestLesson.h"

#include <QDir>
#include <QString>
#include <gtest/gtest.h>

// A gradebook of one assessment: its title page and one question page.
inline QByteArray QuizLessonGradebook(
    const QString& assessment, const QString& titleUrn, const QString& questionUrn)
{
    return QString(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<voxtal:gradebook xmlns:voxtal=\"http://orvan.example/2008/voxtal/\" xml:id=\"gradebook\">"
        "<voxtal:assessment xml:id=\"%1\" voxtal:resourceid=\"%2\"><voxtal:questions>"
        "<voxtal:question voxtal:resourceid=\"%3\" xml:id=\"question.1\" voxtal:supported=\"\"/>"
        "</voxtal:questions><voxtal:presentations voxtal:mimetype=\"text/plain\">"
        "<voxtal:presentation voxtal:resourceid=\"%3\"/></voxtal:presentations>"
        "<voxtal:submissions xml:id=\"submissions.%1\"/></voxtal:assessment></voxtal:gradebook>")
        .arg(assessment, titleUrn, questionUrn)
        .toUtf8();
}

// A quiz lesson file: its title page and a choice question, with the
// response metadata and gradebook a lesson file holds. Empty when it was not
// written.
inline QString QuizLessonFile(const QString& sources)
{
    const QString oldId = QString::fromUtf16(LessonRdfFixture::OldAssessmentId());
    const QString content = sources + "/quiz";
    QDir().mkpath(content);
    WorkingSetTestLesson::WriteBytes(content + "/imsmanifest.xml",
        "<?xml version=\"1.0\"?><manifest identifier=\"m\"><resources><resource identifier=\"pages\">"
        "<file href=\"page0.svg\"/><file href=\"page1.svg\"/></resource></resources></manifest>");
    WorkingSetTestLesson::WriteBytes(
        content + "/page0.svg", "<svg width=\"800\" height=\"600\" xml:id=\"page.title\"></svg>");
    WorkingSetTestLesson::WriteBytes(
        content + "/page1.svg", "<svg width=\"800\" height=\"600\" xml:id=\"page.choice\"></svg>");
    WorkingSetTestLesson::WriteBytes(content + "/metadata.rdf", LessonRdfFixture::MetadataRdf());
    WorkingSetTestLesson::WriteBytes(content + "/assessment.xml",
        QuizLessonGradebook(
            oldId, "urn:com.orvanco.scrivlet:page.title", "urn:com.orvanco.scrivlet:page.choice"));
    const QString lessonFile = sources + "/quiz.scrivlet";
    if (!CZipHelper::ZipFolderToFile(
            COrvanDirectoryPath(CAtlString(content)), WorkingSetTestLesson::PathOf(lessonFile)))
        return QString();
    return lessonFile;
}

// The target runs an assessment of its own on its first page.
inline ::testing::AssertionResult QuizLessonOwnAssessment(CScrivletDocument& document, const QString& sources)
{
    const boost::shared_ptr<CScrivletRdf> rdf = document.GetRdf();
    const boost::shared_ptr<CScrivletAssessmentXml> gradebook = document.GetXml();
    if (!rdf || !gradebook)
        return ::testing::AssertionFailure() << "no response data";
    const PAGE_ID first = CGroupHelper::GetIDFromIndex(&document, tagGROUPID(), 0);
    const QString ownUrn = QString(document.GetPageListModel()->GetPageModel(first)->GetPageUrn());
    if (!gradebook->loadXmlFromString(reinterpret_cast<const char16_t*>(
            QString::fromUtf8(QuizLessonGradebook("assessment.OWN", ownUrn, ownUrn)).utf16())))
        return ::testing::AssertionFailure() << "the gradebook did not load";
    rdf->add(CAtlString(WorkingSetTestLesson::WriteBytes(sources + "/own.rdf",
        "<?xml version=\"1.0\"?><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\""
        " xmlns:voxtal=\"http://orvan.example/2008/voxtal/\">"
        "<rdf:Description rdf:about=\"urn:com.orvanco.voxtal:assessment.OWN\">"
        "<voxtal:feedback>http://orvan.example/2008/voxtal/feedback#never</voxtal:feedback>"
        "</rdf:Description></rdf:RDF>")));
    return ::testing::AssertionSuccess();
}

// The same kind of lesson made by the library itself, so that its pages and
// metadata agree: a cover page and a choice question of two choices, the
// question's statements as the lesson writes them and a gradebook naming
// both pages. Saved into the folder; empty when it was not.
inline QString QuizLessonMadeFile(const QString& folder)
{
    const boost::shared_ptr<CScrivletDocument> quiz = mosaiq::test::MakeNewTestLesson();
    const tagGROUPID group = quiz->GetGroupListModel()->GetGroupFromIndex(0);
    const boost::shared_ptr<IPageListController> pages = quiz->GetPageListController();
    pages->AddPage(1);
    const PAGE_ID cover = CGroupHelper::GetIDFromIndex(quiz.get(), tagGROUPID(), 0);
    const PAGE_ID question = CGroupHelper::GetIDFromIndex(quiz.get(), tagGROUPID(), 1);
    pages->AddQuizCoverPage(group, cover, L"Fractions", L"Maths", L"Numbers", L"Quiz", [] {});
    const boost::shared_ptr<IScrivPageModel> coverModel = quiz->GetPageListModel()->GetPageModel(cover);
    quiz->GetRdf()->addPageRdf(coverModel, pages->GetPageController(cover), false, false);
    if (FAILED(pages->GetPageController(question)->CreateQuestion(
            CAtlStringA(
                "<question plaintext='Which?' format='choice' labelstyle='upper-alpha' correct='2' "
                "points='2'><choice label='1' plaintext='A'/><choice label='2' plaintext='B'/></question>"),
            nullptr, false)))
        return QString();
    const QString gradebook
        = QString::fromUtf8(QuizLessonGradebook("assessment.QUIZ", QString(coverModel->GetPageUrn()),
            QString(quiz->GetPageListModel()->GetPageModel(question)->GetPageUrn())));
    CAtlString token;
    if (FAILED(quiz->GetTempFileManager()->InsertAssessmentXml(
            Voxtal::XmlSchema::NewDoc(reinterpret_cast<const char16_t*>(gradebook.utf16())), L"assessment",
            token)))
        return QString();
    const QString file = folder + "/made-quiz.scrivlet";
    if (quiz->SaveToScrivletFile(WorkingSetTestLesson::PathOf(file), nullptr, false, false, false) != S_OK)
        return QString();
    return file;
}

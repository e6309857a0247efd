#pragma once

// A lesson with question pages built from real question objects, for the
// keeper's page, title-page and attribute tests: the lesson's own keeper and
// assessment manager, page models with chosen page ids, choice and input
// objects, and a page controller that records the question records handed
// to it. Saved metadata is read back through librdf as N-Triples with the
// blank-node labels and new ids masked, so it compares with golden texts.

#include "AnnotationFactory.h"
#include "Assessment/AssessmentVocabulary.h"
#include "Assessment/IAssessmentManager.h"
#include "CAnnotationManipulator.h"
#include "CLongProp.h"
#include "CQuestionAttributes.h"
#include "CQuestionUtilities.h"
#include "CScrivPageController.h"
#include "CScrivPageModel.h"
#include "CScrivletDocument.h"
#include "CScrivletRdf.h"
#include "CStringAProp.h"
#include "CStringProp.h"
#include "CVoxtalPageAttr.h"
#include "MakeTestLesson.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "Voxtal/RDFGraph.h"

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace LessonPageRdfFixture {

inline std::string Text(const char16_t* text)
{
    return QString::fromUtf16(text ? text : u"").toStdString();
}

inline std::string Text(const Voxtal::StringBuffer& text)
{
    return Text(static_cast<const char16_t*>(text));
}

inline std::string Text(const CAtlString& text)
{
    return QString::fromWCharArray(text.GetString(), text.GetLength()).toStdString();
}

inline std::string Text(const CAtlStringA& text)
{
    return std::string(text.GetString(), size_t(text.GetLength()));
}

inline ANNOTATION_ID ObjectId(IAnnotation4Base* object)
{
    CLongProp id(PROPERTYID(7), -1);
    if (object)
        object->GetProperty(&id);
    return ANNOTATION_ID(uint64_t(id.m_Value) & 0xFFFFFFFFu);
}

// A question object with its record.
inline CComPtr<IAnnotation4Base> Question(const char* format, const char* labelStyle, const char* correct,
    const char* points = "2", const wchar_t* gradingOption = L"")
{
    return CQuestionUtilities::CreateQuestionAnnotation(L"1", 60, L"Question", 600, format, labelStyle,
        correct, points, "maths;sums", "Because", gradingOption, nullptr, nullptr);
}

// A page object students answer with: its object id, label and choice value.
inline CComPtr<IAnnotation4Base> Responder(
    ANNOTATION_TYPE type, const wchar_t* guid, int label = 0, const char* value = "")
{
    CComPtr<IAnnotation4Base> object = CreateAnnotationObject(type, nullptr);
    if (!object)
        return object;
    object->PutProperty(CStringProp(PROPERTYID(71), CAtlString(guid)));
    if (label > 0) {
        const std::string record = "<choicetext label='" + std::to_string(label) + "'/>";
        object->PutProperty(CStringAProp(PROPERTYID(76), CAtlStringA(record.c_str())));
    }
    object->PutProperty(CStringAProp(PROPERTYID(106), CAtlStringA(value)));
    return object;
}

// Keeps every question record handed over, as it was then.
class RecordingController : public CScrivPageController {
public:
    using CScrivPageController::CScrivPageController;
    long SetQuestionAttributes(
        ANNOTATION_ID id, const boost::shared_ptr<const CQuestionAttributes>& attributes) override
    {
        ids.push_back(id);
        records.push_back(attributes ? *attributes : CQuestionAttributes());
        return S_OK;
    }
    std::vector<ANNOTATION_ID> ids;
    std::vector<CQuestionAttributes> records;
};

class Lesson {
public:
    Lesson()
        : document(mosaiq::test::MakeTestLesson())
    {
        RegisterTextTableQuestionAnnotations();
        rdf = document->GetRdf();
        manager = document->GetAssessmentManager();
    }

    // A page of the kind with the page id, and its recording controller.
    boost::shared_ptr<CScrivPageModel> Page(const wchar_t* pageId, int kind = 2)
    {
        auto model = boost::make_shared<CScrivPageModel>(
            document.get(), PAGE_ID((std::wstring(pageId) + L".svg").c_str()), CAtlString(pageId));
        model->setNewPageGuid(pageId);
        model->GetVoxtalPageAttr()->m_kind = kind;
        controllers.push_back(boost::make_shared<RecordingController>(document.get(), model));
        return model;
    }
    RecordingController& ControllerOf(size_t index) { return *controllers.at(index); }
    boost::shared_ptr<IScrivPageController> Controller(size_t index = 0) { return controllers.at(index); }

    // Shown on the page without going through a controller, so no metadata
    // is written yet.
    static ANNOTATION_ID Put(
        const boost::shared_ptr<CScrivPageModel>& page, const CComPtr<IAnnotation4Base>& object)
    {
        EXPECT_TRUE(object);
        if (!object)
            return 0;
        const ANNOTATION_ID id = page->AddToMasterList(object, true);
        EXPECT_EQ(S_OK, page->AddToForeground(id, 0xFFFFFFFFu));
        return id;
    }

    // A choice page: the question and the choices x, y, z labelled 1 to 3.
    boost::shared_ptr<CScrivPageModel> ChoicePage(
        const wchar_t* pageId, const char* format, const char* correct)
    {
        boost::shared_ptr<CScrivPageModel> page = Page(pageId);
        Put(page, Question(format, "upper-alpha", correct));
        // Put out of label order: the statements follow the labels.
        Put(page, Responder(ANNOTATION_QUESTIONCHOICE, L"choice.z", 3, "z"));
        Put(page, Responder(ANNOTATION_QUESTIONCHOICE, L"choice.x", 1, "x"));
        Put(page, Responder(ANNOTATION_QUESTIONCHOICE, L"choice.y", 2, "y"));
        return page;
    }

    boost::shared_ptr<Voxtal::RDF::Graph> Master() { return manager->GetRdfGraph(); }

    // The objects of the master graph's statements with this subject and
    // predicate (a blank subject is reached through the page's answer).
    std::vector<std::string> Values(const char16_t* subject, const char16_t* predicate)
    {
        using Types = Voxtal::RDF::Node::Types;
        std::vector<std::string> values;
        if (!Master())
            return values;
        Voxtal::RDF::Graph::TripleList found;
        Master()->FindTriples(found, subject, Types::Uri, predicate, nullptr, Types::Literal, nullptr);
        for (const auto& triple : found)
            values.push_back(Text(static_cast<const char16_t*>(*(*triple->ObjectNode)->Text)));
        std::sort(values.begin(), values.end());
        return values;
    }
    std::vector<std::string> AnswerValues(const char16_t* page, const char16_t* predicate)
    {
        using Types = Voxtal::RDF::Node::Types;
        std::vector<std::string> values;
        if (!Master())
            return values;
        const boost::shared_ptr<Voxtal::RDF::Triple> found = Master()->FindOneTripleViaIntermediateBlankNode(
            page, RDF_PREDICATE_QUESTIONANSWER, predicate, Types::Uri);
        if (found)
            values.push_back(Text(static_cast<const char16_t*>(*(*found->ObjectNode)->Text)));
        return values;
    }
    int StatementCount(const boost::shared_ptr<Voxtal::RDF::Graph>& graph)
    {
        Voxtal::RDF::Graph::TripleList all;
        return graph ? graph->FindTriples(all, nullptr, Voxtal::RDF::Node::Types::Uri, nullptr, nullptr,
                   Voxtal::RDF::Node::Types::Literal, nullptr)
                     : -1;
    }

    // The master graph saved as "metadata.rdf", read back through librdf
    // and written as sorted N-Triples lines with labels and new ids masked.
    std::string SavedNTriples()
    {
        const QString path = folder.filePath(QStringLiteral("metadata.rdf"));
        EXPECT_EQ(1, rdf->serializeRdfToFile(CAtlString(path.toStdWString().c_str())));
        const boost::shared_ptr<Voxtal::RDF::Graph> read
            = Voxtal::RDF::Graph::FromFile(reinterpret_cast<const char16_t*>(path.utf16()),
                Voxtal::RDF::Graph::SerializationFormats::RdfXml);
        EXPECT_TRUE(read);
        if (!read)
            return std::string();
        const Voxtal::StringBuffer text = read->Serialize(
            Voxtal::RDF::Graph::SerializationFormats::NTriples, rdf->getNamespaceBindings());
        return Masked(QString::fromUtf16(static_cast<const char16_t*>(text)));
    }
    static std::string Masked(const QString& ntriples)
    {
        QStringList lines = ntriples.split('\n', Qt::SkipEmptyParts);
        static const QRegularExpression blank(QStringLiteral("_:[A-Za-z0-9._-]+"));
        static const QRegularExpression fresh(QStringLiteral("\\b[0-9A-V]{25}\\b"));
        for (QString& line : lines)
            line = line.trimmed()
                       .replace(blank, QStringLiteral("_:b"))
                       .replace(fresh, QStringLiteral("NEWID"));
        lines.sort();
        return (lines.join('\n') + '\n').toStdString();
    }

    boost::shared_ptr<CScrivletDocument> document;
    boost::shared_ptr<CScrivletRdf> rdf;
    boost::shared_ptr<IAssessmentManager> manager;
    std::vector<boost::shared_ptr<RecordingController>> controllers;
    QTemporaryDir folder;
};

// The golden text of a test data file next to the tests.
inline std::string Golden(const char* name)
{
    QFile file(QStringLiteral(SCRIVLET_RDF_TEST_DATA "/") + QString::fromUtf8(name));
    if (!file.open(QIODevice::ReadOnly))
        return std::string("missing ") + name;
    return file.readAll().toStdString();
}

} // namespace LessonPageRdfFixture

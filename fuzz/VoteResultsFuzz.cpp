// A vote document from the response software, with a page, a correct answer
// and mode flags: parsed into responses and students, normalised, and made
// into the waiting-on and missing lists and every kind of histogram. A
// refused document changes nothing; every fragment parses back with
// TinyXML, lists one element per student or response it should, and no
// histogram of distinct answers has more than eleven bins. The waiting-on
// list and the bin of unanswered responses are the text the XML writer
// writes for the same elements.

#include "CComPtr.h"
#include "CQuestionAttributes.h"
#include "CVoxtalUtils.h"
#include "FuzzSupport.h"
#include "IORVANXMLWriter.h"
#include "TiXmlHelper.h"

#include <algorithm>
#include <boost/make_shared.hpp>
#include <initializer_list>
#include <tinyxml.h>
#include <utility>

namespace {

CAtlString VoteResultsFuzzWide(const std::string& utf8)
{
    return CAtlString(utf8.c_str());
}

// The fragment wrapped in a root, parsed; the number of children of the
// root and of their children.
void VoteResultsFuzzCount(const CAtlString& fragment, size_t& children, size_t& grandchildren)
{
    const CAtlStringA utf8((L"<xml>" + fragment + L"</xml>").GetString());
    const auto document = boost::make_shared<TiXmlDocument>();
    FUZZ_CHECK(TiXmlHelper::InitializeTiXmlDocumentFromText(document, utf8.GetString()) == S_OK);
    children = grandchildren = 0;
    for (TiXmlElement* child = document->RootElement()->FirstChildElement(); child;
         child = child->NextSiblingElement()) {
        ++children;
        for (TiXmlElement* inner = child->FirstChildElement(); inner; inner = inner->NextSiblingElement())
            ++grandchildren;
    }
}

// Empty elements written by the XML writer, each with its attributes, as
// wide text between an opening and a closing text.
class VoteResultsFuzzWriter {
public:
    VoteResultsFuzzWriter()
    {
        FUZZ_CHECK(IORVANXMLWriter::CreateORVANXMLWriterOnString(&m_writer.p) == S_OK);
    }
    void Element(const char* name, std::initializer_list<std::pair<const char*, CAtlString>> attributes)
    {
        m_writer->startElement(name);
        for (const auto& attribute : attributes)
            m_writer->WriteTextAttributeW(attribute.first, attribute.second.GetString());
        m_writer->endElement(name);
    }
    CAtlString Between(const wchar_t* open, const wchar_t* close)
    {
        return CAtlString(open) + CAtlString(m_writer->get_output().GetString()) + close;
    }

private:
    CComPtr<IORVANXMLWriter> m_writer;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<std::string> parts = mosaiq::fuzz::SplitAtNul(data, size, 4);
    const unsigned flags = parts[3].empty() ? 0 : static_cast<unsigned char>(parts[3][0]);
    const bool anonymous = flags & 1;
    const bool numberRequired = flags & 2;

    CAtlArray<RESPONSE> responses;
    CAtlArray<CStudentInfo> students;
    responses.Add(RESPONSE { L"r", L"1", L"R", L"p", L"2" });
    students.Add(CStudentInfo { L"s", L"1", L"S", L"", L"" });
    CAtlStringA state("old");
    const HRESULT result = CVoxtalUtils::ParseVoteResults(anonymous,
        CAtlStringA(parts[0].data(), int(parts[0].size())), responses, students, numberRequired, state);
    FUZZ_CHECK(result == S_OK || result == S_FALSE || result == E_INVALIDARG);
    if (result == E_INVALIDARG) {
        FUZZ_CHECK(state.IsEmpty());
        FUZZ_CHECK(responses.GetCount() == 1 && responses[0].id == L"r" && responses[0].value == L"2");
        FUZZ_CHECK(students.GetCount() == 1 && students[0].id == L"s");
        return 0;
    }

    const CAtlString page = parts[1].empty() && responses.GetCount() > 1 ? responses[1].question
                                                                         : VoteResultsFuzzWide(parts[1]);
    const PAGE_ID pageId(page);
    const CAtlString correct = VoteResultsFuzzWide(parts[2]);

    // Normalised with one attribute record fewer than pages.
    CAtlArray<PAGE_ID> pages;
    pages.Add(pageId);
    pages.Add(PAGE_ID(L"p"));
    CAtlArray<boost::shared_ptr<CQuestionAttributes>> attributes;
    attributes.Add(boost::shared_ptr<CQuestionAttributes>(new CQuestionAttributes));
    attributes[0]->m_strFormat = (flags & 4) ? "selection" : "choice";
    const size_t before = responses.GetCount();
    CVoxtalUtils::NormalizeResults(pages, attributes, responses);
    FUZZ_CHECK(responses.GetCount() == before && responses[0].value == L"2");

    size_t children = 0, grandchildren = 0;
    size_t waiting = 0;
    VoteResultsFuzzWriter waitingWriter;
    for (size_t i = 0; i < students.GetCount(); ++i) {
        for (size_t j = 0; j < students.GetCount(); ++j) {
            const CStudentInfo& student = students[j];
            if (student.id == students[i].id && student.submitted != L"true") {
                ++waiting;
                waitingWriter.Element("student",
                    { { "id", student.id }, { "number", student.number },
                        { "plaintext", student.plaintext } });
            }
        }
    }
    const CAtlString waitingOn = CVoxtalUtils::MakeWaitingOnList(pageId, students, students);
    FUZZ_CHECK(waitingOn == waitingWriter.Between(L"<waitingOn>", L"</waitingOn>"));
    VoteResultsFuzzCount(waitingOn, children, grandchildren);
    FUZZ_CHECK(children == 1 && grandchildren == waiting);

    CAtlArray<CStudentInfo> missing;
    VoteResultsFuzzCount(
        CVoxtalUtils::MakeMissingList(pageId, responses, students, false, missing), children, grandchildren);
    FUZZ_CHECK(children == 1 && grandchildren == missing.GetCount());

    size_t answered = 0, unanswered = 0;
    for (size_t j = 0; j < responses.GetCount(); ++j) {
        if (responses[j].question == page)
            ++(responses[j].value.IsEmpty() ? unanswered : answered);
    }
    // Correct short-answer keys (one per line) are never merged away.
    size_t correctKeys = 1;
    for (int i = 0; i < correct.GetLength(); ++i)
        correctKeys += correct[i] == L'\n';
    for (const char* format : { "numeric", "selection", "short-answer" }) {
        CQuestionAttributes question;
        question.m_strFormat = format;
        question.m_strCorrect = correct;
        VoteResultsFuzzCount(
            CVoxtalUtils::MakeResponseHistogram(pageId, 0, question, responses), children, grandchildren);
        FUZZ_CHECK(children <= std::max<size_t>(11, correctKeys + 1) && grandchildren == answered);
        if (format[0] != 's' || format[1] != 'h')
            FUZZ_CHECK(children <= 11);
    }
    CQuestionAttributes choice;
    choice.m_strFormat = "choice";
    choice.m_strLabelStyle = (flags & 8) ? "yes-no" : "upper-alpha";
    const unsigned choiceCount = (flags >> 4) & 15;
    VoteResultsFuzzCount(
        CVoxtalUtils::MakeResponseHistogram(pageId, choiceCount, choice, responses), children, grandchildren);
    FUZZ_CHECK(children == choiceCount);
    VoteResultsFuzzWriter unansweredWriter;
    for (size_t j = 0; j < responses.GetCount(); ++j) {
        const RESPONSE& response = responses[j];
        if (response.question == page && response.value.IsEmpty())
            unansweredWriter.Element("response",
                { { "id", response.id }, { "number", response.number }, { "plaintext", response.plaintext },
                    { "fullanswer", CAtlString() }, { "rawanswer", CAtlString() } });
    }
    const CAtlString unansweredBin = MakeBin(pageId, choice, -1, responses);
    FUZZ_CHECK(unansweredBin == unansweredWriter.Between(L"<bin label=\"\" rawlabel=\"\">", L"</bin>"));
    VoteResultsFuzzCount(unansweredBin, children, grandchildren);
    FUZZ_CHECK(children == 1 && grandchildren == unanswered);
    return 0;
}

#include "CVoxtalUtils.h"

#include "CQuestionAttributes.h"
#include "CQuestionUtilities.h"
#include "CVoxtalUtilsTextIndex.h"
#include "CVoxtalUtilsXml.h"
#include "CXMLElementReader.h"
#include "TiXmlHelper.h"

#include <algorithm>
#include <boost/make_shared.hpp>
#include <cassert>
#include <climits>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <tinyxml.h>
#include <unordered_map>
#include <vector>

CAtlString g_csAnonymousString(L"anonymous");
CAtlString g_csOtherString(L"other");
CAtlString g_csQuestionSetFormat(L"Question set %i");

void CVoxtalUtils__SetTranslations(
    const CAtlString& anonymous, const CAtlString& other, const CAtlString& questionSetFormat)
{
    g_csAnonymousString = anonymous;
    g_csOtherString = other;
    g_csQuestionSetFormat = questionSetFormat;
}

namespace {

constexpr bool CVoxtalUtilsStartsWith(const char16_t* text, const char16_t* prefix)
{
    for (; *prefix; ++prefix, ++text) {
        if (*text != *prefix)
            return false;
    }
    return true;
}

static_assert(CVoxtalUtilsStartsWith(CVoxtalUtils::QF_SHORTANSWER, Voxtal::Namespaces::Uri::Voxtal));
static_assert(CVoxtalUtilsStartsWith(CVoxtalUtils::QF_MATH, Voxtal::Namespaces::Uri::Voxtal));

// UTF-8 without NUL, overlong forms, surrogates or values past U+10FFFF.
bool CVoxtalUtilsIsCleanUtf8(const char* text, size_t length)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* end = p + length;
    while (p < end) {
        const unsigned char lead = *p;
        if (lead == 0)
            return false;
        if (lead < 0x80) {
            ++p;
            continue;
        }
        // The second byte's range depends on the lead (no overlong forms,
        // no surrogates, nothing past U+10FFFF); the others are 80..BF.
        int bytes = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            bytes = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            bytes = 3;
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            bytes = 4;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        }
        if (bytes == 0 || end - p < bytes || p[1] < low || p[1] > high)
            return false;
        for (int i = 2; i < bytes; ++i) {
            if (p[i] < 0x80 || p[i] > 0xBF)
                return false;
        }
        p += bytes;
    }
    return true;
}

// An attribute as wide text, empty when absent. False when its decoded value
// cannot be carried whole (a character reference to NUL, a surrogate or
// past U+10FFFF).
bool CVoxtalUtilsReadAttribute(TiXmlElement* element, const char* name, CAtlString& out)
{
    out.Empty();
    const std::string* value = element ? element->Attribute(std::string(name)) : nullptr;
    if (!value || value->empty())
        return true;
    if (!CVoxtalUtilsIsCleanUtf8(value->data(), value->size()))
        return false;
    CXMLElementReader::GetTextAttributeFromNodeW(element, name, out, CAtlString());
    return true;
}

// As CVoxtalUtilsReadAttribute, but a value with the text of the one read
// last shares its string: the responses of a vote name the same few pages.
bool CVoxtalUtilsReadRepeatedAttribute(
    TiXmlElement* element, const char* name, CAtlString& out, std::string& lastText, CAtlString& last)
{
    const std::string* value = element ? element->Attribute(std::string(name)) : nullptr;
    if (value && !last.IsEmpty() && *value == lastText) {
        out = last;
        return true;
    }
    if (!CVoxtalUtilsReadAttribute(element, name, out))
        return false;
    lastText = value ? *value : std::string();
    last = out;
    return true;
}

// A student element as the vote rules see it.
struct CVoxtalUtilsStudentRecord {
    CAtlString identifier;
    CAtlString number;
    CAtlString plaintext;
    CAtlString team;
    CAtlString submitted;
};

bool CVoxtalUtilsReadStudent(TiXmlElement* element, CVoxtalUtilsStudentRecord& record)
{
    CAtlString id;
    if (!CVoxtalUtilsReadAttribute(element, "team", record.team)
        || !CVoxtalUtilsReadAttribute(element, "number", record.number)
        || !CVoxtalUtilsReadAttribute(element, "plaintext", record.plaintext)
        || !CVoxtalUtilsReadAttribute(element, "id", id)
        || !CVoxtalUtilsReadAttribute(element, "submitted", record.submitted))
        return false;
    record.identifier = (id.IsEmpty() && !record.number.IsEmpty()) ? CAtlString(L"s") + record.number : id;
    return true;
}

// The student elements of one vote document with their identifiers indexed,
// and the identifiers of the student list, so that long lists stay linear.
class CVoxtalUtilsStudentIndex {
public:
    CVoxtalUtilsStudentIndex(
        const std::vector<CVoxtalUtilsStudentRecord>& records, CAtlArray<CStudentInfo>& students)
        : m_records(records)
        , m_students(students)
        , m_byIdentifier(records.size())
        , m_known(students.GetCount())
    {
        for (size_t i = 0; i < records.size(); ++i)
            m_byIdentifier.Add(i, CVoxtalUtilsTextIndex::View(records[i].identifier));
        for (size_t i = 0; i < students.GetCount(); ++i)
            m_known.Add(i, CVoxtalUtilsTextIndex::View(students[i].id));
    }

    void Add(const CAtlString& wanted, bool anonymous, bool numberRequired)
    {
        const std::wstring_view key = CVoxtalUtilsTextIndex::View(wanted);
        if (wanted.IsEmpty() || m_known.Find(key) != CVoxtalUtilsTextIndex::npos)
            return;
        // Elements with another identifier never match, and one with this
        // identifier is not known yet, so only these need the checks.
        for (size_t e = m_byIdentifier.Find(key); e != CVoxtalUtilsTextIndex::npos;
             e = m_byIdentifier.Next(e)) {
            const CVoxtalUtilsStudentRecord& record = m_records[m_byIdentifier.Position(e)];
            CStudentInfo info;
            info.id = record.identifier;
            info.team = record.team;
            info.submitted = record.submitted;
            if (!anonymous) {
                info.number = record.number;
                info.plaintext = record.plaintext.IsEmpty() ? record.number : record.plaintext;
                if (info.plaintext.IsEmpty())
                    continue;
            } else {
                if (numberRequired && record.number.IsEmpty())
                    continue;
                info.number = L"anonymous";
                info.plaintext = g_csAnonymousString;
            }
            m_known.Add(m_students.Add(info), key);
            return;
        }
    }

    // The first student with the identifier, or null.
    const CStudentInfo* Find(const CAtlString& id) const
    {
        const size_t found = m_known.Find(CVoxtalUtilsTextIndex::View(id));
        return found == CVoxtalUtilsTextIndex::npos ? nullptr : &m_students[m_known.Position(found)];
    }

private:
    const std::vector<CVoxtalUtilsStudentRecord>& m_records;
    CAtlArray<CStudentInfo>& m_students;
    CVoxtalUtilsTextIndex m_byIdentifier;
    CVoxtalUtilsTextIndex m_known;
};

struct CVoxtalUtilsResponseRecord {
    CAtlString student;
    CAtlString question;
    CAtlString value;
};

} // namespace

void AddStudent(CAtlArray<TiXmlElement*>& studentElements, bool anonymous, CAtlString& studentId,
    TiXmlElement* /*root*/, CAtlArray<CStudentInfo>& students, bool numberRequired)
{
    std::vector<CVoxtalUtilsStudentRecord> records;
    records.reserve(studentElements.GetCount());
    for (size_t i = 0; i < studentElements.GetCount(); ++i) {
        CVoxtalUtilsStudentRecord record;
        // An element whose values cannot be read whole is passed over.
        if (studentElements[i] && CVoxtalUtilsReadStudent(studentElements[i], record))
            records.push_back(record);
    }
    CVoxtalUtilsStudentIndex(records, students).Add(studentId, anonymous, numberRequired);
}

HRESULT CVoxtalUtils::ParseVoteResults(bool anonymous, const CAtlStringA& voteText,
    CAtlArray<RESPONSE>& responses, CAtlArray<CStudentInfo>& students, bool numberRequired,
    CAtlStringA& state)
{
    state.Empty();
    // Text after a NUL would be dropped unseen, and bytes that are no UTF-8
    // would reach names and answers: both are refused.
    if (!CVoxtalUtilsIsCleanUtf8(voteText.GetString(), static_cast<size_t>(voteText.GetLength())))
        return E_INVALIDARG;
    const auto document = boost::make_shared<TiXmlDocument>();
    if (FAILED(TiXmlHelper::InitializeTiXmlDocumentFromText(document, voteText.GetString())))
        return E_INVALIDARG;
    TiXmlElement* root = document->RootElement();
    if (!root)
        return E_INVALIDARG;

    // Everything is read before anything is changed, so a refusal leaves the
    // arrays as they were.
    CAtlStringA newState;
    if (const std::string* value = root->Attribute(std::string("state"))) {
        if (!CVoxtalUtilsIsCleanUtf8(value->data(), value->size()))
            return E_INVALIDARG;
        CXMLElementReader::GetTextAttributeFromNode(root, "state", newState, CAtlString());
    }

    CAtlArray<TiXmlElement*> devices, studentElements, responseElements;
    CXMLElementReader::GetNamedChildNodes(root, devices, "/devices/device");
    CXMLElementReader::GetNamedChildNodes(root, studentElements, "/students/student");
    CXMLElementReader::GetNamedChildNodes(root, responseElements, "/responses/response");

    std::vector<CAtlString> deviceStudents(devices.GetCount());
    for (size_t i = 0; i < devices.GetCount(); ++i) {
        if (!CVoxtalUtilsReadAttribute(devices[i], "student", deviceStudents[i]))
            return E_INVALIDARG;
    }
    std::vector<CVoxtalUtilsStudentRecord> records(studentElements.GetCount());
    for (size_t i = 0; i < studentElements.GetCount(); ++i) {
        if (!CVoxtalUtilsReadStudent(studentElements[i], records[i]))
            return E_INVALIDARG;
    }
    std::vector<CVoxtalUtilsResponseRecord> answers(responseElements.GetCount());
    std::string lastQuestionText;
    CAtlString lastQuestion;
    for (size_t i = 0; i < responseElements.GetCount(); ++i) {
        if (!CVoxtalUtilsReadAttribute(responseElements[i], "student", answers[i].student)
            || !CVoxtalUtilsReadRepeatedAttribute(
                responseElements[i], "question", answers[i].question, lastQuestionText, lastQuestion)
            || !CVoxtalUtilsReadAttribute(responseElements[i], "value", answers[i].value))
            return E_INVALIDARG;
    }

    state = newState;
    CVoxtalUtilsStudentIndex index(records, students);
    for (const CAtlString& student : deviceStudents)
        index.Add(student, anonymous, numberRequired);
    for (const CVoxtalUtilsResponseRecord& answer : answers) {
        index.Add(answer.student, anonymous, numberRequired);
        RESPONSE response;
        response.id = answer.student;
        response.question = answer.question;
        response.value = answer.value;
        if (anonymous) {
            response.number = L"anonymous";
            response.plaintext = g_csAnonymousString;
        } else if (const CStudentInfo* info = index.Find(answer.student)) {
            response.number = info->number;
            response.plaintext = info->plaintext;
        }
        responses.Add(response);
    }

    if (!answers.empty())
        return S_OK;
    for (size_t i = 0; i < students.GetCount(); ++i) {
        if (students[i].submitted == L"true")
            return S_OK;
    }
    return S_FALSE;
}

HRESULT CVoxtalUtils::ParseVoteResults(bool anonymous, const CAtlStringA& voteText,
    CAtlArray<RESPONSE>& responses, CAtlArray<CStudentInfo>& students, bool numberRequired)
{
    CAtlStringA state;
    return ParseVoteResults(anonymous, voteText, responses, students, numberRequired, state);
}

HRESULT CVoxtalUtils::U2ParseSutdentAnswer(
    bool, const CAtlStringA&, CAtlArray<RESPONSE>&, CAtlArray<CStudentInfo>&, bool, CAtlStringA&)
{
    return S_FALSE;
}

void CVoxtalUtils::NormalizeResults(CAtlArray<PAGE_ID>& pages,
    CAtlArray<boost::shared_ptr<CQuestionAttributes>>& attributes, CAtlArray<RESPONSE>& responses)
{
    // A page without an attribute record (or with an empty one) is left
    // alone rather than read past the list.
    const size_t described = std::min(pages.GetCount(), attributes.GetCount());
    for (size_t i = 0; i < described; ++i) {
        if (!attributes[i] || attributes[i]->m_strFormat.Compare("selection") != 0)
            continue;
        const CAtlString& page = pages[i].GetText();
        for (size_t j = 0; j < responses.GetCount(); ++j) {
            RESPONSE& response = responses[j];
            if (response.question == page)
                response.value = CAtlString(
                    CQuestionUtilities::NormalizeSelectionAnswer(CAtlStringA(response.value.GetString()))
                        .GetString());
        }
    }
}

namespace {

using CVoxtalUtilsStudentElement = CVoxtalUtilsFlatElement<3>;
// How many students ahead a student's lines are asked for.
constexpr size_t kCVoxtalUtilsAhead = 8;
constexpr CVoxtalUtilsStudentElement CVoxtalUtilsStudent(L"student", { L"id", L"number", L"plaintext" });

CVoxtalUtilsStudentElement::Values CVoxtalUtilsStudentValues(const CStudentInfo& student)
{
    return CVoxtalUtilsStudentElement::Of({ &student.id, &student.number, &student.plaintext });
}

void CVoxtalUtilsWriteStudent(CVoxtalUtilsElementWriter& writer, const CAtlString& id,
    const CAtlString& number, const CAtlString& plaintext)
{
    writer.Start("student");
    writer.Attribute("id", id);
    writer.Attribute("number", number);
    writer.Attribute("plaintext", plaintext);
    writer.End("student");
}

} // namespace

CAtlString CVoxtalUtils::MakeWaitingOnList(
    PAGE_ID /*page*/, CAtlArray<CStudentInfo>& first, CAtlArray<CStudentInfo>& second)
{
    // The list written is the same as pairing every student of first with
    // every one of second, but by identifier so that long lists from the
    // network stay linear. Those still to submit are indexed and measured
    // in second's order and their places laid out in first's; each
    // element is then written straight into the text of the exact length
    // at its places, so that no copy of the elements is kept on the way.
    CVoxtalUtilsTextIndex waiting(second.GetCount());
    std::vector<uint32_t> lengths;
    lengths.reserve(second.GetCount());
    for (size_t j = 0; j < second.GetCount(); ++j) {
        const CStudentInfo& student = second[j];
        if (student.submitted == L"true")
            continue;
        waiting.Add(j, CVoxtalUtilsTextIndex::View(student.id));
        const size_t length = CVoxtalUtilsStudent.Length(CVoxtalUtilsStudentValues(student));
        if (length > size_t(INT_MAX))
            throw std::bad_alloc();
        lengths.push_back(uint32_t(length));
    }
    constexpr std::wstring_view open(L"<waitingOn>"), close(L"</waitingOn>");
    size_t total = open.size() + close.size();
    // Each look-up's identifier is read and hashed, and its slot, entry
    // and text are asked for, a few look-ups ahead: over tens of thousands
    // of students these come from all over the heap and the index.
    constexpr size_t ahead = 2 * kCVoxtalUtilsAhead;
    const size_t count = first.GetCount();
    std::vector<uint32_t> hashes(count);
    const auto hashOf = [&](size_t i) {
        hashes[i] = CVoxtalUtilsTextIndex::Hash(CVoxtalUtilsTextIndex::View(first[i].id));
        waiting.AskSlot(hashes[i]);
    };
    for (size_t i = 0; i < std::min(count, 3 * ahead); ++i)
        hashOf(i);
    // Where each waiting student's element starts in the text (the first
    // time, when first names it more than once), or kCVoxtalUtilsNoPlace.
    std::vector<uint32_t> at(lengths.size(), kCVoxtalUtilsNoPlace);
    std::vector<std::pair<uint32_t, uint32_t>> repeats;
    for (size_t i = 0; i < count; ++i) {
        if (i + 4 * ahead < count)
            __builtin_prefetch(first[i + 4 * ahead].id.GetString());
        if (i + 3 * ahead < count)
            hashOf(i + 3 * ahead);
        if (i + 2 * ahead < count)
            waiting.AskEntry(hashes[i + 2 * ahead]);
        if (i + ahead < count)
            waiting.AskText(hashes[i + ahead]);
        for (size_t e = waiting.Find(CVoxtalUtilsTextIndex::View(first[i].id), hashes[i]);
             e != CVoxtalUtilsTextIndex::npos; e = waiting.Next(e)) {
            // The whole stays a CAtlString.
            if (lengths[e] > size_t(INT_MAX) - total)
                throw std::bad_alloc();
            // Counted so far: the opening tag, the elements and the closing tag.
            const uint32_t place = uint32_t(total - close.size());
            if (at[e] == kCVoxtalUtilsNoPlace)
                at[e] = place;
            else
                repeats.emplace_back(uint32_t(e), place);
            total += lengths[e];
        }
    }
    CAtlString whole;
    wchar_t* const text = whole.GetBufferSetLength(int(total));
    std::copy(open.begin(), open.end(), text);
    std::copy(close.begin(), close.end(), text + total - close.size());
    // Second is read again in its order, and each element written at its
    // place, whose lines are asked for a few elements ahead: scattered
    // writes wait on nothing, where reading second in first's order would
    // wait on each student and its strings in turn.
    const auto write = [&](size_t e, uint32_t place) {
        wchar_t* const end
            = CVoxtalUtilsStudent.Write(text + place, CVoxtalUtilsStudentValues(second[waiting.Position(e)]));
        assert(end == text + place + lengths[e]);
        (void)end;
    };
    CVoxtalUtilsWriteAtPlaces(text, at, lengths, repeats, write);
    whole.ReleaseBuffer(int(total));
    return whole;
}

CAtlString CVoxtalUtils::MakeMissingList(PAGE_ID page, CAtlArray<RESPONSE>& responses,
    CAtlArray<CStudentInfo>& students, bool, CAtlArray<CStudentInfo>& missing)
{
    // The students with an answer to the page, so long lists stay linear.
    CVoxtalUtilsTextIndex answered(responses.GetCount());
    for (size_t j = 0; j < responses.GetCount(); ++j) {
        const RESPONSE& response = responses[j];
        if (!response.value.IsEmpty() && response.question.CompareNoCase(page.GetText()) == 0)
            answered.Add(j, CVoxtalUtilsTextIndex::View(response.id));
    }
    CVoxtalUtilsText text;
    text += L"<missing>";
    CVoxtalUtilsElementWriter writer(text);
    // Counted first: missing may be the student list itself.
    const size_t count = students.GetCount();
    for (size_t i = 0; i < count; ++i) {
        const CStudentInfo student = students[i];
        if (answered.Find(CVoxtalUtilsTextIndex::View(student.id)) != CVoxtalUtilsTextIndex::npos)
            continue;
        missing.Add(student);
        CVoxtalUtilsWriteStudent(writer, student.id, student.number, student.plaintext);
    }
    text += L"</missing>";
    return text.Take();
}

// The event objects' common base: the attribute map written as elements in
// the map's order, the answer variable, the board ids.

#include "IFlashEvent.h"

#include "CComPtr.h"
#include "IORVANXMLWriter.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Gives the tests write access to the attribute map, which the base class keeps for derived
// classes.
class CMapEvent : public IFlashEvent {
public:
    using IFlashEvent::IFlashEvent;
    void set(const wchar_t* key, const wchar_t* value) { m_attributes.SetAt(key, value); }
};

// Writes the elements into a string through a fresh writer, so nothing carries over between two
// calls for the same event.
std::string written(CMapEvent& event)
{
    CComPtr<IORVANXMLWriter> writer;
    EXPECT_EQ(S_OK, IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer));
    event.toXML(writer);
    return writer->get_output().GetString();
}

TEST(IFlashEvent, BoardIdsComeOutAsPidBidId)
{
    CMapEvent event(1, L"scribble", L"feedback", L"1.0");
    // The arguments come as id, pid, bid, while the output has pid, bid, id. A value of -1 is
    // written like any other number.
    event.SetBoardIDs(7, -1, 2);
    EXPECT_EQ("<pid>-1</pid><bid>2</bid><id>7</id>", written(event));
    // Later values replace earlier ones.
    event.SetBoardIDs(8, 9, 10);
    EXPECT_EQ("<pid>9</pid><bid>10</bid><id>8</id>", written(event));
}

TEST(IFlashEvent, ElementsFollowTheMapsBuckets)
{
    CMapEvent event(1, L"scribble", L"feedback", L"");
    // The keys are set in a mixed order on purpose: the output depends on how the map hashes them,
    // not on insertion. Another hash function or table size would change the order of the elements
    // sent to the content.
    event.set(L"id", L"1");
    event.set(L"z", L"0.5");
    event.set(L"bid", L"3");
    event.set(L"x", L"10");
    event.set(L"pid", L"2");
    event.set(L"y", L"20");
    EXPECT_EQ("<x>10</x><y>20</y><z>0.5</z><pid>2</pid><bid>3</bid><id>1</id>", written(event));
}

TEST(IFlashEvent, EmptyMapWritesNothing)
{
    CMapEvent event(1, L"scribble", L"feedback", L"");
    EXPECT_EQ("", written(event));
    // A null writer has to be put up with; there is no result to check beyond returning.
    event.toXML(nullptr);
}

TEST(IFlashEvent, TextIsWrittenAsUtf8)
{
    CMapEvent event(1, L"scribble", L"feedback", L"");
    event.set(L"x", L"\u00fc\u20ac");
    // The u umlaut takes two bytes in UTF-8 and the euro sign three.
    EXPECT_EQ("<x>\xc3\xbc\xe2\x82\xac</x>", written(event));
}

TEST(IFlashEvent, AnswerVariableJoinsObjectAndVariable)
{
    struct Case {
        const wchar_t* object;
        const wchar_t* variable;
        const wchar_t* expected;
    };
    // The colon is written even when one side or both are empty, so the two parts are joined
    // without any check.
    for (const Case& c :
        { Case { L"scribble", L"feedback", L"scribble:feedback" }, Case { L"scribble", L"", L"scribble:" },
            Case { L"", L"feedback", L":feedback" }, Case { L"", L"", L":" } }) {
        const CMapEvent event(3, c.object, c.variable, L"");
        EXPECT_EQ(CAtlString(c.expected), event.GetSVCmd());
    }
}

TEST(IFlashEvent, KeepsItsRegistration)
{
    const CMapEvent event(42, L"scribble", L"feedback", L"1.0");
    EXPECT_EQ(42, event.GetFlashID());
    EXPECT_EQ(CAtlString(L"scribble"), event.GetObjectName());
    EXPECT_EQ(CAtlString(L"feedback"), event.GetVariableName());
    EXPECT_EQ(CAtlString(L"1.0"), event.GetVersion());
    // The base class adds no listeners of its own.
    EXPECT_EQ(0u, event.GetListenerCount());
}

} // namespace

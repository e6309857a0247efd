#pragma once

// What the family tests share: text in and out as UTF-8, the variables the
// content is sent, the GUID list of a component and a message read back as
// the content reads it.

#include "CGUIDHolder.h"
#include "IGeneric.h"
#include "PathNameFunctions.h"
#include "ProbeHub.h"
#include "ServiceBroker.h"
#include "TiXmlHelper.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>
#include <string>
#include <tinyxml.h>
#include <vector>

namespace familytest {

inline std::string utf8(const CAtlString& text)
{
    return CAtlStringA(MakeUTF8StringFromUnicodeString(text)).GetString();
}

inline CAtlString wide(const std::string& text)
{
    return MakeWideStringFromUTF8String(text.c_str());
}

// Every variable set through the hub: "flash-id variable value".
class AnswerLog {
public:
    explicit AnswerLog(CProbeHub& hub)
    {
        hub->addSetVariableListener([this](int flashId, CAtlString variable, CAtlString value) {
            answers.push_back(std::to_string(flashId) + " " + utf8(variable) + " " + utf8(value));
        });
    }
    std::vector<std::string> answers;
};

// The null GUID, then the host and the library interface, each found in
// the registry under its GUID.
inline void expectGuidList(IGeneric* component, const wchar_t* hostGuid, const char* hostName,
    const wchar_t* libraryGuid, const char* libraryName)
{
    ASSERT_NE(nullptr, component);
    ASSERT_EQ(3, component->countSupportedInterfaces());
    CGUIDHolder holders[3];
    int count = 0;
    component->getGUIDs(count, holders);
    ASSERT_EQ(3, count);
    EXPECT_EQ(CAtlString(UUID_IGeneric), holders[0].getGUID());
    EXPECT_EQ(CAtlString(L"IGeneric"), holders[0].getName());
    EXPECT_EQ(CAtlString(hostGuid), holders[1].getGUID());
    EXPECT_EQ(CAtlString(hostName), holders[1].getName());
    EXPECT_EQ(CAtlString(libraryGuid), holders[2].getGUID());
    EXPECT_EQ(CAtlString(libraryName), holders[2].getName());
    IServiceBroker* registry = ServiceBroker::GetInstance();
    EXPECT_EQ(component, registry->getComponent(hostGuid));
    EXPECT_EQ(component, registry->getComponent(libraryGuid));
}

// The text that follows the child element after of the message's root, as
// a reader of the content takes it: one text node (CDATA or not), nothing
// after it. Fails the test when the message does not parse or the text is
// split.
inline std::string textAfter(const std::string& message, const char* after)
{
    const auto document = boost::make_shared<TiXmlDocument>();
    if (FAILED(TiXmlHelper::InitializeTiXmlDocumentFromText(document, message.c_str()))) {
        ADD_FAILURE() << "does not parse: " << message;
        return {};
    }
    TiXmlElement* root = document->RootElement();
    TiXmlElement* before = root ? root->FirstChildElement(after) : nullptr;
    if (!before) {
        ADD_FAILURE() << "no " << after << " in " << message;
        return {};
    }
    TiXmlNode* node = before->NextSibling();
    if (!node)
        return {};
    EXPECT_NE(nullptr, node->ToText()) << message;
    EXPECT_EQ(nullptr, node->NextSibling()) << "text split in " << message;
    return node->ToText() ? node->Value() : "";
}

} // namespace familytest

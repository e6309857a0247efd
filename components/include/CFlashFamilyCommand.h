#pragma once

// One command of content to a family, read the way every family reads it:
// nothing is parsed unless the family's library component stands in the
// registry; the text is parsed with CFlashCommandText and its word is the
// root's name, compared in any letter case.
//
//     const CFlashFamilyCommand<IPenLibComponent> request(UUID_IPenLibComponent, text);
//     if (request.passSubscription(m_flashId))
//         return;
//     if (request.is(CONSUME_TAG))
//         if (IPenLibComponent* component = request.component())
//             ...
//
// The subscription words "OnSubscribe" and "OnUnsubscribe" carry an event
// name as their text and go to the component's methods of the same names.

#include "CAtlString.h"
#include "CAtlStringA.h"
#include "CFlashCommandText.h"
#include "CGenPtr.h"
#include "CXMLElementReader.h"
#include "FlashEventNames.h"

#include <tinyxml.h>

template <class Library> class CFlashFamilyCommand {
public:
    CFlashFamilyCommand(const wchar_t* libraryId, const CAtlString& text)
        : m_library(libraryId)
    {
        if (!m_library.IsBound())
            return;
        m_request = CFlashCommandText::Parse(text, m_document);
        if (m_request)
            CXMLElementReader::GetNodeName(m_request, m_word);
    }
    CFlashFamilyCommand(const CFlashFamilyCommand&) = delete;
    CFlashFamilyCommand& operator=(const CFlashFamilyCommand&) = delete;

    // The request: the text's root element; null when no component stood
    // or the text did not parse.
    TiXmlElement* root() const { return m_request; }
    // The root's name; empty when there is no request.
    const CAtlStringA& word() const { return m_word; }
    bool is(const CAtlStringA& word) const { return m_request && m_word.CompareNoCase(word) == 0; }
    // The request's first text, decoded from UTF-8.
    CAtlString text() const
    {
        CAtlString value;
        CXMLElementReader::GetElementValueW(m_request, value);
        return value;
    }

    // The component standing now, looked up on each call; null without a
    // request.
    Library* component() const { return m_request ? m_library.get() : nullptr; }

    // Passes an "OnSubscribe" request on for flashId; true when the word was
    // that one, component or not.
    bool passSubscribe(int flashId) const
    {
        if (!is(SUB_TAG))
            return false;
        if (Library* library = component())
            library->OnSubscribe(flashId, text());
        return true;
    }
    bool passUnsubscribe(int flashId) const
    {
        if (!is(UNSUB_TAG))
            return false;
        if (Library* library = component())
            library->OnUnsubscribe(flashId, text());
        return true;
    }
    // Either of the two.
    bool passSubscription(int flashId) const { return passSubscribe(flashId) || passUnsubscribe(flashId); }

private:
    CGenPtr<Library> m_library;
    TiXmlDocument m_document;
    TiXmlElement* m_request = nullptr;
    CAtlStringA m_word;
};

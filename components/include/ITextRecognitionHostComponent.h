/*
 * Requests come in through five listener lists, and answers go out through the two onRecognized
 * methods. The two directions are separate calls: a request listener is added first, and the host
 * later answers with the flashId of the content that asked. GetText and GetTextOptions are
 * separate requests, and each has an answer method to match.
 */
#pragma once

// The text-recognition family's host side: the host runs the recogniser,
// listens to the content's requests and hands the answers back.

#include "IGenericBase.h"
#include "TextRecognitionDelegates.h"

inline constexpr wchar_t UUID_ITextRecognitionHostComponent[] = L"{E6A3EBBE-609B-4374-AD44-7DCB8994CCC3}";

class ITextRecognitionHostComponent : public virtual IGenericBase {
public:
    using StatelessRecognizeListener = TextRecognition_namespace::CStatelessRecognizeDelegate::Listener;
    using AddStrokeListener = TextRecognition_namespace::CAddStrokeDelegate::Listener;
    using GetTextListener = TextRecognition_namespace::CGetTextDelegate::Listener;
    using GetTextOptionsListener = TextRecognition_namespace::CGetTextOptionsDelegate::Listener;
    using OpenSessionListener = TextRecognition_namespace::COpenSessionDelegate::Listener;

    // The answers for the content flashId: count texts, read during the call.
    virtual void onRecognizedText(int flashId, int id, int timestamp, int count, CAtlString* texts) = 0;
    // With a count of 3, the listeners may read texts[0] to texts[2]. The array stays the
    // caller's, so a listener that needs the texts after the call has to copy them. The three
    // leading ints are easy to swap unnoticed.
    virtual void onRecognizedTextOptions(int flashId, int id, int timestamp, int count, CAtlString* texts)
        = 0;
    virtual int addStatelessRecognizeListener(StatelessRecognizeListener listener) = 0;
    virtual void removeStatelessRecognizeListener(int id) = 0;
    virtual void blockStatelessRecognize(int id) = 0;
    virtual void unblockStatelessRecognize(int id) = 0;
    // The doubled Add is right: the event is called AddStroke, and the add, remove and block names
    // are built around the event's name.
    virtual int addAddStrokeListener(AddStrokeListener listener) = 0;
    virtual void removeAddStrokeListener(int id) = 0;
    virtual void blockAddStroke(int id) = 0;
    virtual void unblockAddStroke(int id) = 0;
    virtual int addGetTextListener(GetTextListener listener) = 0;
    virtual void removeGetTextListener(int id) = 0;
    virtual void blockGetText(int id) = 0;
    virtual void unblockGetText(int id) = 0;
    virtual int addGetTextOptionsListener(GetTextOptionsListener listener) = 0;
    virtual void removeGetTextOptionsListener(int id) = 0;
    virtual void blockGetTextOptions(int id) = 0;
    virtual void unblockGetTextOptions(int id) = 0;
    // The session, stroke and text requests have separate listener lists, so a host that serves
    // sessions adds to each of them.
    virtual int addOpenSessionListener(OpenSessionListener listener) = 0;
    virtual void removeOpenSessionListener(int id) = 0;
    virtual void blockOpenSession(int id) = 0;
    virtual void unblockOpenSession(int id) = 0;

    ~ITextRecognitionHostComponent() override = default;
};

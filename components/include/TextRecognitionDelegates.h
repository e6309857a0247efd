#pragma once

// The text-recognition family's delegates: the host's answers (the text,
// the text options) and the content's requests (open a session, add a
// stroke, get the text or the options, recognise without a session). The
// text-recognition event manager is the holder.

#include "CAtlString.h"
#include "CFlashDelegate.h"

namespace TextRecognition_namespace {

// flash id, id, timestamp, count, texts (count entries, the caller's)
class ConRecognizedTextDelegate : public CFlashDelegate<void(int, int, int, int, CAtlString*)> { };
class ConRecognizedTextOptionsDelegate : public CFlashDelegate<void(int, int, int, int, CAtlString*)> { };
// flash id
class CStatelessRecognizeDelegate : public CFlashDelegate<void(int)> { };
// flash id, timestamp, number of points, points
class CAddStrokeDelegate : public CFlashDelegate<void(int, int, int, CAtlString)> { };
// flash id, timestamp
class CGetTextDelegate : public CFlashDelegate<void(int, int)> { };
class CGetTextOptionsDelegate : public CFlashDelegate<void(int, int)> { };
class COpenSessionDelegate : public CFlashDelegate<void(int, int)> { };

} // namespace TextRecognition_namespace

class CTextRecognitionDelegates {
public:
    CTextRecognitionDelegates() = default;
    CTextRecognitionDelegates(const CTextRecognitionDelegates&) = delete;
    CTextRecognitionDelegates& operator=(const CTextRecognitionDelegates&) = delete;

    TextRecognition_namespace::ConRecognizedTextDelegate onRecognizedText;
    TextRecognition_namespace::ConRecognizedTextOptionsDelegate onRecognizedTextOptions;
    TextRecognition_namespace::CStatelessRecognizeDelegate StatelessRecognize;
    TextRecognition_namespace::CAddStrokeDelegate AddStroke;
    TextRecognition_namespace::CGetTextDelegate GetText;
    TextRecognition_namespace::CGetTextOptionsDelegate GetTextOptions;
    TextRecognition_namespace::COpenSessionDelegate OpenSession;
};

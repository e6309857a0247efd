#pragma once

// One "RecognitionListener" registration of content in the text-recognition
// family. Its commands (root names in any letter case, children exact):
//
//     <OpenSession><timestamp>7</timestamp></OpenSession>
//     <AddStroke><timestamp>7</timestamp>
//       <stroke><numberofpoints>2</numberofpoints><points>1,2,3,4</points></stroke></AddStroke>
//     <GetText><timestamp>8</timestamp></GetText>
//     <GetTextOptions><timestamp>8</timestamp></GetTextOptions>
//     <StatelessRecognize/>
//
// become requests to the host, which runs the recogniser. Its answers reach
// every event object of the flash id, each in its own variable:
//
//     <OnRecognizedText><id>18</id><timestamp>8</timestamp>
//       <results><length>1</length><result>text</result></results></OnRecognizedText>
//
// (one line, no white space); "OnRecognizedTextOptions" holds one escaped
// "result" per text. Points are passed on uninterpreted.

#include "IFlashEvent.h"

class IORVANXMLWriter;

class CTextRecognitionEvent : public IFlashEvent {
public:
    CTextRecognitionEvent(const int& flashId, const CAtlString& objectName, const CAtlString& variableName,
        const CAtlString& version);
    // The two-step form: nothing is hooked until init.
    CTextRecognitionEvent();
    void init(const int& flashId, const CAtlString& objectName, const CAtlString& variableName,
        const CAtlString& version);

    using IFlashEvent::onEvent;
    void addListeners();
    // The hub's command listener.
    void onEvent(const int& flashId, const CAtlString& command, const CAtlString& text);

    // The host's answers. The text answer always holds one result: the
    // first text, or an empty one when there is none (count 0 or less, or
    // no array). The options answer holds count results, none for a count
    // of 0 or less or no array.
    void OnRecognizedText(
        const int& flashId, const int& id, const int& timestamp, const int& count, CAtlString* texts);
    void OnRecognizedTextOptions(
        const int& flashId, const int& id, const int& timestamp, const int& count, CAtlString* texts);

    // "results": "length" holding count, then one escaped "result" per text.
    static void writeRecogResultsXML(IORVANXMLWriter* writer, int count, CAtlString* texts);

private:
    void sendAnswer(const CAtlStringA& root, int id, int timestamp, int count, CAtlString* texts);
};

/*
 * Translates between a movie's XML messages and the recognition component. On the way in, an
 * FSCommand is checked for its address, parsed and turned into one component call with values
 * taken from the XML. On the way out, the component's two result events are filtered by m_flashId
 * and written as an XML answer, which sendToContent delivers. Both paths exist only after
 * addListeners, which the full constructor calls itself and the default constructor leaves to
 * init.
 */
#include "TextRecognitionEvent.h"

#include "CComPtr.h"
#include "CFlashFamilyCommand.h"
#include "CXMLElementReader.h"
#include "ContentAnswer.h"
#include "ContentNumber.h"
#include "FlashEventNames.h"
#include "IORVANXMLWriter.h"
#include "ITextRecognitionLibComponent.h"
#include "PathNameFunctions.h"

#include <tinyxml.h>

CTextRecognitionEvent::CTextRecognitionEvent(const int& flashId, const CAtlString& objectName,
    const CAtlString& variableName, const CAtlString& version)
    : IFlashEvent(flashId, objectName, variableName, version)
{
    addListeners();
}

CTextRecognitionEvent::CTextRecognitionEvent() = default;

void CTextRecognitionEvent::init(const int& flashId, const CAtlString& objectName,
    const CAtlString& variableName, const CAtlString& version)
{
    // Comes before the hooks, because the handlers set up next test the flashId they are given
    // against this registration.
    setRegistration(flashId, objectName, variableName, version);
    addListeners();
}

void CTextRecognitionEvent::addListeners()
{
    // Each subscription names the add and the remove method together, so that what was added can
    // be taken back. The lambdas keep a bare this and must not be called once the object is gone.
    const CGenPtr<ITextRecognitionLibComponent> library(UUID_ITextRecognitionLibComponent);
    addListener(library, &ITextRecognitionLibComponent::addonRecognizedTextListener,
        &ITextRecognitionLibComponent::removeonRecognizedTextListener,
        [this](int flashId, int id, int timestamp, int count, CAtlString* texts) {
            OnRecognizedText(flashId, id, timestamp, count, texts);
        });
    addListener(library, &ITextRecognitionLibComponent::addonRecognizedTextOptionsListener,
        &ITextRecognitionLibComponent::removeonRecognizedTextOptionsListener,
        [this](int flashId, int id, int timestamp, int count, CAtlString* texts) {
            OnRecognizedTextOptions(flashId, id, timestamp, count, texts);
        });
    hookFSCommand(
        [this](int flashId, CAtlString command, CAtlString text) { onEvent(flashId, command, text); });
}

void CTextRecognitionEvent::onEvent(const int& flashId, const CAtlString& command, const CAtlString& text)
{
    if (!isAddressedTo(flashId, command))
        return;
    const CFlashFamilyCommand<ITextRecognitionLibComponent> request(UUID_ITextRecognitionLibComponent, text);
    ITextRecognitionLibComponent* component = request.component();
    if (!component)
        return;
    TiXmlElement* root = request.root();

    // Read for every command, though StatelessRecognize does not use it. FirstChildElement gives
    // null for a missing child, and ContentNumber::read is handed that null as it is.
    const int timestamp = ContentNumber::read(root->FirstChildElement("timestamp"));
    if (request.is(TR_OPENSESSION)) {
        component->OpenSession(flashId, timestamp);
    } else if (request.is(TR_ADDSTROKE)) {
        TiXmlElement* stroke = root->FirstChildElement("stroke");
        // A request without a stroke element still reaches AddStroke, with 0 points and an empty
        // string. A stroke that says 5 points but has no points element arrives as 5 and an empty
        // string.
        int pointCount = 0;
        CAtlString points;
        if (stroke) {
            pointCount = ContentNumber::read(stroke->FirstChildElement("numberofpoints"));
            if (TiXmlElement* pointList = stroke->FirstChildElement("points"))
                CXMLElementReader::GetElementValueW(pointList, points);
        }
        component->AddStroke(flashId, timestamp, pointCount, points);
    } else if (request.is(TR_GETTEXT)) {
        component->GetText(flashId, timestamp);
    } else if (request.is(TR_GETTEXTOPTIONS)) {
        component->GetTextOptions(flashId, timestamp);
    } else if (request.is(TR_STATELESSRECOGNIZE)) {
        component->StatelessRecognize(flashId);
    }
}

void CTextRecognitionEvent::OnRecognizedText(
    const int& flashId, const int& id, const int& timestamp, const int& count, CAtlString* texts)
{
    // The result event is shared, so it can also bring results meant for another movie.
    if (flashId != m_flashId)
        return;
    // One result always; without any text from the host it is empty, and
    // an empty array is never read.
    CAtlString first;
    if (count > 0 && texts)
        first = texts[0];
    // With the three texts "cat", "cut" and "cot" the answer has length 1 and holds "cat"; with
    // count 0 the length is still 1 and the result is empty. A local is enough for first, since
    // sendAnswer is done with the pointer when it returns.
    sendAnswer(TR_ONRECOGNIZEDTEXT, id, timestamp, 1, &first);
}

void CTextRecognitionEvent::OnRecognizedTextOptions(
    const int& flashId, const int& id, const int& timestamp, const int& count, CAtlString* texts)
{
    if (flashId != m_flashId)
        return;
    // A null array forces the count to 0, so that length does not promise results which the loop
    // would then skip.
    sendAnswer(TR_ONRECOGNIZEDTEXTOPTIONS, id, timestamp, texts ? count : 0, texts);
}

void CTextRecognitionEvent::sendAnswer(
    const CAtlStringA& root, int id, int timestamp, int count, CAtlString* texts)
{
    CAtlStringA number;
    number.Format("%d", id);
    const CComPtr<IORVANXMLWriter> writer = ContentAnswer::start(root, number);
    if (!writer)
        return;
    number.Format("%d", timestamp);
    writer->WriteEscapedSimpleTextElement("timestamp", number);
    writeRecogResultsXML(writer, count, texts);
    // Closes the element begun by ContentAnswer::start. This has to come before get_output, or the
    // message would lack its end.
    writer->endElement(root);
    sendToContent(writer->get_output());
}

// For count 2 it writes a results element holding length 2 and then two result elements in array
// order. length comes from count, not from the loop, so callers must pass 0 along with a null
// array.
void CTextRecognitionEvent::writeRecogResultsXML(IORVANXMLWriter* writer, int count, CAtlString* texts)
{
    if (!writer)
        return;
    CAtlStringA length;
    length.Format("%d", count);
    writer->startElement("results");
    writer->WriteEscapedSimpleTextElement("length", length);
    for (int index = 0; texts && index < count; ++index) {
        writer->startElement("result");
        writer->WriteElementValue(MakeUTF8StringFromUnicodeString(texts[index]));
        writer->endElement("result");
    }
    writer->endElement("results");
}

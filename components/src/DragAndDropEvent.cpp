/*
 * Carries drag and drop between one piece of content and the family's component. Commands from the
 * hub are parsed in onEvent and become screen captures, supported types or drags; subscription
 * requests come back through the delegates to onSubscribe and onUnsubscribe, which add and remove
 * the four drag listeners. Those listeners write XML answers for the content of their own flash
 * id. The registration, with the version flag that selects the message encoding, must be set
 * before the listeners are hooked.
 */
#include "DragAndDropEvent.h"

#include "CComPtr.h"
#include "CFlashCommandText.h"
#include "CFlashFamilyCommand.h"
#include "CTiXmlParseGuard.h"
#include "CXMLElementReader.h"
#include "ContentAnswer.h"
#include "ContentNumber.h"
#include "FlashEventNames.h"
#include "IDragAndDropLibComponent.h"
#include "IORVANXMLWriter.h"
#include "PathNameFunctions.h"
#include "XmlEscape.h"

#include <QByteArray>
#include <QXmlStreamReader>
#include <memory>
#include <tinyxml.h>
#include <unicode/ucnv.h>
#include <unicode/utf16.h>
#include <vector>

namespace {

// The attribute name of element as a number, 0 when either is missing.
int dragAndDropEdge(TiXmlElement* element, const char* name)
{
    // A value such as 12px gives 12, and one without leading digits gives 0.
    CAtlStringA text;
    if (!element || FAILED(CXMLElementReader::GetTextAttributeFromNode(element, name, text, CAtlString())))
        return 0;
    return ContentNumber::parse(text);
}

// Lets unique_ptr close the ICU converter on every way out of the function.
struct DragAndDropConverterClose {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};

// Widens a finished message for content that reads it as Windows-1252. A
// real Windows-1252 table, so the text is the same in every process locale;
// empty when no converter can be had.
CAtlString _ORVANFlashSDK_QuickFixForMessage(const CAtlStringA& message)
{
    const int length = message.GetLength();
    if (length <= 0)
        return CAtlString();
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UConverter, DragAndDropConverterClose> converter(
        ucnv_open("windows-1252", &status));
    if (U_FAILURE(status) || !converter)
        return CAtlString();
    status = U_ZERO_ERROR;
    // The first call only measures: with no buffer it reports the length needed, and the overflow
    // status it sets is the expected outcome, not a failure.
    const int32_t needed = ucnv_toUChars(converter.get(), nullptr, 0, message.GetString(), length, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        return CAtlString();
    // One unit more than measured, for the terminating NUL.
    std::vector<UChar> units(size_t(needed) + 1);
    // ICU functions return at once when the status passed in holds a failure, so the overflow from
    // measuring must be cleared.
    status = U_ZERO_ERROR;
    const int32_t count
        = ucnv_toUChars(converter.get(), units.data(), needed + 1, message.GetString(), length, &status);
    if (U_FAILURE(status))
        return CAtlString();
    std::vector<wchar_t> characters;
    characters.reserve(size_t(count));
    // U16_NEXT advances i itself and joins surrogate pairs. Each message byte ends as one
    // character: an e with acute accent, in UTF-8 the bytes C3 A9, becomes the two characters
    // U+00C3 and U+00A9.
    for (int32_t i = 0; i < count;) {
        UChar32 c;
        U16_NEXT(units.data(), i, count, c);
        characters.push_back(wchar_t(c));
    }
    return CAtlString(characters.data(), int(characters.size()));
}

} // namespace

// Content that registers with exactly this version gets its messages widened byte by byte; all
// others get decoded UTF-8.
const wchar_t CDragAndDropEvent::QuickFixVersion[] = L"@currentversion@";

CDragAndDropEvent::CDragAndDropEvent(const int& flashId, const CAtlString& objectName,
    const CAtlString& variableName, const CAtlString& version)
    : IFlashEvent(flashId, objectName, variableName, version)
{
    m_bQuickFixForMessage = version == CAtlString(QuickFixVersion);
    // Hooked last, so a handler finds both the flash id and the encoding flag set.
    addListeners();
}

// Adds no listeners; init has to follow before this object hears anything.
CDragAndDropEvent::CDragAndDropEvent() = default;

void CDragAndDropEvent::init(const int& flashId, const CAtlString& objectName, const CAtlString& variableName,
    const CAtlString& version)
{
    // The registration comes first because the handlers compare incoming flash ids with m_flashId.
    takeRegistration(flashId, objectName, variableName, version);
    addListeners();
}

void CDragAndDropEvent::takeRegistration(const int& flashId, const CAtlString& objectName,
    const CAtlString& variableName, const CAtlString& version)
{
    setRegistration(flashId, objectName, variableName, version);
    // Exactly, letter case included.
    m_bQuickFixForMessage = version == CAtlString(QuickFixVersion);
}

void CDragAndDropEvent::addListeners()
{
    // The lambda holds this as a plain pointer, so the hook must be gone before the object is.
    hookFSCommand(
        [this](int flashId, CAtlString command, CAtlString text) { onEvent(flashId, command, text); });
    const CGenPtr<IDragAndDropLibComponent> library(UUID_IDragAndDropLibComponent);
    hookSubscriptions(library, this, &CDragAndDropEvent::onSubscribe, &CDragAndDropEvent::onUnsubscribe);
}

void CDragAndDropEvent::onEvent(const int& flashId, const CAtlString& command, const CAtlString& text)
{
    // Commands meant for other contents or objects end here, before their text is parsed.
    if (!isAddressedTo(flashId, command))
        return;
    const CFlashFamilyCommand<IDragAndDropLibComponent> request(UUID_IDragAndDropLibComponent, text);
    // A subscription is finished at this point; its effect comes through the delegates, in
    // onSubscribe or onUnsubscribe.
    if (request.passSubscription(flashId))
        return;
    IDragAndDropLibComponent* component = request.component();
    if (!component)
        return;

    if (request.is(DND_DOSCREEN)) {
        // The edges are attributes of the capturearea element. With left 10, top 20, right 110 and
        // no bottom, the rectangle is 10, 20, 110, 0; without the element all four are 0 and the
        // capture is still requested.
        TiXmlElement* area = CXMLElementReader::GetNamedChildNode(request.root(), "capturearea");
        tagRECT rectangle { 0, 0, 0, 0 };
        rectangle.left = dragAndDropEdge(area, "left");
        rectangle.top = dragAndDropEdge(area, "top");
        rectangle.right = dragAndDropEdge(area, "right");
        rectangle.bottom = dragAndDropEdge(area, "bottom");
        component->DoDragScreenCapture(flashId, rectangle);
    } else if (request.is(SUPPORTED_TYPE)) {
        component->SupportedType(flashId, request.text());
    } else if (request.is(DND_DODND)) {
        TiXmlElement* dataElement = CXMLElementReader::GetNamedChildNode(request.root(), "data");
        TiXmlElement* typeElement = CXMLElementReader::GetNamedChildNode(request.root(), "dataType");
        // Both elements must be present, but they may be empty: the results of reading their
        // values are not checked.
        if (!dataElement || !typeElement)
            return;
        CAtlString data;
        CXMLElementReader::GetElementValueW(dataElement, data);
        CAtlString dataType;
        CXMLElementReader::GetElementValueW(typeElement, dataType);
        component->DoDragDrop(flashId, data, dataType);
    }
}

void CDragAndDropEvent::onSubscribe(const int& flashId, const CAtlString& eventName)
{
    // Another content's subscription must not add a listener here, as this object answers its own
    // content alone.
    if (flashId != m_flashId)
        return;
    const CGenPtr<IDragAndDropLibComponent> library(UUID_IDragAndDropLibComponent);
    if (!library.IsBound())
        return;
    // A subscription that stands is kept: one listener per event.
    if (eventName.CompareNoCase(CAtlString(DND_OVER)) == 0) {
        // Names match in any letter case, and one that fits none of the four events changes
        // nothing. The member passed last holds the listener's id, which onUnsubscribe needs to
        // remove it.
        addSubscriptionOnce(
            library, &IDragAndDropLibComponent::addDragDropOverListener,
            &IDragAndDropLibComponent::removeDragDropOverListener,
            [this](int flashId, int x, int y) { onDNDOver(flashId, x, y); }, m_nDragDropOverListener);
    } else if (eventName.CompareNoCase(CAtlString(DND_ENTER)) == 0) {
        addSubscriptionOnce(
            library, &IDragAndDropLibComponent::addDragDropEnterListener,
            &IDragAndDropLibComponent::removeDragDropEnterListener,
            [this](
                int flashId, CAtlString data, CAtlString dataType) { onDNDEnter(flashId, data, dataType); },
            m_nDragDropEnterListener);
    } else if (eventName.CompareNoCase(CAtlString(DND_LEAVE)) == 0) {
        addSubscriptionOnce(
            library, &IDragAndDropLibComponent::addDragDropLeaveListener,
            &IDragAndDropLibComponent::removeDragDropLeaveListener,
            [this](int flashId) { onDNDLeave(flashId); }, m_nDragDropLeaveListener);
    } else if (eventName.CompareNoCase(CAtlString(DND_DROP)) == 0) {
        addSubscriptionOnce(
            library, &IDragAndDropLibComponent::addDragDropDropListener,
            &IDragAndDropLibComponent::removeDragDropDropListener,
            [this](int flashId, CAtlString data, CAtlString dataType) { onDNDDrop(flashId, data, dataType); },
            m_nDragDropDropListener);
    }
}

void CDragAndDropEvent::onUnsubscribe(const int& flashId, const CAtlString& eventName)
{
    if (flashId != m_flashId)
        return;
    const CGenPtr<IDragAndDropLibComponent> library(UUID_IDragAndDropLibComponent);
    IDragAndDropLibComponent* component = library.get();
    // Without a component there is nothing to remove from, so the stored ids stay as they are.
    if (!component)
        return;
    using Lib = IDragAndDropLibComponent;
    // Releasing puts NotSubscribed back into the member, so a later subscription to the same event
    // adds a listener again.
    if (eventName.CompareNoCase(CAtlString(DND_OVER)) == 0)
        releaseSubscription(
            *component, &Lib::removeDragDropOverListener, m_nDragDropOverListener, NotSubscribed);
    else if (eventName.CompareNoCase(CAtlString(DND_ENTER)) == 0)
        releaseSubscription(
            *component, &Lib::removeDragDropEnterListener, m_nDragDropEnterListener, NotSubscribed);
    else if (eventName.CompareNoCase(CAtlString(DND_LEAVE)) == 0)
        releaseSubscription(
            *component, &Lib::removeDragDropLeaveListener, m_nDragDropLeaveListener, NotSubscribed);
    else if (eventName.CompareNoCase(CAtlString(DND_DROP)) == 0)
        releaseSubscription(
            *component, &Lib::removeDragDropDropListener, m_nDragDropDropListener, NotSubscribed);
}

void CDragAndDropEvent::onDNDEnter(const int& flashId, const CAtlString& data, const CAtlString& dataType)
{
    // Data is escaped while the drag is still under way, so markup in it reaches content as text.
    if (flashId == m_flashId)
        sendDataMessage(DND_ENTER, "25", data, dataType, false);
}

void CDragAndDropEvent::onDNDDrop(const int& flashId, const CAtlString& data, const CAtlString& dataType)
{
    // Dropped data that is well-formed XML becomes child elements of the message; anything else,
    // such as a lone less-than sign, is escaped.
    if (flashId == m_flashId)
        sendDataMessage(DND_DROP, "27", data, dataType, IsWellFormedContent(data));
}

void CDragAndDropEvent::onDNDOver(const int& flashId, const int& x, const int& y)
{
    if (flashId != m_flashId)
        return;
    const CComPtr<IORVANXMLWriter> writer = ContentAnswer::start(DND_OVER, "28");
    if (!writer)
        return;
    // Decimal text with a minus sign where needed, so positions left of or above the origin
    // survive.
    CAtlStringA number;
    number.Format("%d", x);
    writer->WriteEscapedSimpleTextElement("x", number);
    number.Format("%d", y);
    writer->WriteEscapedSimpleTextElement("y", number);
    writer->endElement(DND_OVER);
    sendToContent(writer->get_output());
}

void CDragAndDropEvent::onDNDLeave(const int& flashId)
{
    if (flashId != m_flashId)
        return;
    const CComPtr<IORVANXMLWriter> writer = ContentAnswer::start(DND_LEAVE, "26");
    if (!writer)
        return;
    // The id is the whole content of this message, so the root can be ended at once.
    writer->endElement(DND_LEAVE);
    sendToContent(writer->get_output());
}

namespace {

// The type's low bytes, escaped for the old version's Windows-1252 reading:
// the writer's escaping would take those bytes for broken UTF-8. A byte XML
// cannot carry becomes "?".
CAtlStringA dragDropLowByteText(const CAtlString& text)
{
    // U+0141 keeps 0x41 and turns into the letter A; characters up to U+00FF stay as they are.
    CAtlString lowBytes;
    for (int i = 0; i < text.GetLength(); ++i)
        lowBytes += wchar_t(text[i] & 0xFF);
    // Escaping has to follow the masking, because masking can create markup: U+013C becomes 0x3C,
    // the less-than sign.
    const CAtlString escaped = XmlEscape(lowBytes);
    CAtlStringA bytes;
    for (int i = 0; i < escaped.GetLength(); ++i)
        bytes += escaped[i] <= 0xFF ? char(escaped[i]) : '?';
    return bytes;
}

} // namespace

void CDragAndDropEvent::sendDataMessage(
    const CAtlStringA& root, const char* id, const CAtlString& data, const CAtlString& dataType, bool markup)
{
    const CComPtr<IORVANXMLWriter> writer = ContentAnswer::start(root, id);
    // With no hub or no writer the event is dropped without notice to the caller.
    if (!writer)
        return;
    const CAtlStringA utf8Data = MakeUTF8StringFromUnicodeString(data);
    writer->startElement("data");
    // Both write the element's content, so even empty data gets both tags.
    if (markup)
        writer->WriteElementContents(utf8Data);
    else
        writer->WriteEscapedElementContents(utf8Data);
    writer->endElement("data");
    // Content of the old version reads the message as Windows-1252 and
    // expects the type's low bytes; everyone else reads UTF-8.
    writer->startElement("dataType");
    // The low-byte text is escaped already; escaping it again would show content the entities
    // instead of the characters.
    if (m_bQuickFixForMessage)
        writer->WriteElementContents(dragDropLowByteText(dataType));
    else
        writer->WriteEscapedElementContents(MakeUTF8StringFromUnicodeString(dataType));
    writer->endElement("dataType");
    writer->endElement(root);
    const CAtlStringA message = writer->get_output();
    // The data is UTF-8 in both cases. The old version receives those bytes widened one by one,
    // everyone else the decoded characters.
    if (m_bQuickFixForMessage)
        sendTextToContent(_ORVANFlashSDK_QuickFixForMessage(message));
    else
        sendTextToContent(MakeWideStringFromUTF8String(message));
}

bool CDragAndDropEvent::IsWellFormedContent(const CAtlString& data)
{
    // Beyond the limit the check is not worth its time: escaped.
    if (!CFlashCommandText::FitsLimit(data))
        return false;
    const CAtlStringA utf8 = MakeUTF8StringFromUnicodeString(data);
    // The wrapper gives the data a single root, so plain text, several elements side by side and
    // empty data can all pass.
    QByteArray document("<data>");
    document.append(utf8.GetString(), utf8.GetLength());
    document.append("</data>");
    QXmlStreamReader reader(document);
    // The message's root and "data" stand above the data's own elements,
    // and the content's reader must still take it.
    const int deepest = CTiXmlParseGuard::MaxNestingDepth - 2;
    int depth = 0;
    bool closed = false;
    // The loop also stops on a parse error, since atEnd is true then as well.
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::Invalid)
            return false;
        // After the wrapper's own end tag nothing more may come: data that
        // closed it early would have rewritten the message.
        if (closed && token != QXmlStreamReader::EndDocument)
            return false;
        switch (token) {
        case QXmlStreamReader::StartElement:
            // The wrapper itself counts as one level, hence the extra one. If the limit were 10,
            // deepest would be 8: the data may nest 8 levels, depth reaches 9, and the finished
            // message has 10.
            if (++depth > deepest + 1)
                return false;
            break;
        case QXmlStreamReader::EndElement:
            // Depth returns to 0 at the wrapper's end tag, as the elements within it leave at
            // least 1.
            if (--depth == 0)
                closed = true;
            break;
        // No declarations or entities of its own: the message has no DTD.
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            return false;
        default:
            break;
        }
    }
    // Both are needed: an error can end the loop, and data cut short would leave the wrapper open.
    return !reader.hasError() && closed;
}

/*
 * Runs a flash movie as a panel that exchanges small XML messages with its host, and loads and
 * saves the panel's type, state, data and variables. Messages from the movie reach
 * OnFlashMessageHandler, which answers a request for the initial state with the whole feed, stores
 * changed variables and passes other commands to the registered callback. Outgoing messages go
 * through SendToContent, which drops them while there is no flash interface, so the movie catches
 * up by asking for the feed. Loading reads the panel type before the base class takes over,
 * because the movie is created from that type.
 */
#include "CoAnnotationFlashPanel.h"

#include "CGenPtr.h"
#include "CLongProp.h"
#include "CStringProp.h"
#include "CXMLElementReader.h"
#include "FlashHeader.h"
#include "IFlashInterface.h"
#include "IFlashPanelCallback.h"
#include "IMessageHostComponent.h"
#include "IORVANXMLWriter.h"
#include "ITempFileManager.h"
#include "PathNameFunctions.h"
#include "Preferences.h"
#include "XmlEscape.h"

#include <tinyxml.h>

// Shared by all panels and sent as raw XML, so it starts as an empty element and not as empty
// text.
CAtlString CoAnnotationFlashPanel::g_csTranslationDictionary(L"<d/>");

namespace {

const wchar_t kFlashPanelPreferencePath[] = L"Software\\Orvan Technologies\\Scrivlet Software";
const wchar_t kFlashPanelGraphStyle[] = L"VoxtalGraphStyle";
const wchar_t kFlashPanelDomain[] = L"orvan.example";

CAtlString FlashPanelAttribute(TiXmlElement* element, const char* name)
{
    // A missing attribute and an empty one both come back as an empty string, so callers cannot
    // tell them apart.
    const char* value = element->Attribute(name);
    return value ? MakeWideStringFromUTF8String(CAtlStringA(value)) : CAtlString();
}

// The saved page carries the data unescaped inside "paneldata", so only
// data that makes that element hold one well-formed element is stored.
bool FlashPanelIsOneElement(const CAtlString& data)
{
    TiXmlDocument document;
    const CAtlStringA wrapped = "<paneldata>" + MakeUTF8StringFromUnicodeString(data) + "</paneldata>";
    document.Parse(wrapped.GetString(), nullptr, TIXML_ENCODING_UTF8);
    if (document.Error())
        return false;
    TiXmlNode* top = document.FirstChild();
    // Data that closes the wrapper itself is caught here: </paneldata><x/><paneldata> parses
    // without error, but leaves more than one node at the top.
    if (!top || top->NextSibling() || !top->ToElement() || top->ValueStr() != "paneldata")
        return false;
    int elements = 0;
    // Comments may stand beside the element, but any other node is refused at once. So "<a/>"
    // passes, while "abc" and "<a/><b/>" do not.
    for (TiXmlNode* node = top->FirstChild(); node; node = node->NextSibling()) {
        if (node->ToElement())
            ++elements;
        else if (!node->ToComment())
            return false;
    }
    return elements == 1;
}

} // namespace

// Replaces the dictionary for all panels but sends nothing; a panel gets the new one with its next
// initial feed.
void SetFlashPanelTranslationXML(const CAtlString& dictionary)
{
    CoAnnotationFlashPanel::g_csTranslationDictionary = dictionary;
}

CoAnnotationFlashPanel::CoAnnotationFlashPanel(ITempFileManager* workingSet)
    : CoAnnotationFlash(workingSet, ANNOTATION_TYPE(12))
{
}

CoAnnotationFlashPanel::~CoAnnotationFlashPanel()
{
    // The message listener holds a plain pointer to this object, so it must be gone before the
    // object is. It is done here because a virtual call from the base destructor would no longer
    // reach this class's version.
    removeAnnotationFlashListeners();
    m_variables.RemoveAll();
}

CComPtr<IAnnotation4Base> CoAnnotationFlashPanel::CreateInstance(ITempFileManager* workingSet)
{
    CComPtr<IAnnotation4Base> made;
    // Attach takes the pointer without an AddRef; a plain assignment would add a reference that
    // nobody releases.
    made.Attach(static_cast<IAnnotation4Base*>(new CoAnnotationFlashPanel(workingSet)));
    return made;
}

HRESULT CoAnnotationFlashPanel::QueryInterface(const _GUID& iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (iid == UUID_IFlashPanel) {
        *object = static_cast<IFlashPanel*>(this);
        // COM rules make the caller own a reference to each interface it is given.
        AddRef();
        return S_OK;
    }
    return CoAnnotationFlash::QueryInterface(iid, object);
}

// Returns -1 when the property cannot be read, so callbacks may be given -1 as the panel's id.
int32_t CoAnnotationFlashPanel::PanelId()
{
    CLongProp id(PROPERTYID(7), -1);
    if (FAILED(GetProperty(&id)))
        return -1;
    return int32_t(id.m_Value);
}

void CoAnnotationFlashPanel::SendToContent(const CAtlString& message)
{
    if (m_pFlashInterface)
        m_pFlashInterface->OnSendHostMessage(message);
}

// Brings the movie up to date in one go. Empty state, data or translations are left out, while the
// variables go out even when there are none.
void CoAnnotationFlashPanel::SendInitialFeed()
{
    SendVariablesToFlashPanel();
    SendCurrentStateToFlashPanel();
    SendCurrentDataToFlashPanel();
    SendTranslationsToFlashPanel();
    SendGraphStyleToFlashPanel();
}

// Passing null only clears the callback. Any other value also sends the feed, without waiting for
// the movie to ask.
void CoAnnotationFlashPanel::RegisterFlashPanelCallback(IFlashPanelCallback* callback)
{
    m_pCallback = callback;
    if (callback)
        SendInitialFeed();
}

void CoAnnotationFlashPanel::SetPanelVariable(const CAtlString& name, const CAtlString& value)
{
    CAtlString current;
    // An unchanged value is not sent again. This also stops an echo: when a callback sets the very
    // value the movie has just reported, nothing goes back to the movie.
    if (m_variables.Lookup(name, current) && current == value)
        return;
    // Stored before the message is built, so the value is kept even if no writer can be made. Only
    // this one variable is sent, not the whole set.
    m_variables.SetAt(name, value);
    CComPtr<IORVANXMLWriter> writer;
    if (FAILED(IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer.p)) || !writer)
        return;
    writer->startElement("variables");
    writer->startElement("variable");
    writer->WriteTextAttributeW("name", name.GetString());
    writer->WriteTextAttributeW("value", value.GetString());
    writer->endElement("variable");
    writer->endElement("variables");
    SendToContent(MakeWideStringFromUTF8String(writer->get_output()));
}

CAtlString CoAnnotationFlashPanel::GetPanelVariable(const CAtlString& name)
{
    CAtlString value;
    m_variables.Lookup(name, value);
    return value;
}

// Handles code 77, the panel data, and 78, the panel state, and leaves other codes to the base
// class. A property that is not a string is refused. Data must be empty or a single XML element,
// because it is later written unescaped; on refusal the old data stays.
HRESULT CoAnnotationFlashPanel::PutProperty(const CAnnProp& property)
{
    const int code = int(property.m_ID);
    if (code != 77 && code != 78)
        return CoAnnotationFlash::PutProperty(property);
    const auto* text = dynamic_cast<const CStringProp*>(&property);
    if (!text)
        return E_INVALIDARG;
    if (code == 77) {
        if (!text->m_Value.IsEmpty() && !FlashPanelIsOneElement(text->m_Value))
            return E_INVALIDARG;
        m_strPanelData = text->m_Value;
        SendCurrentDataToFlashPanel();
    } else {
        m_strPanelState = text->m_Value;
        SendCurrentStateToFlashPanel();
    }
    return S_OK;
}

HRESULT CoAnnotationFlashPanel::GetProperty(CAnnProp* property)
{
    if (!property)
        return E_INVALIDARG;
    const int code = int(property->m_ID);
    if (code != 77 && code != 78)
        return CoAnnotationFlash::GetProperty(property);
    auto* text = dynamic_cast<CStringProp*>(property);
    if (!text)
        return E_INVALIDARG;
    text->m_Value = code == 77 ? m_strPanelData : m_strPanelState;
    return S_OK;
}

HRESULT CoAnnotationFlashPanel::DrawAnnotation(const Context& context, RectF clip, bool force, float zoom)
{
    // The panel stays undrawn until the movie has asked for its initial state, unless drawing is
    // forced. Skipping is reported as success, not as an error.
    if (!m_bReady && !force)
        return S_OK;
    return CoAnnotationFlash::DrawAnnotation(context, clip, force, zoom);
}

void CoAnnotationFlashPanel::GoingOutOfScope()
{
    CoAnnotationFlash::GoingOutOfScope();
    // Cleared after the base class has finished, so the callback stays registered while that runs.
    RegisterFlashPanelCallback(nullptr);
}

boost::shared_ptr<GXBitmap> CoAnnotationFlashPanel::GetGenericFlashBMP()
{
    if (!pAnnotationResource_G)
        return {};
    // The generic picture is used only when a flash interface exists; without one, or if that
    // picture is missing, the other bitmap is returned.
    if (m_pFlashInterface) {
        boost::shared_ptr<GXBitmap> generic = pAnnotationResource_G->GetGenericFlashBitmap();
        if (generic)
            return generic;
    }
    return pAnnotationResource_G->GetVoxtalFlashBitmap();
}

void CoAnnotationFlashPanel::addAnnotationFlashListeners()
{
    CoAnnotationFlash::addAnnotationFlashListeners();
    CGenPtr<IMessageHostComponent> messages(UUID_IMessageHostComponent);
    // The listener hears messages together with a flash id, and the handler compares that id to
    // pick out this panel's. The returned index is kept, as it is needed to remove the listener.
    if (IMessageHostComponent* component = messages.get())
        m_nListenerIndex = component->addonSendFlashMessageListener(
            [this](int flashId, CAtlString message) { OnFlashMessageHandler(flashId, message); });
}

void CoAnnotationFlashPanel::removeAnnotationFlashListeners()
{
    CGenPtr<IMessageHostComponent> messages(UUID_IMessageHostComponent);
    if (IMessageHostComponent* component = messages.get()) {
        // An index of -1 means no listener is registered. Resetting it after removal means a
        // second call, such as the one from the destructor, does not remove the same index twice.
        if (m_nListenerIndex != -1) {
            component->removeonSendFlashMessageListener(m_nListenerIndex);
            m_nListenerIndex = -1;
        }
    }
    CoAnnotationFlash::removeAnnotationFlashListeners();
}

void CoAnnotationFlashPanel::OnFlashMessageHandler(int flashId, CAtlString message)
{
    // Messages from other movies arrive here too and are dropped by their id. Text that does not
    // parse is ignored without an error.
    if (flashId != GetEnhancedFlashID())
        return;
    // The content's text is Unicode (student names...): parse its UTF-8 form.
    TiXmlDocument document;
    document.Parse(MakeUTF8StringFromUnicodeString(message).GetString(), nullptr, TIXML_ENCODING_UTF8);
    if (document.Error())
        return;
    TiXmlElement* root = document.RootElement();
    if (!root)
        return;
    const std::string name = root->ValueStr();
    if (name == "votecommand") {
        const CAtlString command = FlashPanelAttribute(root, "command");
        // The movie's request for its state is answered at once and then allows drawing. A graph
        // style command is stored as a preference and not passed on: its prefix is 15 characters
        // and its ending 2, so a 20-character command holds a 3-character style.
        if (command == L"getinitialstate") {
            SendInitialFeed();
            m_bReady = true;
        } else if (command.Find(L"setgraphstyle(\"") == 0) {
            // setgraphstyle("pie") gives pie; anything shorter holds no style.
            if (command.GetLength() >= 17)
                WritePreferenceString(1, kFlashPanelPreferencePath, kFlashPanelGraphStyle,
                    command.Mid(15, command.GetLength() - 17), kFlashPanelDomain);
        } else if (m_pCallback) {
            // A command not handled above goes to the callback as it came; with no callback
            // registered it is dropped.
            m_pCallback->OnFlashPanelCommand(PanelId(), command);
        }
    } else if (name == "variables") {
        GetVariablesFromXML(root);
    }
}

// Takes in variables from a movie message or a saved page, skipping entries without a name.
// Nothing is sent back to the movie. The callback hears of each entry even if its value is the
// same as before, and a variable not seen earlier has an empty old value.
void CoAnnotationFlashPanel::GetVariablesFromXML(TiXmlElement* element)
{
    if (!element)
        return;
    for (TiXmlElement* entry = element->FirstChildElement("variable"); entry;
         entry = entry->NextSiblingElement("variable")) {
        const CAtlString name = FlashPanelAttribute(entry, "name");
        const CAtlString value = FlashPanelAttribute(entry, "value");
        if (name.IsEmpty())
            continue;
        CAtlString old;
        m_variables.Lookup(name, old);
        // Stored before the callback runs, so a callback that calls GetPanelVariable already sees
        // the new value.
        m_variables.SetAt(name, value);
        if (m_pCallback)
            m_pCallback->OnFlashPanelVariableChanged(PanelId(), name, old, value);
    }
}

HRESULT CoAnnotationFlashPanel::LoadVoteXML(TiXmlElement* element)
{
    if (!element)
        return S_OK;
    if (TiXmlElement* data = element->FirstChildElement("paneldata")) {
        CAtlStringA xml;
        // Only the first element inside "paneldata" is kept, in line with the single element
        // PutProperty accepts. A "paneldata" without an element empties the data, while a missing
        // one leaves it as it was.
        if (TiXmlElement* first = data->FirstChildElement())
            CXMLElementReader::GetNodeXML(first, xml);
        m_strPanelData = MakeWideStringFromUTF8String(xml);
    }
    m_strPanelState = FlashPanelAttribute(element, "panelstate");
    // A page saved in the "livefeedback" state opens in "results" instead.
    if (m_strPanelState == L"livefeedback")
        m_strPanelState = L"results";
    m_strPanelType = FlashPanelAttribute(element, "paneltype");
    if (TiXmlElement* variables = element->FirstChildElement("variables"))
        GetVariablesFromXML(variables);
    return S_OK;
}

// Writes the same "variables" element for messages and for the saved page, in the form
// GetVariablesFromXML reads. Entries come in the map's order, which is not the order they were set
// in.
void CoAnnotationFlashPanel::SendVariablesToXMLWriter(IORVANXMLWriter* writer)
{
    if (!writer)
        return;
    writer->startElement("variables");
    POSITION position = m_variables.GetStartPosition();
    while (position) {
        const auto* entry = m_variables.GetNext(position);
        writer->startElement("variable");
        writer->WriteTextAttributeW("name", entry->m_key.GetString());
        writer->WriteTextAttributeW("value", entry->m_value.GetString());
        writer->endElement("variable");
    }
    writer->endElement("variables");
}

void CoAnnotationFlashPanel::SendVariablesToFlashPanel()
{
    CComPtr<IORVANXMLWriter> writer;
    if (FAILED(IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer.p)) || !writer)
        return;
    SendVariablesToXMLWriter(writer);
    SendToContent(MakeWideStringFromUTF8String(writer->get_output()));
}

void CoAnnotationFlashPanel::SendCurrentStateToFlashPanel()
{
    // The state comes from files and the content: it goes back as element
    // text, never as markup.
    if (!m_strPanelState.IsEmpty())
        SendToContent(L"<panelstate>" + XmlEscape(m_strPanelState) + L"</panelstate>");
}

void CoAnnotationFlashPanel::SendCurrentDataToFlashPanel()
{
    // Sent unescaped, unlike the state, because the data is itself XML; escaping would turn its
    // element into plain text.
    if (!m_strPanelData.IsEmpty())
        SendToContent(L"<paneldata>" + m_strPanelData + L"</paneldata>");
}

void CoAnnotationFlashPanel::SendTranslationsToFlashPanel()
{
    if (!g_csTranslationDictionary.IsEmpty())
        SendToContent(L"<translations>" + g_csTranslationDictionary + L"</translations>");
}

void CoAnnotationFlashPanel::SendGraphStyleToFlashPanel()
{
    DWORD status = PREFERENCE_ABSENT;
    // Reads the preference that the movie's graph style command writes, with "pie" passed as the
    // default. The status is not looked at, so whatever text comes back is sent.
    const CAtlString style = GetPreferenceString(
        1, kFlashPanelPreferencePath, kFlashPanelGraphStyle, CAtlString(L"pie"), &status, kFlashPanelDomain);
    SendToContent(L"<graphstyle>" + XmlEscape(style) + L"</graphstyle>");
}

HRESULT CoAnnotationFlashPanel::LoadFromXML(TiXmlElement* element)
{
    // Must come first: LoadFileDataXML creates the movie from m_strPanelType, which is read here.
    // The result can be ignored because LoadVoteXML returns S_OK on all its paths.
    LoadVoteXML(element);
    return CoAnnotationFlash::LoadFromXML(element);
}

// Takes nothing from the element: the temp file manager makes the movie for the panel type and
// fills in its path. Without a manager, loading fails.
HRESULT CoAnnotationFlashPanel::LoadFileDataXML(TiXmlElement*)
{
    if (!m_pTempFileManager)
        return E_FAIL;
    const HRESULT hr = m_pTempFileManager->CreateFlashPanel(m_strPanelType, m_moviePath);
    if (FAILED(hr))
        return hr;
    // A header without a size keeps the start size.
    const CSize size = CalculateSizeOfFlashMovie(m_moviePath);
    // Both sides must be positive, since the coordinate conversions use the movie size as a scale
    // and divide by it. A size of 0 by 100 is ignored as a whole.
    if (size.cx > 0 && size.cy > 0)
        m_movieSize = size;
    return S_OK;
}

HRESULT CoAnnotationFlashPanel::SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index)
{
    if (!writer)
        return E_INVALIDARG;
    WriteStartLinkTagIfNeeded(flavour, writer, index);
    // These two flavours save a picture in place of the panel. This path returns early and leaves
    // the dirty flag set, since the panel's own data has not been written.
    if (flavour == XSAVE_LEGACY2 || flavour == XSAVE_WEBEXPORT) {
        const HRESULT hr = SaveToXMLAsStaticImage(flavour, writer);
        WriteEndLinkTagIfNeeded(flavour, writer, index);
        return hr;
    }
    // Called before anything of the panel is written, so a state or variable that changes during
    // the call is still saved.
    if (m_pFlashInterface)
        m_pFlashInterface->OnWriteState();

    writer->startElement("flashpanel");
    writer->WriteTextAttribute("xmlns:xlink", "http://www.w3.org/1999/xlink");
    AddAttributes(flavour, writer);
    writer->WriteTextAttributeW("id", m_moviePath.GetBaseFileName().GetString());
    writer->WriteFloatAttribute("x", m_rcBounds.X);
    writer->WriteFloatAttribute("y", m_rcBounds.Y);
    writer->WriteFloatAttribute("width", m_rcBounds.Width);
    writer->WriteFloatAttribute("height", m_rcBounds.Height);
    writer->WriteTextAttributeW("paneltype", m_strPanelType.GetString());
    writer->WriteTextAttributeW("panelstate", m_strPanelState.GetString());
    if (!m_strPanelData.IsEmpty()) {
        writer->startElement("paneldata");
        // The data is XML itself (checked when it was set).
        writer->WriteElementContents(MakeUTF8StringFromUnicodeString(m_strPanelData).GetString());
        writer->endElement("paneldata");
    }
    // A failure returns before the dirty flag is cleared, so the annotation still counts as
    // unsaved.
    const HRESULT hr = WriteORVANFlashStuff(writer);
    if (FAILED(hr))
        return hr;
    // With no variables the element is left out, which LoadVoteXML accepts.
    if (m_variables.GetCount() > 0)
        SendVariablesToXMLWriter(writer);
    writer->endElement("flashpanel");
    WriteEndLinkTagIfNeeded(flavour, writer, index);
    m_bDirty = false;
    return S_OK;
}

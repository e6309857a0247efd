#pragma once

// The Flash panel (type 12, "flashpanel"): a Flash object that shows the
// response system's live feedback. The host feeds it panel data, a state,
// named variables, translations and the graph style, and hears the
// content's commands and variable changes through IFlashPanelCallback. The
// movie comes from the working set, not from the page.

#include "CAtlMap.h"
#include "CoAnnotationFlash.h"
#include "IFlashPanel.h"

class IFlashPanelCallback;

class CoAnnotationFlashPanel : public CoAnnotationFlash, public IFlashPanel {
public:
    explicit CoAnnotationFlashPanel(ITempFileManager* workingSet);
    ~CoAnnotationFlashPanel() override;

    // Maker of the page-object factory for the code 12.
    static CComPtr<IAnnotation4Base> CreateInstance(ITempFileManager* workingSet);

    // IUnknown.
    HRESULT QueryInterface(const _GUID& iid, void** object) override;
    ULONG AddRef() override { return CAnnotationBase::AddRef(); }
    ULONG Release() override { return CAnnotationBase::Release(); }

    // IFlashPanel.
    void RegisterFlashPanelCallback(IFlashPanelCallback* callback) override;
    // Sends the one variable unless it holds this value already.
    void SetPanelVariable(const CAtlString& name, const CAtlString& value) override;
    CAtlString GetPanelVariable(const CAtlString& name) override;
    CAtlString GetPanelType() override { return m_strPanelType; }
    CAtlString GetPanelState() override { return m_strPanelState; }

    // IAnnotation4Base.
    ANNOTATION_TYPE GetAnnotationType() override { return ANNOTATION_TYPE(12); }
    // 77 the panel data (one XML element, or empty), 78 the state.
    HRESULT PutProperty(const CAnnProp& property) override;
    HRESULT GetProperty(CAnnProp* property) override;
    bool AllowResize() override { return false; }
    // Draws only once the content asked for its state, unless forced.
    HRESULT DrawAnnotation(const Context& context, RectF clip, bool force, float zoom) override;
    using CoAnnotationFlash::DrawAnnotation;
    void GoingOutOfScope() override;
    HRESULT SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index) override;
    HRESULT LoadFromXML(TiXmlElement* element) override;
    // The working set's movie for the panel type; the element is not read.
    HRESULT LoadFileDataXML(TiXmlElement* element) override;
    boost::shared_ptr<GXBitmap> GetGenericFlashBMP() override;
    void addAnnotationFlashListeners() override;
    void removeAnnotationFlashListeners() override;
    // The content's "votecommand" and "variables" (UTF-8 text).
    void OnFlashMessageHandler(int flashId, CAtlString message) override;
    // A panel's player is not told about scrolling.
    void OnVisibleDocumentChanged(CRect) override { }

    // Each "variable" child's name and value; entries without a name are
    // skipped; the callback hears every entry, changed or not.
    void GetVariablesFromXML(TiXmlElement* element);
    // Data, state ("livefeedback" reads as "results"), type and variables
    // of a stored panel.
    HRESULT LoadVoteXML(TiXmlElement* element);
    void SendVariablesToXMLWriter(IORVANXMLWriter* writer);
    void SendVariablesToFlashPanel();
    void SendCurrentStateToFlashPanel();
    void SendCurrentDataToFlashPanel();
    void SendTranslationsToFlashPanel();
    void SendGraphStyleToFlashPanel();

    bool IsReady() const { return m_bReady; }
    int GetListenerIndex() const { return m_nListenerIndex; }
    const CAtlString& GetPanelData() const { return m_strPanelData; }
    size_t GetVariableCount() const { return m_variables.GetCount(); }

    // The dictionary all panels get ("<d/>" at start).
    static CAtlString g_csTranslationDictionary;

private:
    void SendInitialFeed();
    void SendToContent(const CAtlString& message);
    int32_t PanelId();

    IFlashPanelCallback* m_pCallback = nullptr;
    CAtlString m_strPanelData;
    CAtlString m_strPanelType;
    CAtlString m_strPanelState = CAtlString(L"start");
    CAtlMap<CAtlString, CAtlString> m_variables;
    bool m_bReady = false;
    int m_nListenerIndex = -1;
};

// Replaces the translation dictionary of all panels.
void SetFlashPanelTranslationXML(const CAtlString& dictionary);

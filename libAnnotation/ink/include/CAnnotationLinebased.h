#pragma once

// The common base of page objects drawn with a line (ink strokes, shapes,
// straight and curved lines): line width, dash style, the two line ends with
// their drawable caps, the web-export marker ids, the pen flags and the fade
// settings, as element attributes and as properties. Never made by itself.

#include "CAnnotationBase.h"
#include "GXEnums.h"

#include <boost/shared_ptr.hpp>
#include <cstdint>

class GXCustomLineCap;

class CAnnotationLinebased : public CAnnotationBase {
public:
    explicit CAnnotationLinebased(ITempFileManager* workingSet);
    ~CAnnotationLinebased() override;

    // Codes 3, 19, 20, 21, 91, 92, 163 and 168; a record of another kind for
    // them is E_INVALIDARG. Every other code goes to the base.
    HRESULT PutProperty(const CAnnProp& property) override;
    HRESULT GetProperty(CAnnProp* property) override;
    // A missing or empty "stroke-width" fails with the reader's code before
    // anything else is read, the base attributes included.
    HRESULT LoadFromXML(TiXmlElement* element) override;
    // Colour, width / 30 and opacity 255 - transparency; the points are the
    // subclass's.
    HRESULT LoadFromISF(long* points, int count, long colour, float width, long transparency) override;

    // The stroke attributes, then the common ones; savers call it inside
    // their own element.
    HRESULT AddAttributes(XSAVE flavour, IORVANXMLWriter* writer);
    // The "marker" elements the last AddAttributes referred to, for the
    // web export only; savers call it after closing their element.
    HRESULT WriteMarkersIfNeeded(XSAVE flavour, IORVANXMLWriter* writer);

    int64_t GetLineWidth() const { return m_nLineWidth; }
    eGXDashStyle GetDashStyle() const { return m_DashStyle; }
    eGXLineCap GetStartCap() const { return m_StartCap; }
    eGXLineCap GetEndCap() const { return m_EndCap; }
    const boost::shared_ptr<GXCustomLineCap>& GetStartCustomCap() const { return m_pStartCustomCap; }
    const boost::shared_ptr<GXCustomLineCap>& GetEndCustomCap() const { return m_pEndCustomCap; }
    const CAtlStringA& GetStartMarkerId() const { return m_strStartMarkerId; }
    const CAtlStringA& GetEndMarkerId() const { return m_strEndMarkerId; }
    bool IsFixedRatio() const { return m_bFixedRatio; }
    void SetFixedRatio(bool fixed) { m_bFixedRatio = fixed; }

    // The line ends 17 to 20 have a drawable cap and a marker.
    static bool IsAnchorCap(eGXLineCap cap);

protected:
    // The cap, with its drawable cap made anew (empty for kinds without one).
    void SetStartCap(eGXLineCap cap);
    void SetEndCap(eGXLineCap cap);
    // AddAttributes with another "stroke-width" than the line width.
    HRESULT AddAttributes(XSAVE flavour, IORVANXMLWriter* writer, int64_t strokeWidth);

    int64_t m_nLineWidth = 3;
    eGXDashStyle m_DashStyle = GXDashStyleSolid;
    eGXLineCap m_StartCap = GXLineCapNoAnchor;
    eGXLineCap m_EndCap = GXLineCapNoAnchor;
    boost::shared_ptr<GXCustomLineCap> m_pStartCustomCap;
    boost::shared_ptr<GXCustomLineCap> m_pEndCustomCap;
    // Only a cache of the last written "marker-start" / "marker-end".
    CAtlStringA m_strStartMarkerId;
    CAtlStringA m_strEndMarkerId;
    bool m_bMagicPen = false;
    bool m_bShapeRecognition = false;
    int64_t m_nFadeTime = 6;
    bool m_bFadeEnable = false;
    // Keep the aspect ratio when resized; the common base has no such flag,
    // so the strokes keep it.
    bool m_bFixedRatio = false;
};

// One SVG "marker" for a line end 17 to 20, filled with the colour
// (0x00BBGGRR); an arrow points forward when the id's characters 6 to 8
// read "End" (any case), else back. S_OK.
HRESULT WriteMarkerElement(IORVANXMLWriter* writer, const char* id, eGXLineCap cap, unsigned colour);

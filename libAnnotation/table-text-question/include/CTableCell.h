#pragma once

// One cell of a table: the rectangle between four grid lines, its fill and
// font, at most one page object as content, and the selected and shown
// flags. The cell owns its four lines (shared with the model and the
// neighbouring cells); with all four set they give the cell's rectangle,
// otherwise the stored one counts.

#include "AnnotationTypes.h"
#include "CAtlString.h"
#include "CBasicCellProperty.h"
#include "CBasicLineProperty.h"
#include "CComPtr.h"
#include "IAnnotation4Base.h"
#include "PointF.h"
#include "RectF.h"

#include <boost/shared_ptr.hpp>

class CHorizontalSeperator;
class CVerticalSeperator;
class IORVANXMLWriter;
class ITempFileManager;
class TiXmlElement;

// a when b >= a, b when a > b, 1 when neither holds (a NaN).
float GetMinF(float a, float b);

class CTableCell {
public:
    CTableCell(ITempFileManager* workingSet, boost::shared_ptr<CVerticalSeperator> left,
        boost::shared_ptr<CHorizontalSeperator> top, boost::shared_ptr<CVerticalSeperator> right,
        boost::shared_ptr<CHorizontalSeperator> bottom);
    // No lines yet: the stored rectangle spans the two corners.
    CTableCell(ITempFileManager* workingSet, float x1, float y1, float x2, float y2);
    CTableCell(const CTableCell&) = delete;
    CTableCell& operator=(const CTableCell&) = delete;
    virtual ~CTableCell();

    void QueryBoundingBox(float& x, float& y, float& width, float& height) const;
    void SetBoundingBoxBySeperator();
    PointF GetBoundingBoxCenter() const;

    // The line becomes the cell's on that side when the cell's edge lies on
    // it (within 0.011) and the line spans the edge; false changes nothing.
    bool AttachLeftSeparator(const boost::shared_ptr<CVerticalSeperator>& line);
    bool AttachRightSeparator(const boost::shared_ptr<CVerticalSeperator>& line);
    bool AttachTopSeparator(const boost::shared_ptr<CHorizontalSeperator>& line);
    bool AttachBottomSeparator(const boost::shared_ptr<CHorizontalSeperator>& line);

    // Cells sharing a line object and overlapping (or touching) along it.
    bool IsMyNeighbor(const boost::shared_ptr<CTableCell>& other) const;
    // Limits out so that it does not reach into b.
    static void ExpandRectangle(RectF a, RectF b, RectF& out);

    bool IsTextContent() const;
    bool IsTextInShapeContent() const;
    // The content's type, -1 without content.
    int GetCellContentType() const;
    IAnnotation4Base* GetContent() const { return m_Content.p; }
    // The cell takes a reference; the content is fitted by the caller.
    void SetContent(IAnnotation4Base* content) { m_Content = content; }

    // The content's box scaled to fill the cell as far as its proportions
    // allow, centred; empty without content.
    RectF ContentBoxInCell() const;
    // Puts the content into that box.
    void AdjustContentPosition();
    void AdjustWidthIfInkBased(float& width) const;
    // Font (text content only, when asked) and the fill's opacity.
    void SetContentProperty(bool withFont);
    // The content's link and sound for a selected, shown cell.
    bool QueryCellLink(CAtlString& link, CAtlString& sound, ANNOTATION_ID& id) const;

    bool GetShow() const { return m_Show; }
    void SetShow(bool show) { m_Show = show; }
    bool IsSelected() const { return m_Selected; }
    void SetSelected(bool selected) { m_Selected = selected; }

    HRESULT GetProperty(CBasicCellProperty* out) const;
    CBasicCellProperty* GetProperty() { return &m_CellProperty; }
    GXBrushConfigure GetFillBrush() const { return m_CellProperty.GetBkBrush(); }
    void SetCellProperty(const CBasicCellProperty& property) { m_CellProperty = property; }
    CBasicLineProperty GetOutLineProperty() const { return m_OutLineProperty; }
    void SetOutLineProperty(const CBasicLineProperty& property) { m_OutLineProperty = property; }
    HRESULT PutProperty(const CBasicCellProperty* property, bool withFont);

    // One "svg" element of class "cell": the shown flag, then (except in
    // the web-page export) the rectangle, "st_cellset" and the content's
    // own element; in the web-page export the cell's HTML form instead. The content's failure is passed on;
    // nothing for a null writer.
    HRESULT SaveToXML(XSAVE flavour, IORVANXMLWriter* writer);
    // The web-page export's form: a "rect" of the rectangle with the fill's
    // and the outline's attributes around the content's element. The
    // content's failure is passed on, the element closed.
    HRESULT SaveCellToHtml(IORVANXMLWriter* writer);
    // The clipboard's HTML: a text content as a styled span of plain text
    // in the cell's font; any other content as a PNG picture (fitted into
    // the cell) in a new temporary file, left for the receiver. Nothing
    // for a null writer or a content of the other kind; the picture's
    // save result.
    void WriteTextContentToHTML(IORVANXMLWriter* writer);
    HRESULT WriteNonTextContentToHTML(IORVANXMLWriter* writer);
    // "x", "y", "width", "height" of the rectangle, stored from the lines
    // first.
    void SaveGemeotryToXML(IORVANXMLWriter* writer);
    // The object the element describes becomes the content (replacing any
    // other), fitted and given the cell's opacity; a text content lends the
    // cell its font. An element no maker reads leaves the cell as it was.
    // Always S_OK.
    HRESULT LoadContentFromXML(TiXmlElement* element, ITempFileManager* workingSet);

    // The fill's definition, once per brush id and save.
    void SaveBrushToXML(IORVANXMLWriter* writer) const { m_CellProperty.SaveBrushToXML(writer); }
    // Fill, then font, from a "st_cellset" element; nothing for none.
    void LoadPropertyFromXML(TiXmlElement* element) { m_CellProperty.LoadFromXML(element); }

    // The same lines and working set, the content copied through its saved
    // form (the same identifier when asked), shown and not selected.
    boost::shared_ptr<CTableCell> Clone(bool keepIdentifier) const;

    boost::shared_ptr<CHorizontalSeperator> m_TopSeperator;
    boost::shared_ptr<CHorizontalSeperator> m_BottomSeperator;
    boost::shared_ptr<CVerticalSeperator> m_LeftSeperator;
    boost::shared_ptr<CVerticalSeperator> m_RightSeperator;

private:
    bool HasAllSeperators() const;

    CBasicCellProperty m_CellProperty;
    CComPtr<IAnnotation4Base> m_Content;
    bool m_Selected = false;
    CBasicLineProperty m_OutLineProperty;
    float m_X = 0;
    float m_Y = 0;
    float m_Width = 0;
    float m_Height = 0;
    bool m_Show = true;
    ITempFileManager* m_TempFileManager = nullptr;
};

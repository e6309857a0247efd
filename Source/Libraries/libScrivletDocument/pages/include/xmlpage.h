#pragma once

// The description of one page: what its SVG form holds, exchanged between
// page models, page imports and page files. Users fill and read the fields
// directly and share a description through boost::shared_ptr.

#include "CPageSnap.h"
#include "GXBrushConfigure.h"
#include "LessonDeclarations.h"

class IAnnotation4List;
class TiXmlElement;

class CTemplateInfo {
public:
    explicit CTemplateInfo(ITempFileManager* workingSet);
    ~CTemplateInfo();

    CTemplateInfo(const CTemplateInfo&) = delete;
    CTemplateInfo& operator=(const CTemplateInfo&) = delete;

    HRESULT ReadPageFromSVGFile(const COrvanFilePath& file, bool informationOnly);
    HRESULT ReadPageFromXML(TiXmlElement* element, bool first, bool second);
    // The page's "svg" element (and the XML declaration in flavours 0, 3
    // and 6). A failing object gives its result, with the output left
    // unfinished for the caller to drop.
    HRESULT WritePageToXML(IORVANXMLWriter* writer, XSAVE flavour, long pageNumber);
    // Flattens the corner piece, a column of repeating tiles and the locked
    // groupable objects into one group that becomes the corner piece.
    HRESULT MoveAnnotationsToProtectedLayer();
    HRESULT SavePageToGalleryItemFile(const COrvanFilePath& file, const COrvanDirectoryPath& workFolder);
    // keepClasses false gives every group nested in a top-level group the
    // class "group".
    HRESULT SavePageToCompactGalleryItemFile(
        const COrvanFilePath& file, const bool& keepClasses, const COrvanDirectoryPath& workFolder);

    ITempFileManager* m_pTempFileManager;
    bool m_bBackgroundItem = false;
    CRect m_rcScreenShade;
    int m_nShadeType = 0;
    CAnnotationArray m_arrAnnotations;
    long m_nPageHeight = 600;
    CAtlString m_strSourceName;
    CAtlString m_strTitle;
    unsigned int m_crBackgroundColor = 0xFFFFFF;
    boost::shared_ptr<CPageSnap> m_pPageSnap;
    CComPtr<IAnnotation4Base> m_pNonRepeatingLayer;
    CComPtr<IAnnotation4Base> m_pRepeatingLayer;
    CAtlString m_strPageID;
    CAtlString m_strScript;
    GXBrushConfigure m_Brush;
    bool m_bMixedRealityMode = false;
    boost::shared_ptr<CMixedRealityHotspot> m_pHotspots;

    // The page size the web-page export tiles over; set while a page is
    // written in that flavour.
    static int m_iPageWidth;
    static int m_iPageHeight;
};

// The largest page height the page model knows: loops that walk down a page
// stop there whatever a description says.
inline constexpr float kTemplateInfoMaxPageExtent = 6000.0f;

void _setPageSize(int width, int height);
void _getPageSize(int& width, int& height);

// The protected group of the page; 0.
HRESULT WriteProtectedLayerElement(IORVANXMLWriter* writer, CTemplateInfo* page, XSAVE flavour);
// One pattern, or in the web-page export the piece itself, repeated over
// the page (once when width and height are 0); 0.
HRESULT WritePatternElement(IORVANXMLWriter* writer, const char* id, long y, int width, int height,
    IAnnotation4Base* piece, XSAVE flavour);
// Every non-null object, even after a failure; 0, the last failure, or
// else the last other result that was not 0.
HRESULT WritePageAnnotationsToXML(
    IORVANXMLWriter* writer, XSAVE flavour, CAnnotationArray& objects, long pageNumber);

// Reading a page's "svg" element: the objects of every top-level group but
// the protected one (appended to objects) and the two pieces of the
// protected layer (each handed over with one reference, or null). Restarts
// the brush registry for the page. first and second go to the object
// factory unchanged.
HRESULT ReadAnnotationsFromPage(ITempFileManager* workingSet, TiXmlElement* svg, CAnnotationArray& objects,
    IAnnotation4Base** corner, IAnnotation4Base** repeating, bool first, bool second);
// Registers the brush definitions of every "defs" child of class
// "st_brush"; 0.
HRESULT ReadFillStyle(TiXmlElement* element);
// Each element in order, failures ignored; 0.
HRESULT ReadAnnotationListFromXML(ITempFileManager* workingSet,
    CAtlArray<TiXmlElement*, CElementTraits<TiXmlElement*>>& elements, CAnnotationArray& objects, bool first,
    bool second);
// One object appended; an "a" gives its address to the last object as its
// link; "#text" and "defs" are skipped.
HRESULT ReadIndividualAnnotation(
    ITempFileManager* workingSet, TiXmlElement* element, CAnnotationArray& objects, bool first, bool second);
// The patterns of the protected group's "defs" sorted into the corner and
// the repeating piece. A pattern without "id" or with an unknown one ends
// the reading, out pieces untouched.
HRESULT ReadPLAnnotationsFromXML(ITempFileManager* workingSet, TiXmlElement* defs, IAnnotation4Base** corner,
    IAnnotation4Base** repeating);
// A group's children go into target, any other object itself.
void FlattenGroupIfNecessaryAndAddToList(IAnnotation4Base* object, CComPtr<IAnnotation4List>& target);
// Pages of older versions: a short-answer question without an answer box
// after it gets a numeric one below the last object read.
HRESULT CheckIfOldVersionNumericQuestion(
    TiXmlElement* foreground, CAnnotationArray& objects, ITempFileManager* workingSet);

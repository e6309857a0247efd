/*
 * Writes a page description out as SVG and packs it into gallery item files. WritePageToXML drives
 * the writing: it sets the root attributes, then writes hotspots, title, script, background and
 * snap data, then the protected layer through WriteProtectedLayerElement and WritePatternElement,
 * and last the page's own objects. The saving flavour decides whether repeating pieces become SVG
 * patterns or are written tile by tile, and whether objects are written out or replaced by a
 * picture reference. Web export passes the page size to the tiling code through two static
 * members, so that size must be set before the protected layer is written.
 */
#include "xmlpage.h"

#include "AnnotationFactory.h"
#include "CAnnotationManipulator.h"
#include "CBoolProp.h"
#include "CGalleryItemFileHelper.h"
#include "CGlobalFileSaveErrorInfo.h"
#include "CLongProp.h"
#include "CMyRectFillElement.h"
#include "GXBackingStore.h"
#include "GXBitmap.h"
#include "GXBrushHelper.h"
#include "GXGraphicsContext.h"
#include "IAnnotation4Base.h"
#include "IAnnotation4List.h"
#include "IORVANXMLWriter.h"
#include "ITempFileManager.h"
#include "MixedRealityHotspot.h"
#include "TiXmlHelper.h"
#include "drawpagehelper.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <tinyxml.h>

// Static, so one pair of values is shared by all pages. It holds the size last given to
// _setPageSize, which WritePageToXML calls for web export, and 800 by 600 before that.
int CTemplateInfo::m_iPageWidth = 800;
int CTemplateInfo::m_iPageHeight = 600;

namespace {

constexpr const char* kTemplateInfoSource = "xmlpage.cpp";
constexpr const char* kTemplateInfoDeclaration
    = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";

// A piece's edge or size as an integer: non-finite values give 0 and huge
// ones are held to the int range, so a hostile size is no undefined cast.
int TemplateInfoToInt(double value)
{
    // The order matters: a NaN fails both range comparisons below and would reach the cast. A
    // value inside the range is cut towards zero, so 12.9 gives 12 and -12.9 gives -12.
    if (!std::isfinite(value))
        return 0;
    if (value >= double(INT_MAX))
        return INT_MAX;
    if (value <= double(INT_MIN))
        return INT_MIN;
    return int(value);
}

// Edges of a piece in page units. Width and Height are plain differences, so they come out
// negative when the edges are swapped.
struct TemplateInfoPieceBox {
    float left = 0, top = 0, right = 0, bottom = 0;
    float Width() const { return right - left; }
    float Height() const { return bottom - top; }
};

TemplateInfoPieceBox TemplateInfoRawBox(IAnnotation4Base* piece)
{
    // The box starts at all zeros, so an absent piece gives an empty box and callers can work out
    // sizes without testing for null first.
    TemplateInfoPieceBox box;
    if (piece)
        piece->get_RawPosition(&box.left, &box.top, &box.right, &box.bottom);
    return box;
}

CAtlStringA TemplateInfoUtf8(const CAtlString& text)
{
    // Construction from a wide pointer encodes UTF-8.
    return CAtlStringA(text.GetString());
}

void TemplateInfoBackgroundRect(IORVANXMLWriter* writer)
{
    // The rect is left open on purpose: each caller adds its own fill or style attribute and then
    // has to close it with endElement("rect").
    writer->startElement("rect");
    writer->WriteTextAttribute("x", "0");
    writer->WriteTextAttribute("y", "0");
    writer->WriteTextAttribute("width", "100%");
    writer->WriteTextAttribute("height", "100%");
}

void TemplateInfoWriteBrushId(IORVANXMLWriter* writer, int id)
{
    CAtlStringA text;
    // Printed as unsigned, so an id of -1 becomes 4294967295. PageReaderInt on the reading side
    // folds that number back to -1.
    text.Format("%u", unsigned(id));
    writer->WriteTextAttribute("st_id", text.GetString());
}

void TemplateInfoWriteBackground(IORVANXMLWriter* writer, CTemplateInfo& page)
{
    // Writes at most one full-size rect. White gets none, whether it is the transparent type's
    // background colour or a solid brush, and ReadPageFromXML leaves its brush as it stands when
    // it finds no rect.
    GXBrushConfigure& brush = page.m_Brush;
    switch (brush.m_BrushType) {
    case GXBrushConfigure::Transparent:
        if (page.m_crBackgroundColor != 0xFFFFFF) {
            TemplateInfoBackgroundRect(writer);
            writer->WriteColorAttribute("fill", page.m_crBackgroundColor);
            TemplateInfoWriteBrushId(writer, GXBrushHelper::IDForSaving(brush));
            writer->endElement("rect");
        }
        break;
    case GXBrushConfigure::Solid: {
        const Color& colour = brush.m_SolidBrush.m_Color;
        if (colour.GetR() == 255 && colour.GetG() == 255 && colour.GetB() == 255)
            break;
        CAtlStringA fill;
        fill.Format(
            "#%02x%02x%02x", unsigned(colour.GetR()), unsigned(colour.GetG()), unsigned(colour.GetB()));
        TemplateInfoBackgroundRect(writer);
        writer->WriteTextAttribute("fill", fill.GetString());
        TemplateInfoWriteBrushId(writer, GXBrushHelper::IDForSaving(brush));
        writer->endElement("rect");
        break;
    }
    case GXBrushConfigure::Texture:
    case GXBrushConfigure::LinearGradient:
    case GXBrushConfigure::Hatch: {
        // The brush definition goes into the file the first time its id is met. After that the
        // rect just refers to it by alias, so the definition has to come before the rect and the
        // id has to be recorded right after it.
        if (!GXBrushHelper::IsBrushSaved(brush.m_ID)) {
            brush.GenerateSVG(writer);
            GXBrushHelper::AddSavedBrush(brush.m_ID);
        }
        CAtlStringA style("fill:url(#");
        style += TemplateInfoUtf8(brush.GetAlias());
        style += ")";
        TemplateInfoBackgroundRect(writer);
        writer->WriteTextAttribute("style", style.GetString());
        writer->endElement("rect");
        break;
    }
    default:
        break;
    }
}

} // namespace

void _setPageSize(int width, int height)
{
    CTemplateInfo::m_iPageWidth = width;
    CTemplateInfo::m_iPageHeight = height;
}

void _getPageSize(int& width, int& height)
{
    width = CTemplateInfo::m_iPageWidth;
    height = CTemplateInfo::m_iPageHeight;
}

CTemplateInfo::CTemplateInfo(ITempFileManager* workingSet)
    : m_pTempFileManager(workingSet)
    , m_rcScreenShade(0, 0, 0, 0)
    , m_pPageSnap(new CPageSnap)
{
    // SetDefault runs first so that the -1 set here is the id the new page starts with.
    m_Brush.SetDefault();
    m_Brush.m_ID = -1;
}

CTemplateInfo::~CTemplateInfo() = default;

HRESULT CTemplateInfo::WritePageToXML(IORVANXMLWriter* writer, XSAVE flavour, long pageNumber)
{
    // BeginSaveSVG below has to be matched by EndSaveSVG on every way out. This test returns
    // before the pair is opened, and the failure exit further down closes it itself.
    if (!writer)
        return E_INVALIDARG;
    const bool webExport = flavour == XSAVE_WEBEXPORT;
    // The four flavours named here get no XML declaration from this method. For a gallery item,
    // TemplateInfoSaveGalleryItem has already written one, and a second would spoil the text.
    if (flavour != XSAVE_LEGACY1 && flavour != XSAVE_LEGACY2 && !webExport && flavour != XSAVE_GALLERYITEM)
        writer->OutputXMLHeader();
    GXBrushHelper::BeginSaveSVG();

    // A zero or negative height is written as 600, so the svg element has a usable size even for a
    // page whose height was not set.
    const long height = m_nPageHeight > 0 ? m_nPageHeight : 600;
    writer->startElement("svg");
    writer->WriteLongAttribute("width", 800);
    writer->WriteLongAttribute("height", height);
    if (!m_strPageID.IsEmpty())
        writer->WriteTextAttribute("xml:id", TemplateInfoUtf8(m_strPageID).GetString());
    if (webExport) {
        CAtlStringA id;
        id.Format("page%ld", pageNumber);
        writer->WriteTextAttribute("id", id.GetString());
        writer->WriteTextAttribute("x", "130");
        writer->WriteTextAttribute("y", "90");
        // WritePatternElement asks _getPageSize how many tiles fit, so this has to happen before
        // the protected layer is written below. Otherwise the tiles would be counted for the size
        // of an earlier page.
        _setPageSize(800, int(height));
    }
    if (m_nShadeType != 0) {
        writer->WriteLongAttribute("shadetype", m_nShadeType);
        writer->WriteLongAttribute("shadeleft", m_rcScreenShade.left);
        writer->WriteLongAttribute("shadetop", m_rcScreenShade.top);
        writer->WriteLongAttribute("shaderight", m_rcScreenShade.right);
        writer->WriteLongAttribute("shadebottom", m_rcScreenShade.bottom);
    }
    if (webExport) {
        writer->WriteTextAttribute("preserveAspectRatio", "xMinYMin meet");
        CAtlStringA viewBox;
        viewBox.Format("0 0 %i %i", 800, int(height));
        writer->WriteTextAttribute("viewBox", viewBox.GetString());
    }

    if (m_pHotspots && m_pHotspots->IsEnable())
        m_pHotspots->SaveToXML(writer);
    if (!m_strTitle.IsEmpty())
        writer->WriteEscapedSimpleTextElement("title", TemplateInfoUtf8(m_strTitle).GetString());
    if (!m_strScript.IsEmpty()) {
        writer->startElement("script");
        writer->WriteTextAttribute("type", "text/rubyscript");
        writer->WriteCDATAElement(TemplateInfoUtf8(m_strScript).GetString());
        writer->endElement("script");
    }
    TemplateInfoWriteBackground(writer, *this);
    if (m_pPageSnap)
        m_pPageSnap->SaveToXML(writer);

    if (m_pNonRepeatingLayer || m_pRepeatingLayer) {
        // A failure here is recorded and the save goes on, so the page's own objects still reach
        // the file. A failure among those objects, further down, ends the save instead.
        const HRESULT result = WriteProtectedLayerElement(writer, this, flavour);
        if (result < 0)
            CGlobalFileSaveErrorInfo::noteErrorOccurred(kTemplateInfoSource, __LINE__, result,
                CAtlString(L"WriteProtectedLayerElement failed in WritePageToXML"));
    }

    if (!m_arrAnnotations.IsEmpty()) {
        writer->startElement("g");
        writer->WriteTextAttribute("class", "foreground");
        if (webExport) {
            // For the web the objects are not written one by one. A single image covers the page
            // and points to a file named after the page id, so id "abc" gives "abc.png". Just the
            // reference is written here.
            CAtlStringA href = TemplateInfoUtf8(m_strPageID);
            href += ".png";
            writer->startElement("image");
            writer->WriteTextAttribute("width", "100%");
            writer->WriteTextAttribute("height", "100%");
            writer->WriteTextAttribute("xlink:href", href.GetString());
            writer->endElement("image");
        } else {
            const HRESULT result = WritePageAnnotationsToXML(writer, flavour, m_arrAnnotations, pageNumber);
            if (result < 0) {
                CGlobalFileSaveErrorInfo::noteErrorOccurred(kTemplateInfoSource, __LINE__, result,
                    CAtlString(L"WritePageAnnotationsToXML failed in WritePageToXML"));
                // The g and svg elements are still open at this point, so the text is incomplete
                // and a caller has to discard it when the result is negative. The brush session is
                // closed all the same to match BeginSaveSVG.
                GXBrushHelper::EndSaveSVG();
                return result;
            }
        }
        writer->endElement("g");
    }

    writer->endElement("svg");
    GXBrushHelper::EndSaveSVG();
    return S_OK;
}

HRESULT WriteProtectedLayerElement(IORVANXMLWriter* writer, CTemplateInfo* page, XSAVE flavour)
{
    if (!writer || !page)
        return E_INVALIDARG;
    // Both pieces are optional. Outside web export each is first stored as a pattern inside defs,
    // and a rect filled with that pattern's url then makes it visible on the page.
    IAnnotation4Base* corner = page->m_pNonRepeatingLayer;
    IAnnotation4Base* repeating = page->m_pRepeatingLayer;
    const bool webExport = flavour == XSAVE_WEBEXPORT;
    // The same id names the pattern and the fill that refers to it, so both must come from this
    // variable. ReadPLAnnotationsFromXML accepts either name.
    const char* repeatingId = flavour == XSAVE_LEGACY2 ? "MainPattern" : "RepeatingPattern";

    const TemplateInfoPieceBox cornerBox = TemplateInfoRawBox(corner);
    const TemplateInfoPieceBox repeatingBox = TemplateInfoRawBox(repeating);
    // The repeating piece starts at the corner piece's bottom edge, or at the top of the page when
    // there is no corner piece.
    const long repeatingY = corner ? TemplateInfoToInt(cornerBox.bottom) : 0;
    // Adding 0.5 before the cut rounds to the nearest whole number: a width of 199.6 becomes 200.1
    // and then 200. Cutting alone would give 199 and let the tiles creep over one another.
    const int repeatingWidth = TemplateInfoToInt(double(repeatingBox.Width()) + 0.5);
    const int repeatingHeight = TemplateInfoToInt(double(repeatingBox.Height()) + 0.5);

    writer->startElement("g");
    writer->WriteTextAttribute("class", "protected");
    if (!webExport)
        writer->startElement("defs");
    // Width and height of 0 mark a piece that is not tiled: the web branch of WritePatternElement
    // writes such a piece exactly once.
    if (corner)
        WritePatternElement(writer, "TopLeftPattern", 0, 0, 0, corner, flavour);
    if (repeating)
        WritePatternElement(
            writer, repeatingId, repeatingY, repeatingWidth, repeatingHeight, repeating, flavour);
    if (!webExport)
        writer->endElement("defs");

    if (corner)
        CMyRectFillElement(CAtlStringA("url(#TopLeftPattern)"), 0, 0, TemplateInfoToInt(cornerBox.Width()),
            TemplateInfoToInt(cornerBox.Height()))
            .Write(writer);
    if (repeating) {
        CAtlStringA fill("url(#");
        fill += repeatingId;
        fill += ")";
        CMyRectFillElement(fill, 0, int(repeatingY), repeatingWidth, -1).Write(writer);
    }
    writer->endElement("g");
    return S_OK;
}

HRESULT WritePatternElement(IORVANXMLWriter* writer, const char* id, long y, int width, int height,
    IAnnotation4Base* piece, XSAVE flavour)
{
    // Works in two ways. Outside web export the piece is written once inside a pattern element
    // that carries the tile size. For the web it is moved from tile to tile and written at each
    // place.
    if (!writer || !piece)
        return E_INVALIDARG;
    if (flavour != XSAVE_WEBEXPORT) {
        writer->startElement("pattern");
        writer->WriteTextAttribute("id", id);
        writer->WriteTextAttribute("patternUnits", "userSpaceOnUse");
        writer->WriteLongAttribute("x", 0);
        writer->WriteLongAttribute("y", y);
        writer->WriteLongAttribute("width", width);
        writer->WriteLongAttribute("height", height);
        piece->SaveToXML(flavour, writer, 0);
        writer->endElement("pattern");
        return S_OK;
    }

    // The web page knows no patterns: the piece is written once per tile.
    if (width == 0 && height == 0) {
        piece->SaveToXML(flavour, writer, 0);
        return S_OK;
    }
    int pageWidth = 0;
    int pageHeight = 0;
    _getPageSize(pageWidth, pageHeight);
    // Counts how many tiles fit on the page: a piece of 800 by 200 on a page of 800 by 600 gives 1
    // column and 3 rows. A zero size counts as one tile, which also avoids dividing by zero. A
    // piece larger than the page gives 0, which is raised to 1 below.
    long long columns = width != 0 ? pageWidth / width : 1;
    long long rows = height != 0 ? pageHeight / height : 1;
    if (columns < 1)
        columns = 1;
    if (rows < 1)
        rows = 1;
    // No tile starts past the largest page, whatever size the page claims.
    const long long extent = static_cast<long long>(kTemplateInfoMaxPageExtent);
    // The division rounds up, so a tile that starts inside the extent still counts. With an extent
    // of 1000 and a width of 300, 1299 / 300 gives 4 columns, starting at 0, 300, 600 and 900.
    if (width > 0)
        columns = std::min(columns, (extent + width - 1) / width);
    if (height > 0)
        rows = std::min(rows, (extent + height - 1) / height);

    // Each tile is placed relative to this first position and not to the tile before it, so
    // rounding errors do not add up over many tiles.
    TemplateInfoPieceBox box = TemplateInfoRawBox(piece);
    for (long long c = 0; c < columns; ++c) {
        for (long long r = 0; r < rows; ++r) {
            const float dx = float(c * width);
            const float dy = float(r * height);
            piece->put_RawPosition(box.left + dx, box.top + dy, box.right + dx, box.bottom + dy, false);
            piece->SaveToXML(flavour, writer, 0);
        }
    }
    // The piece belongs to the live page and was moved for every tile. Without this step it would
    // stay at the place of the last one.
    piece->put_RawPosition(box.left, box.top, box.right, box.bottom, false);
    return S_OK;
}

HRESULT WritePageAnnotationsToXML(
    IORVANXMLWriter* writer, XSAVE flavour, CAnnotationArray& objects, long pageNumber)
{
    // Null entries are skipped, and a failing object does not stop the ones after it. The answer
    // is the last failure if there was one, otherwise the last result other than S_OK: E_FAIL
    // followed by S_FALSE gives E_FAIL.
    HRESULT last = S_OK;
    HRESULT lastFailure = S_OK;
    for (size_t i = 0; i < objects.GetCount(); ++i) {
        IAnnotation4Base* object = objects[i];
        if (!object)
            continue;
        const HRESULT result = object->SaveToXML(flavour, writer, pageNumber);
        if (result != S_OK)
            last = result;
        if (result < 0)
            lastFailure = result;
    }
    // A later object answering S_FALSE must not hide an object that failed.
    return lastFailure < 0 ? lastFailure : last;
}

HRESULT CTemplateInfo::MoveAnnotationsToProtectedLayer()
{
    // Collects into one new group the corner piece, copies of the repeating piece down the page,
    // and the page objects that qualify below. That group then takes the place of the corner
    // piece. The next counter keeps them in this order.
    CComPtr<IAnnotation4Base> group = CreateAnnotationObject(ANNOTATION_COLLECTION, m_pTempFileManager);
    CComPtr<IAnnotation4List> list;
    if (!group || FAILED(group->QueryInterface(UUID_IAnnotation4List, reinterpret_cast<void**>(&list.p)))
        || !list)
        return E_FAIL;

    int next = 0;
    float y = 0;
    if (m_pNonRepeatingLayer) {
        list->InsertAnnotation2(m_pNonRepeatingLayer, 0);
        next = 1;
        // The first copy of the repeating piece is shifted down by the corner piece's height, so
        // it begins after it.
        y = TemplateInfoRawBox(m_pNonRepeatingLayer).Height();
    }
    if (m_pRepeatingLayer) {
        const float h = TemplateInfoRawBox(m_pRepeatingLayer).Height();
        // A description may claim any height; no page is higher than the
        // largest the page model makes, so the clones stop there.
        const float limit = std::min(float(m_nPageHeight), kTemplateInfoMaxPageExtent);
        // A height below 1 would need a huge number of copies, or would never reach the limit at
        // all if it were zero or negative, so such a piece is not copied. With a height of 200 on
        // a page of 600, copies land at offsets 0, 200 and 400.
        if (std::isfinite(h) && h >= 1.0f) {
            while (y < limit) {
                CComPtr<IAnnotation4Base> clone
                    = CAnnotationManipulator::CloneAnnotation(m_pRepeatingLayer, m_pTempFileManager);
                if (!clone)
                    break;
                clone->OffsetBoundingRect(0, y);
                list->InsertAnnotation2(clone, next++);
                y += h;
            }
            // The repeating piece itself stays in its layer and is moved past the copies, so it
            // does not cover them. In the example of 200 on 600 it moves down by 600.
            m_pRepeatingLayer->OffsetBoundingRect(0, y);
        }
    }

    // The count is taken once, so each object is looked at one time. The index moves on just when
    // an object stays: after RemoveAt the next object slides into the same slot, and stepping
    // forward would skip it.
    const size_t steps = m_arrAnnotations.GetCount();
    size_t index = 0;
    for (size_t step = 0; step < steps && index < m_arrAnnotations.GetCount(); ++step) {
        // This holds its own reference, so the object outlives its removal from the array until
        // the group has taken it.
        CComPtr<IAnnotation4Base> object = m_arrAnnotations[index];
        CLongProp lock(PROPERTYID(5));
        CBoolProp canGroup(PROPERTYID(24));
        // An object qualifies when property 5 reads 30 and property 24 is true. If either property
        // cannot be read, the object stays on the page.
        if (object && SUCCEEDED(object->GetProperty(&lock)) && lock.m_Value == 30
            && SUCCEEDED(object->GetProperty(&canGroup)) && canGroup.m_Value) {
            object->PutProperty(CLongProp(PROPERTYID(5), 0));
            m_arrAnnotations.RemoveAt(index);
            list->InsertAnnotation2(object, next++);
        } else {
            ++index;
        }
    }

    // An empty group is not installed, because a non-null layer makes WritePageToXML write a
    // protected element. An earlier corner piece is not lost here, since it was the first to be
    // put into the group.
    if (list->GetCount() > 0)
        m_pNonRepeatingLayer = group;
    return S_OK;
}

static HRESULT TemplateInfoSaveGalleryItem(CTemplateInfo& page, const COrvanFilePath& file,
    const bool* keepClasses, const COrvanDirectoryPath& workFolder)
{
    // Shared by both public save methods. A null keepClasses selects the ordinary package and any
    // other pointer the compact one. Its value matters just for the rewriting of classes below.
    CComPtr<IORVANXMLWriter> writer;
    const HRESULT created = IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer);
    if (FAILED(created) || !writer)
        return FAILED(created) ? created : E_FAIL;
    writer->OutputXMLHeader();
    // An object that failed leaves the text unfinished: no package is made
    // from it.
    const HRESULT written = page.WritePageToXML(writer, XSAVE_GALLERYITEM, 1);
    if (FAILED(written))
        return written;
    CAtlStringA text = writer->get_output();

    // Sets class "group" on g elements two levels below the root: svg/g/g is changed, while svg/g
    // keeps a class such as "foreground". If the text cannot be parsed again, it is packed as it
    // was written.
    if (keepClasses && !*keepClasses) {
        boost::shared_ptr<TiXmlDocument> document(new TiXmlDocument);
        if (SUCCEEDED(TiXmlHelper::InitializeTiXmlDocumentFromText(document, text.GetString()))
            && document->RootElement()) {
            TiXmlElement* root = document->RootElement();
            for (TiXmlElement* top = root->FirstChildElement("g"); top; top = top->NextSiblingElement("g"))
                for (TiXmlElement* nested = top->FirstChildElement("g"); nested;
                     nested = nested->NextSiblingElement("g"))
                    nested->SetAttribute("class", "group");
            TiXmlPrinter printer;
            printer.SetStreamPrinting();
            root->Accept(&printer);
            // Just the root element was printed, without the declaration that stood before it, so
            // the declaration is put back in front.
            text = kTemplateInfoDeclaration;
            text += printer.CStr();
        }
    }

    // A separate list, so that adding the two layers for the package does not add them to the
    // page's own objects.
    CAnnotationArray objects;
    for (size_t i = 0; i < page.m_arrAnnotations.GetCount(); ++i)
        objects.Add(page.m_arrAnnotations[i]);
    if (page.m_pNonRepeatingLayer)
        objects.Add(page.m_pNonRepeatingLayer);
    if (page.m_pRepeatingLayer)
        objects.Add(page.m_pRepeatingLayer);

    boost::shared_ptr<GXImage> preview;
    {
        // The store's painter ends with the store, before the picture is
        // written out.
        GXBackingStore store(128, 96, false);
        const boost::shared_ptr<GXGraphicsContext> context = store.GetGraphics();
        // Fits a page of 800 by 600 exactly into the preview: 800 * 0.16 is 128 and 600 * 0.16 is
        // 96. The store size and this factor have to change together.
        context->ScaleTransform(0.16f, 0.16f);
        // The drawer lays the gradient out over the page: a copy keeps the
        // description as it was.
        GXBrushConfigure background(page.m_Brush);
        DrawPageHelper2(context, false, false, page.m_arrAnnotations, background, 600,
            page.m_pNonRepeatingLayer, page.m_pRepeatingLayer, nullptr, 1.0f);
        preview = store.Detach();
    }

    // The package helpers take a pointer to a folder that is not const, so they are given a copy
    // and the caller's folder object is left alone.
    COrvanDirectoryPath folder(workFolder);
    if (keepClasses)
        return CGalleryItemFileHelper::SavePageToCompactGalleryItemFile(
            file, text, objects, preview, page.m_Brush, &folder);
    return CGalleryItemFileHelper::SavePageToGalleryItemFile(
        file, text, objects, preview, page.m_Brush, &folder);
}

HRESULT CTemplateInfo::SavePageToGalleryItemFile(
    const COrvanFilePath& file, const COrvanDirectoryPath& workFolder)
{
    return TemplateInfoSaveGalleryItem(*this, file, nullptr, workFolder);
}

HRESULT CTemplateInfo::SavePageToCompactGalleryItemFile(
    const COrvanFilePath& file, const bool& keepClasses, const COrvanDirectoryPath& workFolder)
{
    return TemplateInfoSaveGalleryItem(*this, file, &keepClasses, workFolder);
}

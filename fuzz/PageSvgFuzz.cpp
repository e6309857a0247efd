// A page's SVG form through the page reader, with every object kind the
// factory knows: the description stays within the page model's limits, the
// brush counter never reaches an identifier that would wrap, and what the
// writer makes of the result reads back to the same page size, shade and
// identity (U+FFFD for a character of it XML cannot carry). Inputs starting
// like a zlib stream also go through the page file reader. Each input is
// also read into a page model, whose height stays within the page and whose
// thumbnail is drawn and page written back.

#include "CScrivPageModel.h"
#include "CScrivletDocument.h"
#include "CTiXmlParseGuard.h"
#include "FuzzSupport.h"
#include "GXBrushHelper.h"
#include "GXGraphicsContext.h"
#include "IORVANXMLWriter.h"
#include "MakeTestLesson.h"
#include "RegisterInkAnnotations.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "TestWorkingSet.h"
#include "xmlpage.h"

#include <QApplication>
#include <QImage>
#include <boost/make_shared.hpp>
#include <climits>
#include <string>
#include <tinyxml.h>

namespace {

void PageSvgFuzzCheckLimits(const CTemplateInfo& page)
{
    FUZZ_CHECK(page.m_nPageHeight >= 200 && page.m_nPageHeight <= 6000);
    const CRect& shade = page.m_rcScreenShade;
    FUZZ_CHECK(shade.left >= 0 && shade.left <= 800 && shade.right >= 0 && shade.right <= 800);
    FUZZ_CHECK(shade.top >= 0 && shade.top <= 6000 && shade.bottom >= 0 && shade.bottom <= 6000);
    FUZZ_CHECK(GXBrushHelper::m_IDCounter >= 0 && GXBrushHelper::m_IDCounter < INT_MAX);
}

std::string PageSvgFuzzWrite(CTemplateInfo& page)
{
    CComPtr<IORVANXMLWriter> writer;
    if (FAILED(IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer.p)) || !writer)
        return {};
    if (FAILED(page.WritePageToXML(writer, XSAVE(0), 1)))
        return {};
    const CAtlStringA text = writer->get_output();
    return std::string(text.GetString(), size_t(text.GetLength()));
}

void PageSvgFuzzOne(TiXmlElement* root, mosaiq::test::TestWorkingSet& workingSet)
{
    CTemplateInfo page(&workingSet);
    FUZZ_CHECK(page.ReadPageFromXML(root, false, false) == S_OK);
    PageSvgFuzzCheckLimits(page);

    const std::string written = PageSvgFuzzWrite(page);
    if (written.empty())
        return;
    TiXmlDocument document;
    CTiXmlParseGuard guard(false);
    // Texts with characters XML cannot carry do not read back.
    if (!guard.Parse(document, written.c_str(), written.size()) || !document.RootElement())
        return;
    CTemplateInfo again(&workingSet);
    FUZZ_CHECK(again.ReadPageFromXML(document.RootElement(), false, false) == S_OK);
    PageSvgFuzzCheckLimits(again);
    FUZZ_CHECK(again.m_nPageHeight == page.m_nPageHeight);
    // The reader takes control characters XML cannot carry; the writer
    // writes U+FFFD for them.
    FUZZ_CHECK(again.m_strPageID == mosaiq::fuzz::AsXmlCarries(page.m_strPageID));
    FUZZ_CHECK(again.m_nShadeType == page.m_nShadeType);
    if (page.m_nShadeType != 0)
        FUZZ_CHECK(again.m_rcScreenShade == page.m_rcScreenShade);
}

void PageSvgFuzzModel(TiXmlElement* root, bool legacy)
{
    static const boost::shared_ptr<CScrivletDocument> lesson = mosaiq::test::MakeTestLesson();
    CScrivPageModel model(lesson.get(), PAGE_ID(L"page1.svg"), CAtlString(L"Fuzz"));
    const int read = legacy ? model.ReadPageFrom_ZWK_or_SVK_File(root) : model.ReadPageFromXML(root);
    if (read < 0)
        return;
    FUZZ_CHECK(model.GetPageHeight() >= 600 && model.GetPageHeight() <= 6000);
    FUZZ_CHECK(model.GetThumbnailWidth() >= 8 && model.GetThumbnailWidth() <= 80);
    QImage picture(120, 80, QImage::Format_ARGB32);
    {
        const auto context = boost::make_shared<GXGraphicsContext>(&picture);
        model.Draw80x60Thumbnail(context, CRect(0, 0, 120, 80), Color(), Color(), true, CRect(), 1, false,
            boost::shared_ptr<GXBitmap>());
        model.DrawThumbnail(context, CRect(0, 0, 120, 80), true, true);
    }
    CComPtr<IORVANXMLWriter> writer;
    if (SUCCEEDED(IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer.p)) && writer)
        FUZZ_CHECK(model.WritePageToXML(writer, XSAVE(0), 1) <= 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    // Text objects rewrap in edit controls, which are widgets.
    mosaiq::fuzz::EnsureWidgetApplication();
    static const bool registered = [] {
        RegisterInkAnnotations();
        RegisterTextTableQuestionAnnotations();
        return true;
    }();
    (void)registered;
    GXBrushHelper::BeginDocument();
    mosaiq::test::TestWorkingSet workingSet;

    if (size > 2 && data[0] == 0x78) {
        const std::string path = mosaiq::fuzz::WriteFile("page.svg", data, size);
        CTemplateInfo page(&workingSet);
        if (SUCCEEDED(page.ReadPageFromSVGFile(COrvanFilePath(CAtlString(path.c_str())), false)))
            PageSvgFuzzCheckLimits(page);
        mosaiq::fuzz::Remove(path);
    }

    TiXmlDocument document;
    {
        CTiXmlParseGuard guard(false);
        if (!guard.Parse(document, reinterpret_cast<const char*>(data), size) || !document.RootElement())
            return 0;
    }
    PageSvgFuzzOne(document.RootElement(), workingSet);
    PageSvgFuzzModel(document.RootElement(), (size & 1) != 0);
    GXBrushHelper::EndDocument();
    return 0;
}

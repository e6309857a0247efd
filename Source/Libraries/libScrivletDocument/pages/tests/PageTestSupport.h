#pragma once

// What the page tests share: a page object that records where and how it
// is drawn and can be read back from its own element (so it can be cloned),
// a drawing context that records transform calls, and the text of a page
// writer.

#include "AnnotationFactory.h"
#include "GXGraphicsContext.h"
#include "GXMatrix.h"
#include "IORVANXMLWriter.h"
#include "RectF.h"
#include "TestBox.h"

#include <QImage>
#include <gtest/gtest.h>
#include <string>
#include <tinyxml.h>
#include <utility>
#include <vector>

namespace pagestest {

struct Draw {
    float left;
    float top;
    float scale;
    RectF clip;
};

// Saved as an "image" element with its rectangle, so the factory's picture
// maker (PictureMakerScope) reads it back.
class Tile : public TestBox {
public:
    explicit Tile(ANNOTATION_TYPE type = ANNOTATION_RASTERIMAGE)
        : TestBox(type)
    {
    }
    static CComPtr<IAnnotation4Base> Make(float left, float top, float right, float bottom,
        ANNOTATION_TYPE type = ANNOTATION_RASTERIMAGE, Tile** out = nullptr)
    {
        Tile* tile = new Tile(type);
        tile->put_RawPosition(left, top, right, bottom, true);
        CComPtr<IAnnotation4Base> made;
        made.Attach(static_cast<IAnnotation4Base*>(tile));
        if (out)
            *out = tile;
        return made;
    }

    using TestBox::DrawAnnotation;
    HRESULT DrawAnnotation(const Context& context, RectF clip, bool flag, float scale) override
    {
        draws.push_back({ m_rcBounds.X, m_rcBounds.Y, scale, clip });
        return TestBox::DrawAnnotation(context, clip, flag, scale);
    }
    HRESULT SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index) override
    {
        ++saves;
        if (!writer)
            return E_INVALIDARG;
        if (!groupClass.empty()) {
            writer->startElement("g");
            writer->WriteTextAttribute("class", groupClass.c_str());
            writer->endElement("g");
            return saveResult;
        }
        writer->startElement("image");
        writer->WriteFloatAttribute("x", m_rcBounds.X);
        writer->WriteFloatAttribute("y", m_rcBounds.Y);
        writer->WriteFloatAttribute("width", m_rcBounds.Width);
        writer->WriteFloatAttribute("height", m_rcBounds.Height);
        writer->endElement("image");
        return saveResult;
    }
    HRESULT LoadFromXML(TiXmlElement* element) override
    {
        double x = 0, y = 0, w = 0, h = 0;
        element->QueryDoubleAttribute("x", &x);
        element->QueryDoubleAttribute("y", &y);
        element->QueryDoubleAttribute("width", &w);
        element->QueryDoubleAttribute("height", &h);
        return put_RawPosition(float(x), float(y), float(x + w), float(y + h), true);
    }
    RectF Bounds() const { return m_rcBounds; }
    // The can-group property is read-only through the interface.
    void SetCanGroup(bool canGroup) { m_bCanGroup = canGroup; }

    std::vector<Draw> draws;
    int saves = 0;
    HRESULT saveResult = S_OK;
    // When set, saved as an empty "g" of this class.
    std::string groupClass;
};

inline CComPtr<IAnnotation4Base> MakeTilePicture(ITempFileManager*)
{
    CComPtr<IAnnotation4Base> made;
    made.Attach(static_cast<IAnnotation4Base*>(new Tile));
    return made;
}

// Pictures read from text become tiles while it lives.
struct PictureMakerScope {
    PictureMakerScope() { RegisterAnnotationMaker(ANNOTATION_RASTERIMAGE, &MakeTilePicture); }
    ~PictureMakerScope() { RegisterAnnotationMaker(ANNOTATION_RASTERIMAGE, nullptr); }
};

// Paints into its own picture and records the transform calls.
class RecordingContext : public GXGraphicsContext {
public:
    explicit RecordingContext(QImage* image)
        : GXGraphicsContext(static_cast<QPaintDevice*>(image))
    {
    }
    HRESULT TranslateTransform(float dx, float dy) override
    {
        calls.push_back("translate " + std::to_string(dx) + " " + std::to_string(dy));
        return GXGraphicsContext::TranslateTransform(dx, dy);
    }
    HRESULT ScaleTransform(float sx, float sy) override
    {
        calls.push_back("scale " + std::to_string(sx) + " " + std::to_string(sy));
        return GXGraphicsContext::ScaleTransform(sx, sy);
    }
    HRESULT SetSmoothingMode(eGXSmoothingMode mode) override
    {
        calls.push_back("smoothing " + std::to_string(int(mode)));
        return GXGraphicsContext::SetSmoothingMode(mode);
    }
    using GXGraphicsContext::FillRectangle;
    HRESULT FillRectangle(const GXBrush* brush, const RectF& rect) override
    {
        calls.push_back("fill");
        return GXGraphicsContext::FillRectangle(brush, rect);
    }
    std::vector<float> Transform() const
    {
        boost::shared_ptr<GXMatrix> matrix(new GXMatrix);
        GetTransform(matrix);
        std::vector<float> elements(6);
        matrix->GetElements(elements.data(), elements.size());
        return elements;
    }
    std::vector<std::string> calls;
};

inline std::string Text(IORVANXMLWriter* writer)
{
    const CAtlStringA text = writer->get_output();
    return std::string(text.GetString(), size_t(text.GetLength()));
}

} // namespace pagestest

#pragma once

// What the matching and ordering tests ask of a piece alike: its rectangle,
// a rectangle compared field by field, its saved text, and a content whose
// save fails after writing its element.

#include "IORVANXMLWriter.h"
#include "RectF.h"
#include "TestBox.h"

#include <gtest/gtest.h>
#include <string>

inline RectF PieceRect(IAnnotation4Base* object)
{
    RectF r;
    object->get_RawPosition(&r);
    return r;
}

inline void ExpectPieceRect(const RectF& expected, const RectF& actual)
{
    EXPECT_FLOAT_EQ(expected.X, actual.X);
    EXPECT_FLOAT_EQ(expected.Y, actual.Y);
    EXPECT_FLOAT_EQ(expected.Width, actual.Width);
    EXPECT_FLOAT_EQ(expected.Height, actual.Height);
}

inline std::string PieceSaved(IAnnotation4Base* object, HRESULT expected = S_OK)
{
    CComPtr<IORVANXMLWriter> writer;
    EXPECT_EQ(S_OK, IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer.p));
    EXPECT_EQ(expected, object->SaveToXML(XSAVE_DEFAULT, writer, 0));
    return writer->get_output().GetString();
}

class PieceFailingBox : public TestBox {
public:
    PieceFailingBox()
        : TestBox(ANNOTATION_TEXT)
    {
    }
    HRESULT SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index) override
    {
        TestBox::SaveToXML(flavour, writer, index);
        return E_OUTOFMEMORY;
    }
};

// Text in a shape: the shape object of the ink library as the frame.

#include "CTextHelper.h"
#include "CTextPropertiesPtr.h"
#include "CTextShape.h"
#include "CXMLAnnotationHelper.h"
#include "CoAnnotationShape.h"
#include "CoAnnotationText.h"
#include "RegisterInkAnnotations.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "RichTextBuilder.h"

#include <gtest/gtest.h>
#include <memory>

using namespace ttqtest;

namespace {

TEST(CoAnnotationTextShapeProbe, Print)
{
    RegisterInkAnnotations();
    RegisterTextTableQuestionAnnotations();
    CComPtr<IAnnotation4Base> text = CoAnnotationText::CreateInstance(nullptr);
    CAtlString words(L"Label");
    CFontInfo font = Arial(12);
    CTextHelper::SetText(text, words, &font, 0, 1000, false);
    CComPtr<IAnnotation4Base> shape;
    CXMLAnnotationHelper::CreateAnnotationFromXMLText("<path d=\"M 0 0 L 100 0 L 100 50 L 0 50 Z\" shapename=\"3\"/>", nullptr, &shape, false);
    ASSERT_TRUE(shape);
    CTextShape record;
    record.m_pShape = shape;
    text->PutProperty(record);
    text->put_RawPosition(100, 100, 300, 200, true);
    fprintf(stderr, "%s\n", static_cast<CoAnnotationText*>(text.p)->SaveToXMLString().GetString());
    CComPtr<IAnnotation4Base> free = CoAnnotationText::CreateInstance(nullptr);
    CTextHelper::SetText(free, words, &font, 0, 1000, false);
    free->put_RawPosition(100, 100, 200, 200, true);
    fprintf(stderr, "%s\n", static_cast<CoAnnotationText*>(free.p)->SaveToXMLString().GetString());
}

} // namespace

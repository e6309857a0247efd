#pragma once

// A page object of the tests only: it answers the type code it was made
// with, fills its rectangle, saves one "testbox" element with the common
// attributes (a picture when an older file version needs one), records the
// clip it was last drawn with and counts how many boxes were destroyed. It stands for no real class and is
// never made by the factory.

#include "CAnnotationBase.h"

class TestBox : public CAnnotationBase {
public:
    explicit TestBox(ANNOTATION_TYPE type = ANNOTATION_RASTERIMAGE, ITempFileManager* workingSet = nullptr);
    ~TestBox() override;

    HRESULT SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index) override;
    using CAnnotationBase::DrawAnnotation;
    HRESULT DrawAnnotation(const Context& context, RectF clip, bool flag, float scale) override;
    ANNOTATION_TYPE GetAnnotationType() override { return m_type; }

    // The clip of the last DrawAnnotation.
    RectF LastClip() const { return m_lastClip; }
    int DrawCount() const { return m_drawCount; }

    // Boxes destroyed since the program started.
    static int Destroyed();

private:
    ANNOTATION_TYPE m_type;
    RectF m_lastClip;
    int m_drawCount = 0;
};

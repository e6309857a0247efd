#pragma once

// What the measuring-tool tests share: a redraw recorder, a recorder of the
// tools' rotate and resize events, a provider with a flip-button picture, a
// scope that puts the host's provider back, a printer's drawing context,
// the checks of the flags and host values every tool has, and the pie of an
// arc a tool made.

#include "CBoolProp.h"
#include "CEventNotifier.h"
#include "CLongProp.h"
#include "CPie.h"
#include "CStringProp.h"
#include "CoAnnotationShape.h"
#include "GXGraphicsContext.h"
#include "GXImage.h"
#include "IAnnotationResource.h"
#include "IRedrawAdvise.h"
#include "InkStrokeTestSupport.h"
#include "RecordingResource.h"

#include <QPainter>
#include <QPixmap>
#include <boost/shared_ptr.hpp>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace inktest {

class RecordingRedraws : public IRedrawAdvise {
public:
    void RequestRedraw(unsigned int id) override { ids.push_back(id); }
    void RequestRedraw(tagRECT rect) override { rects.push_back(rect); }
    std::vector<unsigned int> ids;
    std::vector<tagRECT> rects;
};

// The rotation angles and the sizes the tools report while it lives.
struct ToolEvents {
    ToolEvents()
        : notifier(CEventNotifier::Instance())
    {
        rotateListener = notifier->m_OnToolRotate.addEventListener(
            [this](IAnnotation4Base*, float a) { angles.push_back(a); }, ListenerPriority::PRIORITY_DEFAULT);
        resizeListener = notifier->m_OnToolResize.addEventListener(
            [this](IAnnotation4Base*, float w, float h) {
                sizes.push_back({ w, h });
            },
            ListenerPriority::PRIORITY_DEFAULT);
    }
    ~ToolEvents()
    {
        notifier->m_OnToolRotate.removeEventListener(rotateListener);
        notifier->m_OnToolResize.removeEventListener(resizeListener);
    }
    boost::shared_ptr<CEventNotifier> notifier;
    int rotateListener;
    int resizeListener;
    std::vector<float> angles;
    std::vector<std::pair<float, float>> sizes;
};

// A tool as a test holds it: the object, the tool class behind it, turned
// by angle about its centre, its redraw requests recorded. Each test's
// fixture adds the page point of the tool's own units.
template <class Tool> struct ToolFixture {
    ToolFixture(const CComPtr<IAnnotation4Base>& made, float angle)
        : object(made)
        , tool(static_cast<Tool*>(static_cast<CAnnotationBase*>(object.p)))
        , angle(angle)
    {
        if (angle != 0)
            object->put_Rotation(angle, nullptr);
        tool->RegisterAppRequest(&redraws);
    }
    bool PressAt(PointF page, tagINTERACTION_TYPE& interaction, CURSORACTION& cursor)
    {
        cursor = CURSORACTION_NONE;
        interaction = INTERACTION_NONE;
        return tool->OnLButtonDown(IAnnotation4Base::Context(), page, 0, 1, cursor, interaction);
    }
    bool PressAt(PointF page, tagINTERACTION_TYPE& interaction)
    {
        CURSORACTION cursor;
        return PressAt(page, interaction, cursor);
    }
    RectF Rect()
    {
        RectF r;
        object->get_RawPosition(&r);
        return r;
    }
    CComPtr<IAnnotation4Base> object;
    Tool* tool;
    float angle;
    RecordingRedraws redraws;
};

// A provider that also has a flip-button picture.
class FlipButtonResource : public RecordingResource {
public:
    boost::shared_ptr<GXImage> GetFlipButtonImage() override
    {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::red);
        return boost::shared_ptr<GXImage>(new GXImage(pixmap));
    }
};

// Puts the host's provider back at the end of a test.
struct ResourceProviderScope {
    explicit ResourceProviderScope(const boost::shared_ptr<IAnnotationResource>& provider)
        : saved(pAnnotationResource_G)
    {
        pAnnotationResource_G = provider;
    }
    ~ResourceProviderScope() { pAnnotationResource_G = saved; }
    boost::shared_ptr<IAnnotationResource> saved;
};

// A context of a printer.
class PrintContext : public GXGraphicsContext {
public:
    explicit PrintContext(const boost::shared_ptr<QPainter>& painter)
        : GXGraphicsContext(painter)
    {
    }
    bool IsPrint() const override { return true; }
};

// Flag 15 on, 153 and 154 off, as every measuring tool starts.
inline void ExpectToolFlags(IAnnotation4Base* tool)
{
    const struct {
        int code;
        bool value;
    } flags[] = { { 15, true }, { 153, false }, { 154, false } };
    for (const auto& flag : flags) {
        CBoolProp read(PROPERTYID(flag.code), !flag.value);
        EXPECT_EQ(S_OK, tool->GetProperty(&read)) << flag.code;
        EXPECT_EQ(flag.value, read.m_Value) << flag.code;
    }
}

// Host values 114 and 115 are only kept.
inline void ExpectHostValuesKept(IAnnotation4Base* tool)
{
    EXPECT_EQ(S_OK, tool->PutProperty(CLongProp(PROPERTYID(114), -7)));
    EXPECT_EQ(S_OK, tool->PutProperty(CLongProp(PROPERTYID(115), 1LL << 40)));
    CLongProp a(PROPERTYID(114), 0);
    CLongProp b(PROPERTYID(115), 0);
    tool->GetProperty(&a);
    tool->GetProperty(&b);
    EXPECT_EQ(-7, a.m_Value);
    EXPECT_EQ(1LL << 40, b.m_Value);
}

// The pie of an arc a tool made (a shape).
inline const CPie* ArcPie(const CComPtr<IAnnotation4Base>& arc)
{
    return static_cast<CoAnnotationShape*>(arc.p)->GetPie();
}

// An arc a tool made for a drawing tool: an arc shape (name 4) of half a
// turn from 180 degrees.
inline void ExpectHalfTurnArc(const CComPtr<IAnnotation4Base>& arc)
{
    const CoAnnotationShape* shape = static_cast<CoAnnotationShape*>(arc.p);
    EXPECT_EQ(CoAnnotationShape::KindArc, shape->GetKind());
    EXPECT_EQ(4, shape->GetShapeName());
    ASSERT_TRUE(shape->GetPie());
    EXPECT_FLOAT_EQ(180, shape->GetPie()->m_fStartAngle);
    EXPECT_FLOAT_EQ(180, shape->GetPie()->m_fSweepAngle);
}

// A linked tool in the web export writes the link's start and its end, so
// the page parses.
inline void ExpectLinkedWebExportParses(const CComPtr<IAnnotation4Base>& object, CAnnotationBase* tool)
{
    object->PutProperty(CStringProp(PROPERTYID(9), CAtlString(L"http://orvan.example/")));
    tool->SetLinkLaunchTypeValue(1);
    const std::string web = SavedText(object, XSAVE_WEBEXPORT);
    ParsedElements parsed(web);
    EXPECT_TRUE(parsed.First()) << web;
}

} // namespace inktest

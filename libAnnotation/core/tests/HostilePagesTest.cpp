// Pages made to hurt the reader (deep nesting, links without an address,
// coordinates and numbers beyond any page), groups nested deeper than a
// page may be, and save-and-read cycles that must not drift.

#include "AnnotationFactory.h"
#include "CAnnotationArray.h"
#include "CAnnotationManipulator.h"
#include "CBoolProp.h"
#include "CLongProp.h"
#include "CStringProp.h"
#include "CXMLAnnotationHelper.h"
#include "CoAnnotationCollection.h"
#include "CommaLocale.h"
#include "IORVANXMLWriter.h"
#include "TestBox.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <regex>
#include <string>
#include <tinyxml.h>
#include <vector>

namespace {

CComPtr<IAnnotation4Base> own(IAnnotation4Base* object)
{
    CComPtr<IAnnotation4Base> p;
    p.Attach(object);
    return p;
}

CComPtr<IAnnotation4List> listOf(IAnnotation4Base* object)
{
    return CAnnotationManipulator::MakeList(object);
}

// Levels of objects from this one down to its deepest leaf.
int depthOf(IAnnotation4Base* object)
{
    int deepest = 0;
    if (CComPtr<IAnnotation4List> list = listOf(object))
        for (unsigned i = 0; i < list->GetCount(); ++i)
            deepest = std::max(deepest, depthOf(list->GetSubAnnotationByIndex(i)));
    return deepest + 1;
}

// A picture as the real ones are written: an "image" element with its
// rectangle, read back through the shared box reader.
class Picture : public TestBox {
public:
    HRESULT SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long) override
    {
        writer->startElement("image");
        AddAttributes(flavour, writer);
        writer->WriteFloatAttribute("x", m_rcBounds.X);
        writer->WriteFloatAttribute("y", m_rcBounds.Y);
        writer->WriteFloatAttribute("width", m_rcBounds.Width);
        writer->WriteFloatAttribute("height", m_rcBounds.Height);
        writer->endElement("image");
        return S_OK;
    }
    HRESULT LoadFromXML(TiXmlElement* element) override
    {
        const HRESULT result = TestBox::LoadFromXML(element);
        float left = 0, top = 0, right = 0, bottom = 0;
        if (SUCCEEDED(result)
            && CXMLAnnotationHelper::LoadBoundingBoxFromXML(element, left, top, right, bottom))
            put_RawPosition(left, top, right, bottom, false);
        return result;
    }
    static CComPtr<IAnnotation4Base> Make(ITempFileManager*) { return own(new Picture); }
};

CComPtr<IAnnotation4Base> picture(float x, float y, float w, float h)
{
    CComPtr<IAnnotation4Base> p = own(new Picture);
    p->put_RawPosition(x, y, x + w, y + h, false);
    return p;
}

// A group that counts the calls other objects make on it: the work of
// reading a page, counted instead of timed.
class CountingGroup : public CoAnnotationCollection {
public:
    CountingGroup()
        : CoAnnotationCollection(nullptr)
    {
    }
    HRESULT QueryInterface(const _GUID& iid, void** object) override
    {
        ++s_calls;
        return CoAnnotationCollection::QueryInterface(iid, object);
    }
    HRESULT GetProperty(CAnnProp* property) override
    {
        ++s_calls;
        return CoAnnotationCollection::GetProperty(property);
    }
    unsigned int GetCount() override
    {
        ++s_calls;
        return CoAnnotationCollection::GetCount();
    }
    CComPtr<IAnnotation4Base> GetSubAnnotationByIndex(unsigned int index) override
    {
        ++s_calls;
        return CoAnnotationCollection::GetSubAnnotationByIndex(index);
    }
    HRESULT OffsetBoundingRect(float dx, float dy) override
    {
        ++s_calls;
        return CoAnnotationCollection::OffsetBoundingRect(dx, dy);
    }
    HRESULT LoadFromXML(TiXmlElement* element) override
    {
        ++s_calls;
        return CoAnnotationCollection::LoadFromXML(element);
    }
    static CComPtr<IAnnotation4Base> Make(ITempFileManager*) { return own(new CountingGroup); }
    static long long s_calls;
};
long long CountingGroup::s_calls = 0;

CComPtr<IAnnotation4Base> makePlainGroup(ITempFileManager* workingSet)
{
    return own(new CoAnnotationCollection(workingSet));
}

class HostilePagesTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterAnnotationMaker(ANNOTATION_RASTERIMAGE, &Picture::Make); }
    void TearDown() override
    {
        RegisterAnnotationMaker(ANNOTATION_RASTERIMAGE, nullptr);
        RegisterAnnotationMaker(ANNOTATION_COLLECTION, &makePlainGroup);
    }

    // The objects of a page's text, read as the page model reads them.
    static void read(const std::string& page, CAnnotationArray& objects)
    {
        TiXmlDocument document;
        document.Parse(page.c_str());
        ASSERT_FALSE(document.Error()) << document.ErrorDesc();
        EXPECT_EQ(
            CXMLAnnotationHelper::LoadSubAnnotationsFromNode(objects, document.RootElement(), nullptr), S_OK);
    }

    // Calls made on the groups while the page is read.
    static long long work(const std::string& page, size_t expectedObjects)
    {
        RegisterAnnotationMaker(ANNOTATION_COLLECTION, &CountingGroup::Make);
        CountingGroup::s_calls = 0;
        CAnnotationArray objects;
        read(page, objects);
        const long long calls = CountingGroup::s_calls;
        RegisterAnnotationMaker(ANNOTATION_COLLECTION, &makePlainGroup);
        EXPECT_EQ(objects.GetCount(), expectedObjects);
        return calls;
    }

    static std::string nested(int levels, int leaves)
    {
        std::string text = "<page>";
        for (int i = 0; i < levels; ++i)
            text += "<g class=\"x\" comment=\"level\">";
        for (int i = 0; i < leaves; ++i)
            text += "<g class=\"x\"/>";
        for (int i = 0; i < levels; ++i)
            text += "</g>";
        return text + "</page>";
    }

    static std::string flat(int elements)
    {
        std::string text = "<page>";
        for (int i = 0; i < elements; ++i)
            text += "<g class=\"x\" comment=\"level\"/>";
        return text + "</page>";
    }

    static std::string save(IAnnotation4Base* object)
    {
        CAtlStringA xml;
        EXPECT_EQ(CXMLAnnotationHelper::GenerateXMLStringFromAnnotation(object, xml, XSAVE_DEFAULT), S_OK);
        return std::string(xml);
    }

    static CComPtr<IAnnotation4Base> load(const std::string& xml)
    {
        IAnnotation4Base* object = nullptr;
        EXPECT_EQ(
            CXMLAnnotationHelper::CreateAnnotationFromXMLText(xml.c_str(), nullptr, &object, false), S_OK)
            << xml;
        return own(object);
    }
};

TEST_F(HostilePagesTest, PagesMadeToHurtTheReader)
{
    struct Case {
        const char* name;
        std::string page;
        std::function<void(const CAnnotationArray&)> check;
    };
    const Case cases[] = {
        // Loaded in time linear in its elements: no more work than a flat
        // page of as many elements, give or take a small factor.
        { "deep groups, many leaves", "",
            [](const CAnnotationArray&) {
                for (const auto& size :
                    { std::pair<int, int> { 100, 5000 }, std::pair<int, int> { 250, 20000 } }) {
                    const long long deep = work(nested(size.first, size.second), 1);
                    const long long wide
                        = work(flat(size.first + size.second), size_t(size.first + size.second));
                    EXPECT_LE(deep, 3 * wide) << size.first << " levels, " << size.second << " leaves";
                }
            } },
        // Refused below the load limit: what lies deeper is not made.
        { "nested deeper than the limit", nested(300, 1),
            [](const CAnnotationArray& objects) {
                ASSERT_EQ(objects.GetCount(), 1u);
                EXPECT_EQ(depthOf(objects[0]), CXMLAnnotationHelper::MaxLoadDepth);
            } },
        // A link without an address is skipped; the group keeps the rest.
        { "link without an address",
            "<page><g class=\"group\"><image x=\"1\" y=\"2\" width=\"3\" height=\"4\"/><a/>"
            "<image x=\"5\" y=\"6\" width=\"7\" height=\"8\"/><a xlink:href=\"page://p2\"/></g></page>",
            [](const CAnnotationArray& objects) {
                ASSERT_EQ(objects.GetCount(), 1u);
                CComPtr<IAnnotation4List> list = listOf(objects[0]);
                ASSERT_EQ(list->GetCount(), 2u);
                CStringProp link(PROPERTYID(9));
                list->GetSubAnnotationByIndex(1)->GetProperty(&link);
                EXPECT_EQ(link.m_Value, CAtlString(L"page://p2"));
            } },
        // Coordinates are held within the page range, and a mirrored object
        // far out still writes its transform.
        { "coordinates beyond any page",
            "<page><image x=\"1e38\" y=\"-inf\" width=\"10\" height=\"10\" "
            "transform=\"rotate(0)scale(-1,-1)\"/>"
            "<image animationOriginalPositionX=\"1500000000\" animationOriginalPositionY=\"-99999999999\" "
            "transform=\"rotate(0)scale(-1,1)\"/></page>",
            [](const CAnnotationArray& objects) {
                ASSERT_EQ(objects.GetCount(), 2u);
                const float limit = CXMLAnnotationHelper::MaxCoordinate;
                for (size_t i = 0; i < objects.GetCount(); ++i) {
                    RectF r;
                    objects[i]->get_RawPosition(&r);
                    EXPECT_EQ(r.X, limit) << i;
                    EXPECT_EQ(r.Y, -limit) << i;
                    const std::string xml = save(objects[i]);
                    const size_t at = xml.find("translate(");
                    ASSERT_NE(at, std::string::npos) << xml;
                    const long long shift = std::atoll(xml.c_str() + at + 10);
                    EXPECT_EQ(shift, -2 * (long long)(objects[i]->GetCenterPoint().X)) << xml;
                }
            } },
        // Numbers are read whole and kept to their own range; angles are
        // brought into one turn.
        { "numbers beyond their range",
            "<page><image x=\"0\" y=\"0\" width=\"1\" height=\"1\" locked=\"4294967297\" "
            "animationType=\"Fly In\" animationSpeed=\"99999999999\" animationOptions=\"-7\" "
            "downloadtag=\"4294967295\" shortcut=\"page://p1\" shortcutArea=\"4294967297\" "
            "visible=\"4294967296\" transform=\"rotate(1e30,0,0)\"/>"
            "<image transform=\"rotate(-725)\"/>"
            "<g class=\"group\" zwk_transform=\"rotate(-1e30)\" locked=\"-4294967296\"><image/></g></page>",
            [](const CAnnotationArray& objects) {
                ASSERT_EQ(objects.GetCount(), 3u);
                IAnnotation4Base* image = objects[0];
                const struct {
                    int code;
                    int64_t value;
                } expected[] = { { 5, 0 }, { 67, -1 }, { 68, -1 }, { 89, -1 }, { 11, 0 } };
                for (const auto& e : expected) {
                    CLongProp value(PROPERTYID(e.code), 12345);
                    image->GetProperty(&value);
                    EXPECT_EQ(value.m_Value, e.value) << "property " << e.code;
                }
                EXPECT_TRUE(image->IsVisible());
                EXPECT_LT(std::fabs(image->get_Rotation()), 360.0f);
                EXPECT_FLOAT_EQ(objects[1]->get_Rotation(), -5.0f);
                EXPECT_LT(std::fabs(objects[2]->get_Rotation()), 360.0f);
                CLongProp locks(PROPERTYID(5), 12345);
                objects[2]->GetProperty(&locks);
                EXPECT_EQ(locks.m_Value, 0);
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAnnotationArray objects;
        if (!c.page.empty())
            read(c.page, objects);
        c.check(objects);
    }
}

} // namespace

// Written, read back and written again, a turned and mirrored group holding
// a turned group gives the same text from the second writing on, and never
// a negative zero; also where the decimal mark is a comma.
TEST_F(HostilePagesTest, RoundTripsOfTurnedMirroredNestedGroupsAreStable)
{
    CommaLocale comma;
    // Turns that cancel out (the inner group stands upright on the page)
    // and turns that do not, with pictures of the default size and small
    // ones.
    for (const float innerTurn : { -33.3f, 90.0f, 45.0f }) {
        SCOPED_TRACE(innerTurn);
        CComPtr<IAnnotation4Base> inner = own(new CoAnnotationCollection(nullptr));
        listOf(inner)->InsertAnnotation(own(new Picture), -1);
        listOf(inner)->InsertAnnotation(picture(180, 90.25f, 25.5f, 44), -1);
        inner->put_Rotation(innerTurn, nullptr);
        inner->PutProperty(CBoolProp(PROPERTYID(51), true));
        CComPtr<IAnnotation4Base> outer = own(new CoAnnotationCollection(nullptr));
        listOf(outer)->InsertAnnotation(inner, -1);
        listOf(outer)->InsertAnnotation(picture(300.3f, 200.7f, 40, 40), -1);
        outer->put_Rotation(33.3f, nullptr);
        outer->PutProperty(CBoolProp(PROPERTYID(50), true));

        std::vector<std::string> texts { save(outer) };
        for (int cycle = 0; cycle < 10; ++cycle) {
            CComPtr<IAnnotation4Base> loaded = load(texts.back());
            ASSERT_TRUE(loaded);
            texts.push_back(save(loaded));
        }
        const std::regex negativeZero("-0\\.00(0000)?(?![0-9])");
        for (size_t i = 0; i < texts.size(); ++i)
            EXPECT_FALSE(std::regex_search(texts[i], negativeZero)) << i << ": " << texts[i];
        for (size_t i = 2; i < texts.size(); ++i)
            EXPECT_EQ(texts[i], texts[1]) << "writing " << i;
    }
}

// Built in memory, a group may not grow deeper than a page may be read.
TEST_F(HostilePagesTest, InsertionDeeperThanTheLoadLimitIsRefused)
{
    CComPtr<IAnnotation4Base> deepest = picture(0, 0, 10, 10);
    int depth = 1;
    HRESULT refused = S_OK;
    for (int i = 0; i < 300; ++i) {
        CComPtr<IAnnotation4Base> group = own(new CoAnnotationCollection(nullptr));
        RectF before;
        group->get_RawPosition(&before);
        const HRESULT result = listOf(group)->InsertAnnotation2(deepest, -1);
        if (FAILED(result)) {
            refused = result;
            RectF after;
            group->get_RawPosition(&after);
            EXPECT_EQ(listOf(group)->GetCount(), 0u);
            EXPECT_EQ(static_cast<CoAnnotationCollection*>(group.p)->DescendantCount(), 0u);
            EXPECT_EQ(after.X, before.X);
            EXPECT_EQ(after.Width, before.Width);
            break;
        }
        deepest = group;
        ++depth;
    }
    EXPECT_EQ(refused, E_INVALIDARG);
    EXPECT_EQ(depth, CXMLAnnotationHelper::MaxLoadDepth);
    // The deepest group allowed reads back whole, and clones whole.
    EXPECT_EQ(depthOf(load(save(deepest))), depth);
    CComPtr<IAnnotation4Base> copy = CAnnotationManipulator::CloneAnnotation(deepest, nullptr);
    ASSERT_TRUE(copy);
    EXPECT_EQ(depthOf(copy), depth);
}

// A group that became too deep all the same (each level put into the one
// below it) is neither cut on saving nor cloned in part.
TEST_F(HostilePagesTest, TooDeepGroupIsNotSavedOrClonedInPart)
{
    CComPtr<IAnnotation4Base> top = own(new CoAnnotationCollection(nullptr));
    CComPtr<IAnnotation4Base> bottom = top;
    for (int i = 1; i < 300; ++i) {
        CComPtr<IAnnotation4Base> group = own(new CoAnnotationCollection(nullptr));
        ASSERT_EQ(listOf(bottom)->InsertAnnotation2(group, -1), S_OK) << i;
        bottom = group;
    }
    ASSERT_EQ(listOf(bottom)->InsertAnnotation2(picture(0, 0, 10, 10), -1), S_OK);
    ASSERT_EQ(depthOf(top), 301);

    CAtlStringA xml("untouched");
    EXPECT_EQ(CXMLAnnotationHelper::GenerateXMLStringFromAnnotation(top, xml, XSAVE_DEFAULT),
        CXMLAnnotationHelper::NestedTooDeep);
    EXPECT_EQ(xml, CAtlStringA("untouched"));
    EXPECT_FALSE(CAnnotationManipulator::CloneAnnotation(top, nullptr));

    // Saving failed midway without leaving the members turned or moved.
    RectF r;
    bottom->get_RawPosition(&r);
    EXPECT_EQ(r.X, 0);
    EXPECT_EQ(r.Width, 10);
}

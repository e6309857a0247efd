#include "CAnnotationManipulator.h"
#include "CFontInfoProp.h"
#include "COrvanFilePath.h"
#include "IAnnotation4Base.h"
#include "CStringProp.h"
#include "ITempFileManager.h"
#include "RegisterTextTableQuestionAnnotations.h"

#include <gtest/gtest.h>

#include <string>

namespace {

CComPtr<IAnnotation4Base> LinkTextsOwn(IAnnotation4Base* object)
{
    CComPtr<IAnnotation4Base> held;
    held.Attach(object);
    return held;
}

std::wstring LinkTextsText(IAnnotation4Base* object, int code)
{
    CStringProp value { PROPERTYID(code) };
    object->GetProperty(&value);
    return value.m_Value.GetString();
}

void LinkTextsExpectFont(IAnnotation4Base* object)
{
    CFontInfoProp font;
    font.m_ID = PROPERTYID(28);
    ASSERT_EQ(object->GetProperty(&font), S_OK);
    EXPECT_EQ(std::wstring(font.m_Value.m_Face.GetString()), L"Times New Roman");
    EXPECT_FLOAT_EQ(font.m_Value.m_Size, 20);
    EXPECT_FALSE(font.m_Value.m_Bold);
    EXPECT_FALSE(font.m_Value.m_Italic);
    EXPECT_FALSE(font.m_Value.m_Underline);
    EXPECT_EQ(font.m_Value.m_Color, 0u);
}

class LinkTextsTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterTextTableQuestionAnnotations(); }
};

TEST_F(LinkTextsTest, UrlTextShowsAndOpensTheAddress)
{
    IAnnotation4Base* raw = nullptr;
    ASSERT_EQ(CAnnotationManipulator::CreateTextAnnotationForURL(
                  L"http://orvan.example/a?b=1&c=<2>", boost::shared_ptr<ITempFileManager>(), &raw),
        S_OK);
    CComPtr<IAnnotation4Base> text = LinkTextsOwn(raw);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->GetAnnotationType(), ANNOTATION_TEXT);
    EXPECT_EQ(LinkTextsText(text, 9), L"http://orvan.example/a?b=1&c=<2>");
    EXPECT_EQ(LinkTextsText(text, 27), L"http://orvan.example/a?b=1&c=<2>");
    LinkTextsExpectFont(text);
    // Not moved: its drawing starts left of its rectangle, as made.
    EXPECT_LT(text->get_RedrawRect(true, 1.0f).left, 0);
}

TEST_F(LinkTextsTest, LinkAndSoundTextsAreMovedIntoView)
{
    IAnnotation4Base* raw = nullptr;
    ASSERT_EQ(CAnnotationManipulator::CreateTextAnnotationForLink(L"http://orvan.example/next", L"Next page", nullptr, &raw, 20), S_OK);
    CComPtr<IAnnotation4Base> link = LinkTextsOwn(raw);
    ASSERT_TRUE(link);
    EXPECT_EQ(LinkTextsText(link, 9), L"http://orvan.example/next");
    EXPECT_EQ(LinkTextsText(link, 27), L"Next page");
    LinkTextsExpectFont(link);
    EXPECT_EQ(link->get_RedrawRect(true, 1.0f).left, 0);

    raw = nullptr;
    ASSERT_EQ(CAnnotationManipulator::CreateAnnotationForSound(L"bell.wav", L"Ring", nullptr, &raw), S_OK);
    CComPtr<IAnnotation4Base> sound = LinkTextsOwn(raw);
    ASSERT_TRUE(sound);
    EXPECT_EQ(LinkTextsText(sound, 12), L"bell.wav");
    EXPECT_EQ(LinkTextsText(sound, 9), L"");
    LinkTextsExpectFont(sound);
    EXPECT_GE(sound->get_RedrawRect(true, 1.0f).left, 0);
}

TEST_F(LinkTextsTest, FileTextLinksToTheFileOnce)
{
    const struct {
        const wchar_t* path;
        const wchar_t* link;
        const wchar_t* shown;
    } cases[] = {
        { L"/srv/a b.txt", L"file:///srv/a b.txt", L"a b.txt" },
        { L"file:///srv/notes.pdf", L"file:///srv/notes.pdf", L"notes.pdf" },
    };
    for (const auto& c : cases) {
        IAnnotation4Base* raw = nullptr;
        ASSERT_EQ(CAnnotationManipulator::CreateTextAnnotationForFile(COrvanFilePath(c.path), nullptr, &raw), S_OK);
        CComPtr<IAnnotation4Base> text = LinkTextsOwn(raw);
        ASSERT_TRUE(text);
        EXPECT_EQ(LinkTextsText(text, 9), c.link);
        EXPECT_EQ(LinkTextsText(text, 27), c.shown);
    }
}

} // namespace

/*
 * Builds text objects that carry a link to an address, a file or a sound and checks what comes
 * back out of them. The creating calls return a raw pointer, which each test hands to LinkTextsOwn
 * before reading properties by number or saving the object. Saved XML is parsed with TinyXML, so
 * links and shown texts are compared after entities have been resolved. The later tests feed in
 * names and texts that UTF-8 cannot hold and follow them through saving and, for a file, loading
 * again.
 */
#include "CAnnotationManipulator.h"
#include "CFontInfoProp.h"
#include "COrvanFilePath.h"
#include "CStringProp.h"
#include "CXMLAnnotationHelper.h"
#include "IAnnotation4Base.h"
#include "IORVANXMLWriter.h"
#include "ITempFileManager.h"
#include "PathNameFunctions.h"
#include "RegisterTextTableQuestionAnnotations.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>
#include <unistd.h>

namespace {

// Attach takes over the reference the creating call handed out without adding one. Plain
// assignment would count a second reference and the object would outlive the test. A null pointer
// passes through, which is why callers assert the result.
CComPtr<IAnnotation4Base> LinkTextsOwn(IAnnotation4Base* object)
{
    CComPtr<IAnnotation4Base> held;
    held.Attach(object);
    return held;
}

// Properties are asked for by number: in the checks below 9 gives the link, 27 the shown text and
// 12 the sound file.
std::wstring LinkTextsText(IAnnotation4Base* object, int code)
{
    CStringProp value { PROPERTYID(code) };
    object->GetProperty(&value);
    return value.m_Value.GetString();
}

// A failed ASSERT here leaves only this helper, not the calling test, so the caller goes on with
// its own checks.
void LinkTextsExpectFont(IAnnotation4Base* object)
{
    CFontInfoProp font;
    // The id goes in before the call, because the same object carries the question to GetProperty
    // and the answer back.
    font.m_ID = PROPERTYID(28);
    ASSERT_EQ(object->GetProperty(&font), S_OK);
    EXPECT_EQ(std::wstring(font.m_Value.m_Face.GetString()), L"Times New Roman");
    // The link test passes 20 itself, while the URL and sound tests pass no size and must still
    // end up with it.
    EXPECT_FLOAT_EQ(font.m_Value.m_Size, 20);
    EXPECT_FALSE(font.m_Value.m_Bold);
    EXPECT_FALSE(font.m_Value.m_Italic);
    EXPECT_FALSE(font.m_Value.m_Underline);
    EXPECT_EQ(font.m_Value.m_Color, 0u);
}

class LinkTextsTest : public ::testing::Test {
protected:
    // Runs before each test of the fixture, so registering has to bear being repeated within one
    // process.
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
    // The & and the angle brackets must come back as typed, neither escaped nor read as markup, in
    // the link and in the shown text alike.
    EXPECT_EQ(LinkTextsText(text, 9), L"http://orvan.example/a?b=1&c=<2>");
    EXPECT_EQ(LinkTextsText(text, 27), L"http://orvan.example/a?b=1&c=<2>");
    LinkTextsExpectFont(text);
    // Not moved: its drawing starts left of its rectangle, as made.
    EXPECT_LT(text->get_RedrawRect(true, 1.0f).left, 0);
}

TEST_F(LinkTextsTest, LinkAndSoundTextsAreMovedIntoView)
{
    IAnnotation4Base* raw = nullptr;
    // Link and shown text differ here, so mixing up the two properties would be noticed.
    ASSERT_EQ(CAnnotationManipulator::CreateTextAnnotationForLink(
                  L"http://orvan.example/next", L"Next page", nullptr, &raw, 20),
        S_OK);
    CComPtr<IAnnotation4Base> link = LinkTextsOwn(raw);
    ASSERT_TRUE(link);
    EXPECT_EQ(LinkTextsText(link, 9), L"http://orvan.example/next");
    EXPECT_EQ(LinkTextsText(link, 27), L"Next page");
    LinkTextsExpectFont(link);
    EXPECT_EQ(link->get_RedrawRect(true, 1.0f).left, 0);

    // The first object now belongs to link. Clearing raw keeps a failing call from leaving that
    // old pointer behind.
    raw = nullptr;
    ASSERT_EQ(CAnnotationManipulator::CreateAnnotationForSound(L"bell.wav", L"Ring", nullptr, &raw), S_OK);
    CComPtr<IAnnotation4Base> sound = LinkTextsOwn(raw);
    ASSERT_TRUE(sound);
    EXPECT_EQ(LinkTextsText(sound, 12), L"bell.wav");
    // The sound file sits in a property of its own and the link stays empty.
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
        ASSERT_EQ(
            CAnnotationManipulator::CreateTextAnnotationForFile(COrvanFilePath(c.path), nullptr, &raw), S_OK);
        CComPtr<IAnnotation4Base> text = LinkTextsOwn(raw);
        ASSERT_TRUE(text);
        EXPECT_EQ(LinkTextsText(text, 9), c.link);
        EXPECT_EQ(LinkTextsText(text, 27), c.shown);
    }
}

// The object's element as written for a page.
std::string LinkTextsSaved(IAnnotation4Base* object)
{
    // Any failure gives an empty string, which parses to a document without a root element, so the
    // caller's assertion on RootElement reports it.
    CComPtr<IORVANXMLWriter> writer;
    if (FAILED(IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer)) || !writer)
        return std::string();
    if (FAILED(object->SaveToXML(XSAVE_DEFAULT, writer, 0)))
        return std::string();
    return writer->get_output().GetString();
}

// The shown text of a saved text element: the text of its innermost spans.
std::string LinkTextsShownText(const TiXmlElement* element)
{
    // Walks the children depth first in document order, so a text split over several spans is
    // joined again: spans holding "ab" and "c" give "abc".
    std::string text;
    for (const TiXmlNode* child = element->FirstChild(); child; child = child->NextSibling()) {
        if (child->ToText())
            text += child->Value();
        else if (child->ToElement())
            text += LinkTextsShownText(child->ToElement());
    }
    return text;
}

// A file whose name is not UTF-8: the link keeps its bytes through a save
// and a reload, the text shows U+FFFD for the byte, and neither is written
// empty; nor is the SVG file of the object.
TEST_F(LinkTextsTest, FileTextForANameThatIsNotUtf8)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The byte FF never occurs in UTF-8. The folder goes through encodeName so that the whole name
    // is in file system bytes; the hex escape ends at the dot, which is no hex digit.
    const std::string bytes = QFile::encodeName(folder.path()).toStdString() + "/notes-\xFF.txt";
    {
        // fopen takes the name as raw bytes, whereas a QString name would first pass through Qt's
        // encoding.
        FILE* made = std::fopen(bytes.c_str(), "w");
        ASSERT_TRUE(made);
        std::fclose(made);
    }
    const COrvanFilePath file(MakePathFromFileSystemString(bytes.c_str()));
    IAnnotation4Base* raw = nullptr;
    ASSERT_EQ(CAnnotationManipulator::CreateTextAnnotationForFile(file, nullptr, &raw), S_OK);
    CComPtr<IAnnotation4Base> text = LinkTextsOwn(raw);
    ASSERT_TRUE(text);
    EXPECT_EQ(LinkTextsText(text, 27), L"notes-\uFFFD.txt");

    const std::string saved = LinkTextsSaved(text);
    TiXmlDocument document;
    document.Parse(saved.c_str());
    ASSERT_TRUE(document.RootElement()) << saved;
    const std::string prefix = "file://" + QFile::encodeName(folder.path()).toStdString();
    // The link keeps the byte as %FF, from which it can be restored. The shown text has only EF BF
    // BD, the UTF-8 form of U+FFFD, from which it cannot.
    EXPECT_STREQ(document.RootElement()->Attribute("shortcut"), (prefix + "/notes-%FF.txt").c_str());
    EXPECT_NE(LinkTextsShownText(document.RootElement()).find("notes-\xEF\xBF\xBD.txt"), std::string::npos)
        << saved;

    IAnnotation4Base* again = nullptr;
    ASSERT_TRUE(
        SUCCEEDED(CXMLAnnotationHelper::CreateAnnotationFromXMLText(saved.c_str(), nullptr, &again, false)));
    CComPtr<IAnnotation4Base> reloaded = LinkTextsOwn(again);
    ASSERT_TRUE(reloaded);
    const CAtlString path = MakePathFromFileLink(LinkTextsText(reloaded, 9).c_str());
    // Going from link to path to bytes must give the very name the file was made with; access then
    // confirms that the system finds it.
    EXPECT_EQ(std::string(MakeFileSystemStringFromPath(path).GetString()), bytes);
    EXPECT_EQ(::access(MakeFileSystemStringFromPath(path).GetString(), F_OK), 0);

    const QString svg = folder.path() + "/object.svg";
    ASSERT_EQ(
        CAnnotationManipulator::SaveAnnotationToSVGFile(text, COrvanFilePath(CAtlString(svg)), XSAVE_DEFAULT),
        S_OK);
    QFile written(svg);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray content = written.readAll();
    // The SVG is searched as raw bytes, not parsed, so the attribute is expected exactly as
    // written, quotes included.
    EXPECT_TRUE(content.contains("shortcut=\"" + QByteArray::fromStdString(prefix) + "/notes-%FF.txt\""));
    EXPECT_TRUE(content.contains("notes-\xEF\xBF\xBD.txt"));
    ::unlink(bytes.c_str()); // Qt cannot remove names that are not UTF-8
}

// Links and texts holding characters UTF-8 cannot carry: each is written
// with U+FFFD in their place, the rest kept.
TEST_F(LinkTextsTest, UnpairedSurrogatesAreReplacedNotEmptied)
{
    const struct {
        std::wstring text;
        std::string written;
    } cases[] = {
        { { L'a', wchar_t(0xD800), L'b' },
            "a\xEF\xBF\xBD"
            "b" },
        { { wchar_t(0xDFFF), L'x' }, "\xEF\xBF\xBDx" },
        { { L'n', wchar_t(0xDCFF) }, "n\xEF\xBF\xBD" },
        // Outside the BMP is text like any other.
        { L"q\U0001F600r", "q\xF0\x9F\x98\x80r" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        const CAtlString text(c.text.c_str());
        IAnnotation4Base* raw = nullptr;
        // The same text ends the link and is the shown text, so one object covers both ways of
        // writing it.
        ASSERT_EQ(CAnnotationManipulator::CreateTextAnnotationForLink(
                      L"http://orvan.example/" + text, text, nullptr, &raw, 20),
            S_OK);
        CComPtr<IAnnotation4Base> link = LinkTextsOwn(raw);
        ASSERT_TRUE(link);
        const std::string saved = LinkTextsSaved(link);
        TiXmlDocument document;
        document.Parse(saved.c_str());
        ASSERT_TRUE(document.RootElement()) << saved;
        EXPECT_STREQ(
            document.RootElement()->Attribute("shortcut"), ("http://orvan.example/" + c.written).c_str());
        EXPECT_NE(LinkTextsShownText(document.RootElement()).find(c.written), std::string::npos) << saved;
    }
}

} // namespace

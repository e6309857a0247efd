// Every reader of XML from outside gets documents that would take TinyXML
// down: nested past its stack, or ending inside a multi-byte character (it
// reads past the end of those). Each must refuse them and go on.

#include "CLanguageTools.h"
#include "COrvanFilePath.h"
#include "CUpdateXmlReader.h"
#include "LanguageList.h"
#include "LanguageTestSupport.h"
#include "SystemLocale.h"

#include <functional>

namespace {

// The tests hand their text straight to the two parse methods, so both paths can stay empty.
class TextReader : public CUpdateXmlReader {
public:
    CAtlString GetLocalXmlPath() override { return CAtlString(); }
    CAtlString GetRemoteXmlPath() override { return CAtlString(); }
};

// Opens 100000 nested elements and closes none. Each carries the code and ID that the look-ups
// below ask for, so a reader that took the document in would find "0407".
QByteArray deep()
{
    return "<LanguagePacks>" + QByteArray("<Language Code='de' ID='0407'>").repeated(100000);
}

// The last byte starts a four-byte UTF-8 character, and the three bytes that should follow are
// missing.
const QByteArray kCut("<LanguagePacks><Language Code='de' ID='0407\xF0");

class HostileXmlTest : public langtest::ScratchFolderTest { };

TEST_F(HostileXmlTest, UpdateDescriptions)
{
    const QByteArray local = "<Update>"
        + QByteArray("<Product CurrentVersion='1' RemoteVersionFile='r' "
                     "RemoteVersionFileURL='u'>")
              .repeated(100000);
    const QByteArray remote = "<Update Location='Server'>" + QByteArray("<Product>").repeated(100000);
    // Each text goes through both parsers, so each also meets the form built for the other. The
    // short one ends on the first byte of a three-byte character.
    for (const QByteArray& text : { local, remote, QByteArray("<Update><Product CurrentVersion='\xE2") }) {
        TextReader reader;
        EXPECT_FALSE(reader.ParseLocalXml(CAtlStringA(text.constData())));
        EXPECT_FALSE(reader.ParseRemoteXml(CAtlStringA(text.constData())));
    }
}

TEST_F(HostileXmlTest, LanguageFiles)
{
    const QString file = path(QStringLiteral("languages.xml")); // also the current folder's
    const QString installed = path(QStringLiteral("install/Languages/languages.xml"));
    // The lambdas hold the local paths by reference and create their own lists on every call, so
    // no result carries over from one document to the next.
    const struct {
        const char* name;
        std::function<void()> read;
    } readers[] = {
        { "language list",
            [&] {
                LanguageXml::LanguageList list;
                EXPECT_FALSE(list.Read(COrvanFilePath(CAtlString(file))));
                std::vector<LanguageXml::Language> languages;
                EXPECT_FALSE(list.LoadLanguageList(COrvanFilePath(CAtlString(file)), languages));
            } },
        { "installed languages",
            [&] {
                CAtlArray<LANG_INFO> list;
                CLanguageTools::GetORVANLanguageList(CAtlString(path(QStringLiteral("install"))), &list);
                EXPECT_EQ(list.GetCount(), 0u);
            } },
        { "language tools look-up",
            [&] {
                // The look-up returns text and no success flag, so refusal shows as anything other
                // than the ID written in the document.
                EXPECT_NE(QString(CLanguageTools::GetAttributeFromLanguagesXML(L"de", "Code", "ID")), "0407");
            } },
        { "locale look-up",
            [&] { EXPECT_NE(QString(::GetAttributeFromLanguagesXML(L"de", "Code", "ID")), "0407"); } },
    };
    // Both files are rewritten before any reader runs, so all four readers see the same content in
    // each round.
    for (const QByteArray& content : { deep(), kCut }) {
        langtest::writeFile(file, content);
        langtest::writeFile(installed, content);
        for (const auto& reader : readers) {
            SCOPED_TRACE(reader.name);
            reader.read();
        }
    }
}

} // namespace

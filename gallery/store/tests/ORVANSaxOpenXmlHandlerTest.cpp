/*
 * Runs manifests through both directions of the XML code: a tree is written to a string, and a
 * string is read back into a tree by the SAX handler. One fixture reads a document and keeps the
 * result beside the manifest, so that tests can expect failure as easily as success. Another
 * builds a tree by hand for the round trip, and a text helper wraps a fragment in a complete
 * manifest. What the tests check covers exact output, how elements become folders or items, which
 * documents and hrefs are refused, progress with cancelling, and the limit on nesting.
 */
#include "ORVANSaxOpenXmlHandler.h"

#include "CGalleryActivity.h"
#include "CGalleryActivityCollection.h"
#include "CGalleryFile.h"
#include "CGalleryFileCollection.h"
#include "CGalleryKeyedStringCollection.h"
#include "CGalleryLanguageStringCollection.h"
#include "CGalleryManifest.h"
#include "CGalleryMetadata.h"
#include "CGalleryOrganization.h"
#include "CGalleryOrganizationCollection.h"
#include "GalleryManifestXmlWriter.h"
#include "IGalleryManifestOpenObserver.h"
#include "IORVANXMLWriter.h"
#include "ManifestText.h"
#include "ORVANSax.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Writes one metadata block on its own, so that a test can place it inside a larger expected text.
// The output is fetched before Release, after which the writer must not be touched, and the string
// is built with its length and not up to the first zero byte.
std::string Lom(CGalleryMetadata* metadata)
{
    IORVANXMLWriter* writer = nullptr;
    EXPECT_EQ(IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer), S_OK);
    metadata->Write(writer, true);
    const CAtlStringA text = writer->get_output();
    writer->Release();
    return std::string(text.GetString(), static_cast<size_t>(text.GetLength()));
}

// Records each reported fraction and can stop the reading by its return value. The fraction is
// stored before the count is compared, so with cancelAfter at 2 the third call is recorded and
// answers E_ABORT.
class Progress : public IGalleryManifestOpenObserver {
public:
    HRESULT NotifyOpenProgress(float fraction) override
    {
        fractions.push_back(fraction);
        return fractions.size() > static_cast<size_t>(cancelAfter) ? E_ABORT : S_OK;
    }
    std::vector<float> fractions;
    // The default of 1 << 30 is far above the number of reports these documents cause, so reading
    // is not cancelled unless a test lowers it.
    int cancelAfter = 1 << 30;
};

// A manifest read from a document; disposed with the test.
struct Read {
    // The result is stored and not asserted, because many tests expect the document to be refused.
    // The handler is needed only while ReadXml runs; the manifest it fills lives on in the
    // fixture.
    explicit Read(const std::string& document, IGalleryManifestOpenObserver* observer = nullptr)
    {
        EXPECT_EQ(CGalleryManifest::CreateInstance(&manifest), S_OK);
        ORVANSaxOpenXmlHandler handler(manifest, observer);
        result = ORVANSax::ReadXml(document.data(), static_cast<unsigned long>(document.size()), &handler);
    }
    ~Read()
    {
        // Also runs after a refused document, when the manifest may be only partly filled.
        manifest->Dispose();
        CGalleryManifest::DeleteInstance(&manifest);
    }
    // Meant for documents that were read with S_OK and have an organization; Folder goes through
    // it to the first folder and needs the same.
    CGalleryOrganization* Organization() const { return manifest->GetOrganizations()->GetAt(0); }
    CGalleryActivity* Folder() const { return Organization()->GetActivities()->GetAt(0); }

    CGalleryManifest* manifest = nullptr;
    // Holds a failure until ReadXml has answered, so an unset result cannot pass for success.
    HRESULT result = E_UNEXPECTED;
};

// One organization, one folder and inside it what is given; a resource r1.
std::string Document(const std::string& inFolder, const std::string& href = "Images/Cat.png",
    const std::string& organization = "<organization identifier=\"org\" orvangallery:readonly=\"false\">")
{
    // The pieces are pasted in without escaping, so they must be valid XML already. The
    // organization argument replaces the whole start tag and has to open an organization element,
    // since the matching end tag is fixed.
    return "<?xml version=\"1.0\"?><manifest identifier=\"id1\"><metadata></metadata><organizations>"
        + organization + "<title>O</title><item identifier=\"f1\"><title>Folder</title>" + inFolder
        + "<metadata></metadata></item><metadata></metadata></organization></organizations>"
          "<resources><resource identifier=\"r1\" href=\""
        + href + "\"><file href=\"x\"/></resource></resources></manifest>";
}

// Refers to the resource r1 that Document defines. In a text put together without Document there
// is no such resource.
const std::string kItem
    = "<item identifier=\"i1\" identifierref=\"r1\"><title>Cat</title><metadata></metadata></item>";

// manifest > organization > folder (sub-folder, item) and an empty folder,
// with titles in two languages, keywords, requirements and string versions.
struct Tree {
    // The manifest and the organization come first because NewFolder uses the organization member
    // for each folder it makes.
    Tree()
    {
        EXPECT_EQ(CGalleryManifest::CreateInstance(&manifest), S_OK);
        manifest->GetStringVersions()->Add(L"de", L"Version 2");
        CGalleryMetadata* m = manifest->GetMetadata();
        m->SetIdentifier(L"urn:manifest");
        m->GetTitle()->Add(L"en", L"Gallery");
        EXPECT_EQ(CGalleryOrganization::CreateInstance(&organization), S_OK);
        organization->SetManifest(manifest);
        // A new organization is written as not read-only, so the flag is turned on to show that it
        // survives the round trip.
        organization->SetReadOnly(true);
        Describe(organization->GetMetadata(), L"urn:org", L"Shapes & more", L"Formen");
        manifest->GetOrganizations()->Add(organization);
        folder = NewFolder(nullptr, L"urn:animals", L"Animals", L"Tiere");
        CGalleryActivity* inner = NewFolder(folder, L"urn:cats", L"Cats", L"Katzen");
        NewItem(inner, L"urn:tom", L"Tom", L"Cats/Tom.png");
        // The accented letter lies outside ASCII, so it has to pass through the UTF-8 encoding
        // both ways.
        NewItem(folder, L"urn:rex", L"Rex \u00e9", L"Dogs/Rex.png");
        // With two empty titles Describe adds none, so the round trip also covers a folder that
        // has no title and no content.
        NewFolder(nullptr, L"urn:empty", L"", L"");
    }
    ~Tree()
    {
        manifest->Dispose();
        CGalleryManifest::DeleteInstance(&manifest);
    }
    // Gives each node the same keyword, version, sort key, original identifier and creation time.
    // An empty title is skipped and not stored as an empty entry, so the title list can end up
    // with two, one or no languages.
    void Describe(CGalleryMetadata* m, const wchar_t* id, const wchar_t* en, const wchar_t* de)
    {
        m->SetIdentifier(id);
        if (*en)
            m->GetTitle()->Add(L"en", en);
        if (*de)
            m->GetTitle()->Add(L"de", de);
        m->GetKeywords()->Add(L"en", L"picture");
        m->SetVersion(L"2012-05-06");
        m->SetSortOverride(L"0001");
        m->SetOriginalId(L"urn:original");
        m->SetCreationDateTime(1336298400);
    }
    // A null parent puts the folder directly into the organization, otherwise it goes into the
    // parent's list. The organization is set in both cases, so sub-folders agree with their
    // parents.
    CGalleryActivity* NewFolder(
        CGalleryActivity* parent, const wchar_t* id, const wchar_t* en, const wchar_t* de)
    {
        CGalleryActivity* f = nullptr;
        EXPECT_EQ(CGalleryActivity::CreateInstance(&f), S_OK);
        f->SetParent(parent);
        f->SetOrganization(organization);
        Describe(f->GetMetadata(), id, en, de);
        (parent ? parent->GetActivities() : organization->GetActivities())->Add(f);
        return f;
    }
    // Unlike NewFolder this needs a parent folder, as items are not placed directly in an
    // organization. The empty third title means an item gets an English one only.
    CGalleryFile* NewItem(
        CGalleryActivity* parent, const wchar_t* id, const wchar_t* title, const wchar_t* href)
    {
        CGalleryFile* i = nullptr;
        EXPECT_EQ(CGalleryFile::CreateInstance(&i), S_OK);
        i->SetParent(parent);
        i->SetHref(href);
        Describe(i->GetMetadata(), id, title, L"");
        i->GetMetadata()->SetFormat(L"image/png");
        i->GetMetadata()->GetMinimumRequirements()->Add(L"Scrivlet", L"10.0");
        i->GetMetadata()->GetMaximumRequirements()->Add(L"Scrivlet", L"11.2");
        parent->GetFiles()->Add(i);
        return i;
    }
    CGalleryManifest* manifest = nullptr;
    // This pointer and folder point into the manifest's tree and are not released on their own;
    // folder is the first top folder, the one with content.
    CGalleryOrganization* organization = nullptr;
    CGalleryActivity* folder = nullptr;
};

} // namespace

TEST(ORVANSaxOpenXmlHandlerTest, WritesTheDocumentByteForByte)
{
    // One organization holding a folder with one item, then an empty folder.
    CGalleryManifest* manifest = nullptr;
    ASSERT_EQ(CGalleryManifest::CreateInstance(&manifest), S_OK);
    CGalleryOrganization* organization = nullptr;
    ASSERT_EQ(CGalleryOrganization::CreateInstance(&organization), S_OK);
    organization->SetManifest(manifest);
    manifest->GetOrganizations()->Add(organization);
    CGalleryActivity* folder = nullptr;
    CGalleryActivity* empty = nullptr;
    CGalleryFile* item = nullptr;
    ASSERT_EQ(CGalleryActivity::CreateInstance(&folder), S_OK);
    ASSERT_EQ(CGalleryActivity::CreateInstance(&empty), S_OK);
    ASSERT_EQ(CGalleryFile::CreateInstance(&item), S_OK);
    folder->SetOrganization(organization);
    empty->SetOrganization(organization);
    folder->GetMetadata()->GetTitle()->Add(L"en", L"A & B");
    // The order of these two calls sets the order of the folders in the written text and thus
    // their numbers.
    organization->GetActivities()->Add(folder);
    organization->GetActivities()->Add(empty);
    item->SetParent(folder);
    item->SetHref(L"a/b.png");
    folder->GetFiles()->Add(item);

    // The metadata blocks come from the same writer, so this test fixes the frame around them and
    // not their content.
    const std::string lom = Lom(folder->GetMetadata());
    // Only the folder was given a title, so one blank block serves for the manifest, the
    // organization, the item and the empty folder.
    const std::string blank = Lom(empty->GetMetadata());
    // A node without a title is written with these three bytes, the UTF-8 byte order mark, as its
    // title text.
    const std::string bom = "\xEF\xBB\xBF";
    // Identifiers are numbered as they are first needed: id1 manifest, id2 organization, id3
    // folder, id4 item, id5 its resource, id6 the empty folder. The resource gets its number with
    // the item, although it is written at the end. Each node's metadata follows its children, and
    // the ampersand in the title is escaped.
    const std::string expected = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>")
        + "<manifest identifier=\"id1\" version=\"2006-01\" orvangallery:filesource=\"ORVAN Scrivlet Linux "
          "Version "
          "1.0.92.0\" xmlns=\"http://www.imsglobal.org/xsd/imscp_v1p1\" "
          "xmlns:adlcp=\"http://www.adlnet.org/xsd/adlcp_v1p3\" xmlns:lom=\"http://ltsc.ieee.org/xsd/LOM\" "
          "xmlns:orvangallery=\"http://orvan.example/2006-01/gallery\">"
          "<metadata><schema>ADL SCORM</schema><schemaversion>CAM 1.3</schemaversion>"
        + blank + "</metadata><organizations default=\"id2\">"
        + "<organization identifier=\"id2\" orvangallery:readonly=\"false\"><title>" + bom + "</title>"
        + "<item identifier=\"id3\"><title>A &amp; B</title>"
        + "<item identifier=\"id4\" identifierref=\"id5\"><title>" + bom + "</title><metadata>" + blank
        + "</metadata></item><metadata>" + lom + "</metadata></item>" + "<item identifier=\"id6\"><title>"
        + bom + "</title><metadata>" + blank + "</metadata></item>" + "<metadata>" + blank
        + "</metadata></organization></organizations>"
        + "<resources><resource identifier=\"id5\" type=\"webcontent\" adlcp:scormType=\"asset\" "
          "href=\"a/b.png\">"
          "<file href=\"a/b.png\"/></resource></resources></manifest>";
    EXPECT_EQ(ManifestWrittenOnString(*manifest), expected);
    manifest->Dispose();
    CGalleryManifest::DeleteInstance(&manifest);
}

TEST(ORVANSaxOpenXmlHandlerTest, ReadsTheTreeAndItsHrefs)
{
    // Puts two item elements into the folder f1: one that names a resource and one whose
    // identifierref is empty. The same element name has to yield an item and a folder.
    Read read(Document(
        kItem + "<item identifier=\"f2\" identifierref=\"\"><title>Sub</title><metadata></metadata></item>"));
    ASSERT_EQ(read.result, S_OK);
    CGalleryActivity* folder = read.Folder();
    ASSERT_NE(folder, nullptr);
    EXPECT_STREQ(read.Organization()->GetIdentifier(), L"org");
    EXPECT_FALSE(read.Organization()->GetReadOnly());
    EXPECT_EQ(read.Organization()->GetManifest(), read.manifest);
    EXPECT_STREQ(folder->GetIdentifier(), L"f1");
    EXPECT_EQ(folder->GetOrganization(), read.Organization());
    ASSERT_EQ(folder->GetFiles()->GetCount(), 1u);
    CGalleryFile* item = folder->GetFiles()->GetAt(0);
    // The href comes from the resource that the identifierref r1 names, not from the reference
    // itself.
    EXPECT_STREQ(item->GetHref(), L"Images/Cat.png");
    EXPECT_EQ(item->GetParent(), folder);
    // The plain title stands in for a missing LOM title.
    EXPECT_STREQ(item->GetMetadata()->GetTitle()->GetString(L"en"), L"Cat");
    // An empty identifierref makes a folder.
    ASSERT_EQ(folder->GetActivities()->GetCount(), 1u);
    EXPECT_STREQ(folder->GetActivities()->GetAt(0)->GetIdentifier(), L"f2");
    EXPECT_EQ(folder->GetActivities()->GetAt(0)->GetParent(), folder);
}

TEST(ORVANSaxOpenXmlHandlerTest, ReadsTheLomBlocks)
{
    // Item with both a plain title and a LOM title, in which one string has no language and
    // another holds only spaces.
    const std::string item
        = "<item identifier=\"i1\" identifierref=\"r1\"><title>Fallback</title><metadata>"
          "<lom:lom><lom:general><lom:identifier><lom:entry>urn:i1</lom:entry></lom:identifier>"
          "<lom:title><lom:string>  Hello</lom:string><lom:string language=\"de\">   </lom:string>"
          "</lom:title><lom:keyword><lom:string language=\"fr\">chat</lom:string></lom:keyword>"
          "<gallery:sortkey><lom:string language=\"en\">007</lom:string></gallery:sortkey>"
          "</lom:general><lom:technical><lom:format>image/png</lom:format><lom:requirement>"
          "<lom:orComposite><lom:type><lom:value>browser</lom:value></lom:type><lom:name>"
          "<lom:value>Scrivlet</lom:value></lom:name><lom:minimumVersion>10.0</lom:minimumVersion>"
          "</lom:orComposite></lom:requirement></lom:technical><lom:lifeCycle><lom:version>"
          "<lom:string language=\"en\">v3</lom:string></lom:version></lom:lifeCycle></lom:lom>"
          "</metadata></item>";
    const std::string folderTitle
        = "<item "
          "identifier=\"f9\"><title>Plain</title><metadata><lom:lom><lom:general><lom:title></lom:title>"
          "</lom:general></lom:lom></metadata></item>";
    Read read(Document(item + folderTitle));
    ASSERT_EQ(read.result, S_OK);
    CGalleryMetadata* m = read.Folder()->GetFiles()->GetAt(0)->GetMetadata();
    // The identifier inside the LOM block takes the place of the attribute i1 on the element.
    EXPECT_STREQ(m->GetIdentifier(), L"urn:i1");
    // A missing language is "en"; text only of white space is empty.
    ASSERT_EQ(m->GetTitle()->GetCount(), 2u);
    // The plain title Fallback appears nowhere in the list, because the LOM block brought titles
    // of its own. The blank German string still counts as an entry, which makes two.
    EXPECT_STREQ(m->GetTitle()->GetLanguageAt(0), L"en");
    // The two spaces before the word are trimmed.
    EXPECT_STREQ(m->GetTitle()->GetStringAt(0), L"Hello");
    EXPECT_STREQ(m->GetTitle()->GetStringAt(1), L"");
    EXPECT_STREQ(m->GetKeywords()->GetLanguageAt(0), L"fr");
    EXPECT_STREQ(m->GetSortOverride(), L"007");
    EXPECT_STREQ(m->GetVersion(), L"v3");
    EXPECT_STREQ(m->GetFormat(), L"image/png");
    EXPECT_STREQ(m->GetMinimumRequirements()->GetString(L"Scrivlet"), L"10.0");
    // A title list left empty takes the plain title of the node.
    CGalleryActivity* folder = read.Folder()->GetActivities()->GetAt(0);
    EXPECT_STREQ(folder->GetMetadata()->GetTitle()->GetString(L"en"), L"Plain");
}

TEST(ORVANSaxOpenXmlHandlerTest, ReadOnlyOnlyForExactlyTrue)
{
    // The value is compared exactly and with its case, so TRUE and 1 both leave the organization
    // writable.
    const struct {
        const char* value;
        bool readOnly;
    } cases[] = { { "true", true }, { "TRUE", false }, { "1", false }, { "false", false } };
    for (const auto& c : cases) {
        // The start tag is built anew for each value, and Read is local to the loop, so each case
        // fills a manifest of its own.
        Read read(Document(kItem, "Images/Cat.png",
            std::string("<organization identifier=\"org\" orvangallery:readonly=\"") + c.value + "\">"));
        ASSERT_EQ(read.result, S_OK) << c.value;
        EXPECT_EQ(read.Organization()->GetReadOnly(), c.readOnly) << c.value;
    }
}

TEST(ORVANSaxOpenXmlHandlerTest, RejectsElementsOutOfPlace)
{
    // Opens and closes one organization without any folder or resource, so that a case can put an
    // element directly inside it.
    const std::string head = "<manifest><organizations><organization identifier=\"o\">";
    const std::string tail = "<metadata></metadata></organization></organizations></manifest>";
    // The texts are balanced XML, so they are refused for where an element stands or for what its
    // identifiers say, not for broken markup.
    const std::string cases[] = {
        // An item directly in an organization.
        head + kItem + tail,
        // A folder outside any organization.
        "<manifest><item identifier=\"f\"><metadata></metadata></item></manifest>",
        // An item inside an item.
        Document("<item identifier=\"i1\" identifierref=\"r1\"><metadata></metadata>" + kItem + "</item>"),
        // Resources inside an organization.
        head + "<resources></resources>" + tail,
        // An identifierref that names no resource.
        Document("<item identifier=\"i2\" identifierref=\"nowhere\"><metadata></metadata></item>"),
        // An organization inside an organization.
        head + "<organization identifier=\"p\"></organization>" + tail,
        // A folder without an identifier.
        Document("<item><metadata></metadata></item>"),
        // A title list inside a title list.
        Document(
            "<item "
            "identifier=\"f3\"><metadata><lom:lom><lom:general><lom:title><lom:title></lom:title></lom:title>"
            "</lom:general></lom:lom></metadata></item>"),
    };
    for (const std::string& document : cases) {
        Read read(document);
        EXPECT_EQ(read.result, E_FAIL) << document;
    }
}

TEST(ORVANSaxOpenXmlHandlerTest, RefusesHrefsThatLeaveTheContentFolderOrNameTheGallerysFiles)
{
    // A segment of two dots is refused with either kind of slash, even when the path starts inside
    // a folder, as are an absolute path and a drive prefix. In a/b..c the dots are part of a name,
    // so it passes. The gallery's file names count only at the top level and as whole names, so
    // sub/imsmanifest.xml and imsmanifest.xml.png are allowed.
    const struct {
        const char* href;
        HRESULT result;
    } cases[] = { { "../x", E_FAIL }, { "/etc/passwd", E_FAIL }, { "a/../../b", E_FAIL }, { "..\\x", E_FAIL },
        { "a\\..\\..\\b", E_FAIL }, { "C:x", E_FAIL }, { "a/b..c", S_OK }, { "a/b.png", S_OK },
        // The gallery's own files, in any spelling.
        { "imsmanifest.xml", E_FAIL }, { ".//IMSManifest.xml", E_FAIL }, { "imsmanifest.xml.gz", E_FAIL },
        { "Uninstall/imsmanifest1a2b.xml", E_FAIL }, { "uninstall\\x.xml", E_FAIL },
        { "sub/imsmanifest.xml", S_OK }, { "imsmanifest.xml.png", S_OK } };
    for (const auto& c : cases) {
        // First way in: the href is taken from a resource that the item refers to.
        Read resource(Document(kItem, c.href));
        EXPECT_EQ(resource.result, c.result) << c.href;
        // Without resources the identifierref stays the href and is checked
        // the same way.
        Read kept(
            std::string("<manifest><organizations><organization identifier=\"o\"><item identifier=\"f\">"
                        "<item identifier=\"i\" identifierref=\"")
            + c.href
            + "\"><metadata></metadata></item><metadata></metadata></item><metadata></metadata></"
              "organization>"
              "</organizations></manifest>");
        // Both ways must agree, so an href cannot be accepted through one and refused through the
        // other.
        EXPECT_EQ(kept.result, c.result) << c.href;
        // A refused document need not have a folder or an item to look at, so the tree is examined
        // only after success.
        if (c.result == S_OK) {
            // An accepted href is stored as it was given, without being rewritten.
            EXPECT_STREQ(kept.Folder()->GetFiles()->GetAt(0)->GetHref(), CAtlString(c.href).GetString());
        }
    }
}

TEST(ORVANSaxOpenXmlHandlerTest, ReportsProgressAndCancels)
{
    const std::string document = Document(kItem);
    Progress progress;
    {
        Read read(document, &progress);
        EXPECT_EQ(read.result, S_OK);
    }
    // More than five reports are asked for, so that the comparison of neighbours below has
    // something to work on.
    ASSERT_GT(progress.fractions.size(), 5u);
    // Starts at 1 because each value is compared with the one before it. Equal neighbours are
    // allowed; a step back is not.
    for (size_t i = 1; i < progress.fractions.size(); ++i)
        EXPECT_GE(progress.fractions[i], progress.fractions[i - 1]);
    // The last report has to come near the end of the document and may not go beyond the whole.
    EXPECT_GT(progress.fractions.back(), 0.9f);
    EXPECT_LE(progress.fractions.back(), 1.0f);

    Progress cancelling;
    // The first two reports answer S_OK and the third E_ABORT.
    cancelling.cancelAfter = 2;
    Read cancelled(document, &cancelling);
    // The observer's own code comes back as the result, so a cancelled reading can be told from a
    // refused document, which gives E_FAIL.
    EXPECT_EQ(cancelled.result, E_ABORT);
    // Exactly three reports mean that the observer is not called again after it has cancelled.
    EXPECT_EQ(cancelling.fractions.size(), 3u);
}

TEST(ORVANSaxOpenXmlHandlerTest, DocumentTreeDocumentRoundTrip)
{
    Tree tree;
    const std::string first = ManifestWrittenOnString(*tree.manifest);
    Read read(first);
    ASSERT_EQ(read.result, S_OK);
    // Comparing text with text covers the whole tree at once. A value that the writer left out
    // would be missing from both, so the lines below look at the tree itself.
    EXPECT_EQ(ManifestWrittenOnString(*read.manifest), first);
    // The deep check shows that the reader also set the parent and organization links, which the
    // text alone does not prove.
    EXPECT_TRUE(read.manifest->PerformSanityChecks(true));
    EXPECT_TRUE(read.Organization()->GetReadOnly());
    EXPECT_STREQ(read.manifest->GetStringVersions()->GetString(L"de"), L"Version 2");
    // Goes from the animals folder to its sub-folder of cats and takes the item there.
    CGalleryFile* tom = read.Folder()->GetActivities()->GetAt(0)->GetFiles()->GetAt(0);
    EXPECT_STREQ(tom->GetHref(), L"Cats/Tom.png");
    // The written element carries a generated number as its identifier; the original one returns
    // through the LOM block.
    EXPECT_STREQ(tom->GetIdentifier(), L"urn:tom");
    EXPECT_EQ(tom->GetMetadata()->GetCreationDateTime(), 1336298400ul);
    EXPECT_STREQ(tom->GetMetadata()->GetMaximumRequirements()->GetString(L"Scrivlet"), L"11.2");
}

TEST(ORVANSaxOpenXmlHandlerTest, BoundsTheNestingOfFolders)
{
    // Tries the deepest nesting allowed and one level more, so that a limit off by one in either
    // direction fails.
    for (unsigned depth : { CGalleryActivity::MaxDepth, CGalleryActivity::MaxDepth + 1 }) {
        std::string folders;
        // Opens all folders first, each inside the one before. Without an identifierref they are
        // folders and not items.
        for (unsigned i = 0; i < depth; ++i)
            folders += "<item identifier=\"f" + std::to_string(i) + "\">";
        // Closes them from the inside out, each with its own metadata. A depth of 2 gives f0 open,
        // f1 open, metadata and end of f1, metadata and end of f0.
        for (unsigned i = 0; i < depth; ++i)
            folders += "<metadata></metadata></item>";
        Read read("<manifest><organizations><organization identifier=\"o\">" + folders
            + "<metadata></metadata></organization></organizations></manifest>");
        EXPECT_EQ(read.result, depth <= CGalleryActivity::MaxDepth ? S_OK : E_FAIL) << depth;
    }
}

/*
 * Builds a small gallery tree in memory, writes it to an XML string, parses that string with
 * TinyXML and compares what comes back. One struct owns the tree and produces the text, and two
 * helpers turn attributes and element text into plain strings for comparing. The first test pins
 * the identifiers, the references between items and resources, and the form of an empty folder.
 * The second changes the tree before writing it and checks the optional string versions and the
 * read-only flag.
 */
#include "GalleryManifestXmlWriter.h"

#include "CGalleryActivity.h"
#include "CGalleryActivityCollection.h"
#include "CGalleryFile.h"
#include "CGalleryFileCollection.h"
#include "CGalleryLanguageStringCollection.h"
#include "CGalleryManifest.h"
#include "CGalleryMetadata.h"
#include "CGalleryOrganization.h"
#include "CGalleryOrganizationCollection.h"
#include "IORVANXMLWriter.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>

namespace {

// manifest > organization > folder > item, and a second, empty folder.
struct SmallTree {
    // Each object is linked to its parent and given its texts before it is added to the parent's
    // collection. Failures are recorded with EXPECT because the fatal ASSERT macros cannot be used
    // in a constructor.
    SmallTree()
    {
        EXPECT_EQ(CGalleryManifest::CreateInstance(&manifest), S_OK);
        EXPECT_EQ(CGalleryOrganization::CreateInstance(&organization), S_OK);
        organization->SetManifest(manifest);
        organization->GetMetadata()->GetTitle()->Add(L"en", L"Shapes & more");
        EXPECT_EQ(manifest->GetOrganizations()->Add(organization), S_OK);
        EXPECT_EQ(CGalleryActivity::CreateInstance(&folder), S_OK);
        folder->SetOrganization(organization);
        folder->GetMetadata()->GetTitle()->Add(L"en", L"Animals");
        EXPECT_EQ(organization->GetActivities()->Add(folder), S_OK);
        EXPECT_EQ(CGalleryFile::CreateInstance(&item), S_OK);
        item->SetParent(folder);
        item->SetHref(L"Images/Cat.png");
        item->GetMetadata()->GetTitle()->Add(L"en", L"Cat");
        EXPECT_EQ(folder->GetFiles()->Add(item), S_OK);
        EXPECT_EQ(CGalleryActivity::CreateInstance(&empty), S_OK);
        empty->SetOrganization(organization);
        EXPECT_EQ(organization->GetActivities()->Add(empty), S_OK);
    }
    // Only the manifest is disposed and deleted. The organization, the folders and the file were
    // added to collections below it and get no release of their own here.
    ~SmallTree()
    {
        if (manifest) {
            manifest->Dispose();
            CGalleryManifest::DeleteInstance(&manifest);
        }
    }

    std::string Written() const
    {
        IORVANXMLWriter* writer = nullptr;
        EXPECT_EQ(IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer), S_OK);
        EXPECT_EQ(GalleryManifestXmlWriter::Write(*manifest, writer), S_OK);
        // The output is copied before Release gives up the writer, and the explicit length below
        // keeps the whole text even if it holds a zero byte.
        const CAtlStringA text = writer->get_output();
        writer->Release();
        return std::string(text.GetString(), static_cast<size_t>(text.GetLength()));
    }

    CGalleryManifest* manifest = nullptr;
    CGalleryOrganization* organization = nullptr;
    CGalleryActivity* folder = nullptr;
    CGalleryActivity* empty = nullptr;
    CGalleryFile* item = nullptr;
};

std::string Attribute(const TiXmlElement* e, const char* name)
{
    const char* value = e ? e->Attribute(name) : nullptr;
    return value ? value : "<none>";
}

// Missing and empty text both give "", so this helper cannot prove that an empty title was
// written.
std::string Text(const TiXmlElement* e)
{
    const char* text = e ? e->GetText() : nullptr;
    return text ? text : "";
}

TEST(GalleryManifestXmlWriterTest, NumbersNodesInDocumentOrder)
{
    SmallTree tree;
    const std::string xml = tree.Written();
    TiXmlDocument document;
    document.Parse(xml.c_str(), nullptr, TIXML_ENCODING_UTF8);
    ASSERT_FALSE(document.Error()) << xml;
    const TiXmlElement* root = document.RootElement();
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->Value(), "manifest");
    // Identifiers follow a depth-first walk: manifest id1, organization id2, folder id3, item id4,
    // the item's resource id5, and then the empty folder id6. Adding a node to the tree shifts the
    // numbers after it.
    EXPECT_EQ(Attribute(root, "identifier"), "id1");
    EXPECT_EQ(Attribute(root, "version"), "2006-01");
    EXPECT_EQ(Attribute(root, "orvangallery:filesource"), "ORVAN Scrivlet Linux Version 1.0.92.0");
    EXPECT_EQ(Attribute(root, "xmlns:orvangallery"), "http://orvan.example/2006-01/gallery");
    // No string versions: the element is left out.
    EXPECT_EQ(root->FirstChildElement("orvangallery:stringversions"), nullptr);
    EXPECT_EQ(Text(root->FirstChildElement("metadata")->FirstChildElement("schema")), "ADL SCORM");

    const TiXmlElement* organizations = root->FirstChildElement("organizations");
    EXPECT_EQ(Attribute(organizations, "default"), "id2");
    const TiXmlElement* organization = organizations->FirstChildElement("organization");
    EXPECT_EQ(Attribute(organization, "identifier"), "id2");
    EXPECT_EQ(Attribute(organization, "orvangallery:readonly"), "false");
    // The title was added with a bare ampersand. It only comes back like this if the writer
    // escaped it.
    EXPECT_EQ(Text(organization->FirstChildElement("title")), "Shapes & more");

    const TiXmlElement* folder = organization->FirstChildElement("item");
    EXPECT_EQ(Attribute(folder, "identifier"), "id3");
    // A folder has no resource, so the attribute is left out and not written empty.
    EXPECT_EQ(Attribute(folder, "identifierref"), "<none>");
    EXPECT_EQ(Text(folder->FirstChildElement("title")), "Animals");
    const TiXmlElement* item = folder->FirstChildElement("item");
    EXPECT_EQ(Attribute(item, "identifier"), "id4");
    // The reference has to equal the identifier of the resource element checked at the end of this
    // test.
    EXPECT_EQ(Attribute(item, "identifierref"), "id5");
    EXPECT_EQ(Text(item->FirstChildElement("title")), "Cat");
    ASSERT_NE(item->FirstChildElement("metadata"), nullptr);

    // The empty folder: a title of U+FEFF and its metadata, nothing else.
    const TiXmlElement* empty = folder->NextSiblingElement("item");
    EXPECT_EQ(Attribute(empty, "identifier"), "id6");
    // TinyXML drops U+FEFF while parsing, so the empty title is checked in the bytes.
    EXPECT_NE(xml.find("<title>\xEF\xBB\xBF</title>"), std::string::npos) << xml;
    int children = 0;
    for (const TiXmlElement* c = empty->FirstChildElement(); c; c = c->NextSiblingElement())
        ++children;
    // The two are the title and the metadata. A third would mean that the folder gained an item.
    EXPECT_EQ(children, 2);

    const TiXmlElement* resource = root->FirstChildElement("resources")->FirstChildElement("resource");
    EXPECT_EQ(Attribute(resource, "identifier"), "id5");
    EXPECT_EQ(Attribute(resource, "type"), "webcontent");
    EXPECT_EQ(Attribute(resource, "adlcp:scormType"), "asset");
    EXPECT_EQ(Attribute(resource, "href"), "Images/Cat.png");
    EXPECT_EQ(Attribute(resource->FirstChildElement("file"), "href"), "Images/Cat.png");
    // One file in the tree gives exactly one resource.
    EXPECT_EQ(resource->NextSiblingElement("resource"), nullptr);
}

TEST(GalleryManifestXmlWriterTest, WritesStringVersionsAndReadOnlyFlag)
{
    SmallTree tree;
    // Changes to the tree have to come before Written(), which writes the state it finds at that
    // moment.
    tree.organization->SetReadOnly(true);
    tree.manifest->GetStringVersions()->Add(L"en", L"1.0");
    tree.manifest->GetStringVersions()->Add(L"de", L"");
    const std::string xml = tree.Written();
    TiXmlDocument document;
    document.Parse(xml.c_str(), nullptr, TIXML_ENCODING_UTF8);
    ASSERT_FALSE(document.Error());
    const TiXmlElement* root = document.RootElement();
    const TiXmlElement* versions = root->FirstChildElement("orvangallery:stringversions");
    ASSERT_NE(versions, nullptr);
    const TiXmlElement* first = versions->FirstChildElement("lom:string");
    EXPECT_EQ(Attribute(first, "language"), "en");
    EXPECT_EQ(Text(first), "1.0");
    const TiXmlElement* second = first->NextSiblingElement("lom:string");
    EXPECT_EQ(Attribute(second, "language"), "de");
    EXPECT_NE(xml.find(">\xEF\xBB\xBF</lom:string>"), std::string::npos) << xml;
    EXPECT_EQ(Attribute(root->FirstChildElement("organizations")->FirstChildElement("organization"),
                  "orvangallery:readonly"),
        "true");
}

} // namespace

/*
 * Builds the inputs for an installation run and reads back its results. A Collection is first
 * written as a plain folder with a manifest and item files, and the archive form zips that same
 * folder and removes it. Language packs and the category list are put together as raw XML, so ids,
 * names and titles must already be valid XML text. Helpers that contain ASSERT macros return early
 * when one fails, so a test should wrap calls to them in ASSERT_NO_FATAL_FAILURE. Readers return
 * marker texts instead of failing, which lets a test compare bytes directly.
 */
#pragma once

// Installation sources made in code for the tests of running an
// installation: collections (".gallery" archives or plain folders), language
// packs and "gallery_categories.xml", and the helpers that look at what a
// run left in a destination.

#include "CDirectoryManipulator.h"
#include "CGallery.h"
#include "CGalleryActivity.h"
#include "CGalleryActivityCollection.h"
#include "CGalleryFile.h"
#include "CGalleryFileCollection.h"
#include "CGalleryLanguageStringCollection.h"
#include "CGalleryManifest.h"
#include "CGalleryMetadata.h"
#include "CGalleryOrganization.h"
#include "CGalleryOrganizationCollection.h"
#include "COrvanDirectoryPath.h"
#include "CZipHelper.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vector>
#include <zlib.h>

namespace runsrc {

// Goes through a C string, so the text ends at the first NUL character if there is one.
inline CAtlString wide(const QString& s)
{
    return CAtlString(s.toStdWString().c_str());
}

// A file that cannot be opened gives the marker, so a comparison tells it apart from an empty
// file.
inline QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Creates the parent folders first. Returns false when the file cannot be opened or when fewer
// bytes are accepted than data holds.
inline bool putFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

// One collection: organization "org-<id>" > folder "<id>-folder" > items
// "<id>-item-<n>" titled "<title> <n>" in English, each with a file
// "<id>-<n>.png" of itemBytes bytes.
struct Collection {
    QString identifier;
    QString version = QStringLiteral("1");
    int items = 2;
    QString title = QStringLiteral("Item");
    int itemBytes = 64;
};

// Writes the collection's manifest and item files into folder.
inline void writeCollectionFolder(const Collection& c, const QString& folder)
{
    // The folder is emptied first: item files of an earlier, larger collection would otherwise
    // stay beside the new manifest and go into the archive.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    CGalleryManifest* manifest = nullptr;
    ASSERT_EQ(CGalleryManifest::CreateInstance(&manifest), S_OK);
    manifest->GetMetadata()->SetIdentifier(wide(c.identifier));
    manifest->GetMetadata()->SetVersion(wide(c.version));
    CGalleryOrganization* organization = nullptr;
    ASSERT_EQ(CGalleryOrganization::CreateInstance(&organization), S_OK);
    organization->GetMetadata()->SetIdentifier(wide("org-" + c.identifier));
    organization->GetMetadata()->GetTitle()->Add(L"en", wide(c.identifier));
    organization->SetManifest(manifest);
    manifest->GetOrganizations()->Add(organization);
    CGalleryActivity* activity = nullptr;
    ASSERT_EQ(CGalleryActivity::CreateInstance(&activity), S_OK);
    activity->GetMetadata()->SetIdentifier(wide(c.identifier + "-folder"));
    activity->GetMetadata()->GetTitle()->Add(L"en", wide(c.identifier + " folder"));
    activity->SetOrganization(organization);
    organization->GetActivities()->Add(activity);
    // Items count from 1, and items = 0 leaves a manifest whose folder has no files.
    for (int n = 1; n <= c.items; ++n) {
        const QString file = QStringLiteral("%1-%2.png").arg(c.identifier).arg(n);
        // The number makes each item's bytes differ and the 'x' fill sets the length: item 12 at
        // 64 bytes is "12" and 62 times 'x'. The last argument also cuts, so itemBytes = 1 turns
        // item 12 into "1", the same bytes as item 1.
        ASSERT_TRUE(
            putFile(folder + "/" + file, QByteArray::number(n).leftJustified(c.itemBytes, 'x', true)));
        CGalleryFile* item = nullptr;
        ASSERT_EQ(CGalleryFile::CreateInstance(&item), S_OK);
        item->GetMetadata()->SetIdentifier(wide(QStringLiteral("%1-item-%2").arg(c.identifier).arg(n)));
        // The reference is the bare file name because the picture lies in the same folder as
        // imsmanifest.xml.
        item->SetHref(wide(file));
        item->GetMetadata()->GetTitle()->Add(L"en", wide(QStringLiteral("%1 %2").arg(c.title).arg(n)));
        item->SetParent(activity);
        activity->GetFiles()->Add(item);
    }
    const CAtlString xml = wide(folder + "/imsmanifest.xml");
    ASSERT_EQ(manifest->SetXmlPath(xml.GetString()), S_OK);
    ASSERT_EQ(manifest->SaveAs(xml.GetString(), false), S_OK);
    manifest->Dispose();
    CGalleryManifest::DeleteInstance(&manifest);
}

// Packs the collection as a ".gallery" archive at path.
inline void writeCollectionArchive(const Collection& c, const QString& path, const QString& scratch)
{
    // An ASSERT inside the called function leaves only that function; the wrapper ends this one
    // too, so a half-written folder is not packed. scratch must be a folder of its own, as its
    // former content is deleted before the build and the rest after packing.
    ASSERT_NO_FATAL_FAILURE(writeCollectionFolder(c, scratch));
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_TRUE(CZipHelper::ZipFolderToFile(COrvanDirectoryPath(wide(scratch)), COrvanFilePath(wide(path))));
    QDir(scratch).removeRecursively();
}

// A language pack: "i18n.xml" in a ".zip", with a title in language for
// each item (identifier, title) of collection manifestId.
inline void writeLanguagePack(const QString& path, const QString& language, const QString& manifestId,
    const QString& stringVersion, const QList<QPair<QString, QString>>& titles)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<i18n2 xmlns=\"http://orvan.example/2006-01/gallery\" language=\""
        + language.toUtf8() + "\"><manifest id=\"" + manifestId.toUtf8() + "\" languagestringversion=\""
        + stringVersion.toUtf8() + "\">";
    for (const auto& t : titles)
        xml += "<item id=\"" + t.first.toUtf8() + "\"><title>" + t.second.toUtf8() + "</title></item>";
    xml += "</manifest></i18n2>\n";
    // The member is written beside the pack under a fixed name, so an "i18n.xml" already in that
    // folder is overwritten and then removed.
    const QString member = QFileInfo(path).absolutePath() + "/i18n.xml";
    ASSERT_TRUE(putFile(member, xml));
    // An older archive at path goes first, so none of its members can remain in the new one.
    QFile::remove(path);
    ASSERT_TRUE(CZipHelper::ZipFileToFile(COrvanFilePath(wide(member)), COrvanFilePath(wide(path))));
    QFile::remove(member);
}

// One category of "gallery_categories.xml".
struct Category {
    QString id;
    QString version = QStringLiteral("1");
    // (file name, manifest identifier, version)
    QList<std::tuple<QString, QString, QString>> files;
    // (language, pack file name)
    QList<QPair<QString, QString>> packs;
};

// The category id doubles as its English title. For a file, the manifest identifier and version
// become attributes and the file name becomes the element's text. The elements for packs and
// removals are left out when their lists are empty, so the plain form can be tested as well.
inline QByteArray categoriesXml(
    const QList<Category>& categories, const QStringList& removals = QStringList())
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gallery><categories>";
    for (const Category& c : categories) {
        xml += "<category id=\"" + c.id.toUtf8() + "\" version=\"" + c.version.toUtf8() + "\">";
        xml += "<title><t language=\"en\">" + c.id.toUtf8() + "</t></title><files>";
        for (const auto& f : c.files)
            xml += "<file id=\"" + std::get<1>(f).toUtf8() + "\" version=\"" + std::get<2>(f).toUtf8() + "\">"
                + std::get<0>(f).toUtf8() + "</file>";
        xml += "</files>";
        if (!c.packs.isEmpty()) {
            xml += "<strings>";
            for (const auto& p : c.packs)
                xml += "<pack language=\"" + p.first.toUtf8() + "\">" + p.second.toUtf8() + "</pack>";
            xml += "</strings>";
        }
        xml += "</category>";
    }
    xml += "</categories>";
    if (!removals.isEmpty()) {
        xml += "<mandatory><removals>";
        for (const QString& id : removals)
            xml += "<remove id=\"" + id.toUtf8() + "\"/>";
        xml += "</removals></mandatory>";
    }
    xml += "</gallery>\n";
    return xml;
}

// Every file below a folder, relative, sorted.
inline QStringList filesBelow(const QString& folder)
{
    QStringList files;
    const QDir root(folder);
    // Hidden and System are needed to see leftovers such as dot files and broken links. Folders
    // themselves are not listed, so an empty one goes unnoticed, and linked folders are not
    // entered.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << root.relativeFilePath(it.next());
    // The iterator promises no order; sorting makes two lists comparable.
    files.sort();
    return files;
}

// Gives "<unreadable>" when the file cannot be opened and "<broken>" when decompression reports an
// error. zlib passes a file without a gzip header through unchanged, so plain content does not
// prove that the file was compressed.
inline QByteArray gunzip(const QString& path)
{
    gzFile file = gzopen(QFile::encodeName(path).constData(), "rb");
    if (!file)
        return "<unreadable>";
    QByteArray out;
    char buffer[16384];
    int got;
    // gzread returns the bytes produced, 0 at the end and -1 on an error; the last value is kept
    // to tell the two endings apart.
    while ((got = gzread(file, buffer, sizeof buffer)) > 0)
        out.append(buffer, got);
    gzclose(file);
    return got < 0 ? QByteArray("<broken>") : out;
}

// Every file below a folder with its size, modification time and bytes.
inline QMap<QString, QByteArray> snapshot(const QString& folder)
{
    QMap<QString, QByteArray> files;
    for (const QString& name : filesBelow(folder)) {
        struct stat info { };
        ::stat(QFile::encodeName(folder + "/" + name).constData(), &info);
        // The time stands before the bytes, so a file rewritten with equal content still changes
        // its entry. Content "x" modified at 5 s and 20 ns gives "5.20:x".
        files[name] = QByteArray::number(qint64(info.st_mtim.tv_sec)) + "."
            + QByteArray::number(qint64(info.st_mtim.tv_nsec)) + ":" + fileBytes(folder + "/" + name);
    }
    return files;
}

} // namespace runsrc

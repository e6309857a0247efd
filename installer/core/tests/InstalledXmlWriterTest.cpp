#include "InstalledXmlWriter.h"

#include "CInstallationController.h"
#include "ConfigurationWrapper.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

namespace {

const QString ExampleSource = QStringLiteral(MOSAIQ_EXAMPLES_DIR "/gallery-set/source");
const QString ExampleConfig = QStringLiteral(MOSAIQ_EXAMPLES_DIR "/gallery-set/config");

CAtlString wide(const QString& s)
{
    return CAtlString(s.toStdWString().c_str());
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool put(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

class Record : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString root = mosaiq::test::rootDir() + "/record";
        QDir(root).removeRecursively();
        source = root + "/source";
        destination = root + "/destination";
        QDirIterator it(ExampleSource, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            put(source + "/" + QDir(ExampleSource).relativeFilePath(file), bytesOf(file));
        }
        // The source check looks for the gallery on the "categories" element.
        QByteArray list = bytesOf(source + "/gallery_categories.xml");
        if (!list.contains("<categories id="))
            list.replace("<categories>", "<categories id=\"7d3c5a1e-2b9f-4c60-8e41-5a0f9b2d6c13\">");
        put(source + "/gallery_categories.xml", list);

        configuration = boost::make_shared<ConfigurationWrapper>();
        ASSERT_TRUE(configuration->ReadFromDir(COrvanDirectoryPath(wide(ExampleConfig))));
        configuration->SetDestination(COrvanDirectoryPath(wide(destination)));
        writer.SetConfiguration(configuration);
        controller.m_pConfiguration = configuration;
        controller.m_strSource = wide(source);
        controller.AddInstallationObserver(&writer);
    }
    QString record() const { return destination + "/Uninstall/updateinfo.xml"; }

    QString source, destination;
    boost::shared_ptr<ConfigurationWrapper> configuration;
    NGallerySet::InstalledXmlWriter writer;
    CInstallationController controller;
};

} // namespace

TEST_F(Record, FollowsInstallFailedInstallAndUninstall)
{
    // A notification before any read has no engine: nothing happens.
    writer.OnReadFinished(nullptr);
    EXPECT_FALSE(QFileInfo::exists(record()));

    // The shapes collection is missing from the source: the run failed
    // (though the engine answers S_FALSE, no failure code), and only maps
    // counts.
    QFile::remove(source + "/shapes.gallery");
    ASSERT_FALSE(controller.RunInstallAll(nullptr));
    QByteArray xml = bytesOf(record());
    EXPECT_EQ(xml.count("<category "), 1) << xml.toStdString();
    EXPECT_TRUE(xml.contains("<category id=\"4b8e2d70-93c1-4f5a-a6d2-0e7c3f19b845\" version=\"1\" />"))
        << xml.toStdString();
    EXPECT_FALSE(xml.startsWith("<?xml"));
    EXPECT_FALSE(writer.HasFailed());

    controller.RunUninstall(nullptr);
    EXPECT_FALSE(QFileInfo::exists(record()));
    EXPECT_FALSE(writer.HasFailed());
}

// The record says what is on disc: an update that failed leaves the old
// version listed; a folder whose category list is another gallery's keeps
// that gallery's list, record and languages.
TEST_F(Record, FailedUpdateKeepsTheOldVersionAndAnotherGallerysRecordStays)
{
    ASSERT_TRUE(controller.RunInstallAll(nullptr));
    QByteArray list = bytesOf(source + "/gallery_categories.xml");
    list.replace("version=\"1\" size=\"6146\"", "version=\"2\" size=\"6146\"")
        .replace("maps\" version=\"1\"", "maps\" version=\"2\"");
    ASSERT_TRUE(list.contains("maps\" version=\"2\"")) << list.toStdString();
    QFile::remove(source + "/gallery_categories.xml");
    put(source + "/gallery_categories.xml", list);
    QFile::remove(source + "/maps.gallery");
    controller.RunInstallAll(nullptr);
    const QByteArray xml = bytesOf(record());
    EXPECT_TRUE(xml.contains("<category id=\"4b8e2d70-93c1-4f5a-a6d2-0e7c3f19b845\" version=\"1\" />"))
        << xml.toStdString();
    EXPECT_EQ(xml.count("<category "), 2) << xml.toStdString();

    QByteArray foreign = list;
    foreign.replace("7d3c5a1e-2b9f-4c60-8e41-5a0f9b2d6c13", "0f6b1c2d-3e4a-4b5c-9d8e-7f6a5b4c3d21");
    QFile::remove(destination + "/Uninstall/gallery_categories.xml");
    put(destination + "/Uninstall/gallery_categories.xml", foreign);
    QFile::remove(record());
    put(record(), "another set's");
    const QString languages = destination + "/Uninstall/knownlanguages.xml";
    QFile::remove(languages);
    put(languages, "another set's languages");
    // Read with and without the source's list, as the wizard reads a folder
    // it was pointed at: that set's files stay as they are.
    for (const bool fetch : { false, true }) {
        controller.ReadGalleryState(
            COrvanDirectoryPath(wide(destination)), wide(source), nullptr, false, fetch);
        EXPECT_EQ(bytesOf(record()), "another set's");
        EXPECT_EQ(bytesOf(destination + "/Uninstall/gallery_categories.xml"), foreign);
        EXPECT_FALSE(controller.SaveKnownLanguages());
        EXPECT_EQ(bytesOf(languages), "another set's languages");
    }
}

#include "CUpdateManifest.h"

#include "../../foundation/tests/GermanProcessLocale.h"
#include "CSelfUpdate.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>

namespace {

CUpdateManifest sample()
{
    CUpdateManifest manifest;
    manifest.version = QStringLiteral("9.1.0.0");
    manifest.fileName = QStringLiteral("Mosaiq setup ü.run");
    manifest.size = 48213;
    manifest.sha256 = QCryptographicHash::hash("bytes", QCryptographicHash::Sha256);
    manifest.argument = QStringLiteral("--updated --from=\"1.4\"");
    return manifest;
}

TEST(CUpdateManifest, FieldsReadBackFromTheirText)
{
    for (const QString& argument : { QStringLiteral("--updated --from=\"1.4\""), QString() }) {
        CUpdateManifest written = sample();
        written.argument = argument;
        CUpdateManifest read;
        QString error;
        ASSERT_TRUE(read.ParseFields(written.SignedText(), error)) << error.toStdString();
        EXPECT_EQ(read.version, written.version);
        EXPECT_EQ(read.fileName, written.fileName);
        EXPECT_EQ(read.size, written.size);
        EXPECT_EQ(read.sha256, written.sha256);
        EXPECT_EQ(read.argument, argument);
    }

    // The halves of a whole file: the signed text exactly, the signature decoded.
    const QByteArray text = sample().SignedText();
    QByteArray signedText;
    QByteArray signature;
    QString error;
    ASSERT_TRUE(CUpdateManifest::Split(
        CUpdateManifest::WithSignature(text, "\x01\x02sig"), signedText, signature, error));
    EXPECT_EQ(signedText, text);
    EXPECT_EQ(signature, QByteArray("\x01\x02sig"));
}

TEST(CUpdateManifest, AnythingButTheWrittenFormIsRefused)
{
    const QByteArray head = QByteArray(CUpdateManifest::FirstLine) + '\n';
    const QByteArray digest = "SHA-256: " + QByteArray(64, 'a') + '\n';
    const QByteArray rest = "Version: 9.1.0.0\nFile: setup.run\nSize: 10\n" + digest;
    const struct {
        const char* name;
        QByteArray text;
    } cases[] = {
        { "no first line", rest },
        { "another format", "Orvan update manifest 2\n" + rest },
        { "no final line end", (head + rest).chopped(1) },
        { "carriage returns", head + "Version: 9.1.0.0\r\nFile: setup.run\nSize: 10\n" + digest },
        { "control character", head + rest + "Argument: a\tb\n" },
        { "NUL", head + rest + QByteArray("Argument: a\0b\n", 14) },
        { "not UTF-8", head + rest + "Argument: caf\xE9\n" },
        { "missing digest", head + "Version: 9.1.0.0\nFile: setup.run\nSize: 10\n" },
        { "missing version", head + "File: setup.run\nSize: 10\n" + digest },
        { "twice", head + rest + "Version: 9.2.0.0\n" },
        { "unknown field", head + rest + "Run-As: root\n" },
        { "no separator", head + rest + "Argument:x\n" },
        { "empty line", head + rest + "\n" },
        { "version not one", head + "Version: latest\nFile: setup.run\nSize: 10\n" + digest },
        { "empty file name", head + "Version: 9.1.0.0\nFile: \nSize: 10\n" + digest },
        { "size 0", head + "Version: 9.1.0.0\nFile: f\nSize: 0\n" + digest },
        { "size signed", head + "Version: 9.1.0.0\nFile: f\nSize: +10\n" + digest },
        { "size hexadecimal", head + "Version: 9.1.0.0\nFile: f\nSize: 0x10\n" + digest },
        { "size beyond the cap", head + "Version: 9.1.0.0\nFile: f\nSize: 1073741825\n" + digest },
        { "size overflowing", head + "Version: 9.1.0.0\nFile: f\nSize: 99999999999999999999\n" + digest },
        { "short digest", head + "Version: 9.1.0.0\nFile: f\nSize: 10\nSHA-256: abcd\n" },
        { "digest not hexadecimal",
            head + "Version: 9.1.0.0\nFile: f\nSize: 10\nSHA-256: " + QByteArray(64, 'g') + '\n' },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CUpdateManifest manifest;
        QString error;
        EXPECT_FALSE(manifest.ParseFields(c.text, error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(manifest.size, -1);
        EXPECT_TRUE(manifest.version.isEmpty());
    }

    CUpdateManifest upper;
    QString error;
    EXPECT_TRUE(upper.ParseFields(
        head + "Version: 9.1.0.0\nFile: f\nSize: 1073741824\nSHA-256: " + QByteArray(64, 'F') + '\n', error))
        << error.toStdString();

    const struct {
        const char* name;
        QByteArray file;
    } files[] = {
        { "no signature", head + rest },
        { "not Base64", head + rest + "Signature: ***\n" },
        { "empty signature", head + rest + "Signature: \n" },
        { "text after it", head + rest + "Signature: AAAA\nSize: 5\n" },
        { "larger than the cap",
            head + rest + QByteArray(CUpdateManifest::MaxFileSize, 'x') + "\nSignature: AAAA\n" },
    };
    for (const auto& c : files) {
        SCOPED_TRACE(c.name);
        QByteArray signedText = "stale";
        QByteArray signature = "stale";
        EXPECT_FALSE(CUpdateManifest::Split(c.file, signedText, signature, error));
        EXPECT_TRUE(signedText.isEmpty());
        EXPECT_TRUE(signature.isEmpty());
    }
}

// Sizes, versions and deadlines read and compute alike under a decimal-comma
// locale, however the process took it up.
TEST(CUpdateManifest, ADecimalCommaLocaleChangesNothing)
{
    const QByteArray text = sample().SignedText();
    for (auto way : { GermanProcessLocale::CppGlobal, GermanProcessLocale::LcAllVariable,
             GermanProcessLocale::CLocaleOnly }) {
        SCOPED_TRACE(GermanProcessLocale::NameOf(way));
        GermanProcessLocale german(way);
        if (!german.available())
            GTEST_SKIP() << "de_DE.UTF-8 is not installed";
        CUpdateManifest read;
        QString error;
        ASSERT_TRUE(read.ParseFields(text, error)) << error.toStdString();
        EXPECT_EQ(read.size, 48213);
        EXPECT_EQ(read.SignedText(), text);
        CSelfUpdate update(CAtlString(L"Mosaiq.xml"));
        EXPECT_EQ(update.UpdateDeadlineMs(16384 * 10), 70000);
        EXPECT_TRUE(CVersionString(CAtlString(L"1.4.0.0")) < CVersionString(CAtlString(read.version)));
    }
}

} // namespace

/*
 * Builds test input on disk: encode turns text into UTF-16 bytes, writeFile puts bytes at a path
 * and creates the folders above it, and writeLanguageList passes writeFile a fixed language list.
 * The two writers report failure only through their bool result, so a caller has to check it.
 */
#pragma once

// Writes ".strings" files and language lists for the string resource tests.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

namespace stringsfiles {

enum class ByteOrder { LittleEndian, BigEndian };

// The text as UTF-16 in the given order, preceded by a byte-order mark when
// asked.
inline QByteArray encode(const QString& text, ByteOrder order = ByteOrder::LittleEndian, bool withMark = true)
{
    QByteArray bytes;
    // The shift and mask fix the byte order whatever the host's own order is: the mark 0xFEFF
    // comes out as FF FE in little-endian and FE FF in big-endian.
    auto put = [&](ushort unit) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        if (order == ByteOrder::BigEndian) {
            bytes.append(high);
            bytes.append(low);
        } else {
            bytes.append(low);
            bytes.append(high);
        }
    };
    if (withMark)
        put(0xFEFF);
    // Goes by UTF-16 unit, so a character outside the basic plane is written as its two
    // surrogates, high one first.
    for (const QChar ch : text)
        put(ch.unicode());
    return bytes;
}

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A short write counts as failure too.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A master language file with the languages the tests use.
inline bool writeLanguageList(const QString& folder)
{
    return writeFile(folder + QStringLiteral("/languages.xml"),
        QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<LanguagePacks>\n"
                   "  <Language ID=\"0407\" Code=\"de_DE\" EnglishName=\"German\" RightToLeft=\"0\"/>\n"
                   "  <Language ID=\"040C\" Code=\"fr_FR\" EnglishName=\"French\" RightToLeft=\"0\"/>\n"
                   "  <Language ID=\"0809\" Code=\"en_GB\" EnglishName=\"English\" RightToLeft=\"0\"/>\n"
                   "  <Language ID=\"0401\" Code=\"ar_SA\" EnglishName=\"Arabic\" RightToLeft=\"1\"/>\n"
                   "  <Language ID=\"040D\" Code=\"he_IL\" EnglishName=\"Hebrew\" RightToLeft=\"1\"/>\n"
                   "  <Language ID=\"0413\" Code=\"../outside\" EnglishName=\"Bad\" RightToLeft=\"0\"/>\n"
                   "</LanguagePacks>\n"));
}

} // namespace stringsfiles

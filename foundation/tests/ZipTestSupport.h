#pragma once

// Shared by the zip tests: archives crafted byte for byte with libzip (names
// stored exactly as given, hostile ones included), a reader of the central
// directory as written, and small file helpers.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>
#include <zip.h>

namespace ziptest {

struct CraftedEntry {
    std::string name; // stored bytes, unchecked
    std::string content;
    unsigned int unixMode = 0; // external attributes (mode << 16) when not 0
    bool directory = false;
};

// Writes an archive whose entry names are stored byte for byte (libzip sets
// the UTF-8 flag only for names that are valid UTF-8).
inline void craftArchive(const QString& path, const std::vector<CraftedEntry>& entries)
{
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr) << error;
    for (const CraftedEntry& entry : entries) {
        zip_int64_t index;
        if (entry.directory) {
            index = zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_GUESS);
        } else {
            zip_source_t* source = zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0);
            index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_GUESS);
        }
        ASSERT_GE(index, 0) << entry.name;
        if (entry.unixMode)
            zip_file_set_external_attributes(
                archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, entry.unixMode << 16);
    }
    ASSERT_EQ(zip_close(archive), 0);
}

// One record of the central directory, as stored.
struct CentralRecord {
    int madeBySystem = 0;
    int flags = 0;
    int method = 0;
    unsigned int externalAttributes = 0;
    QByteArray name;
};

inline std::vector<CentralRecord> readCentralDirectory(const QString& path)
{
    std::vector<CentralRecord> records;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return records;
    const QByteArray data = file.readAll();
    const int end = data.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0)
        return records;
    auto u16 = [&](int at) { return int(uchar(data[at])) | int(uchar(data[at + 1])) << 8; };
    auto u32 = [&](int at) { return unsigned(u16(at)) | unsigned(u16(at + 2)) << 16; };
    const int count = u16(end + 10);
    int at = int(u32(end + 16));
    for (int i = 0; i < count && at + 46 <= data.size(); ++i) {
        CentralRecord record;
        record.madeBySystem = u16(at + 4) >> 8;
        record.flags = u16(at + 8);
        record.method = u16(at + 10);
        record.externalAttributes = u32(at + 38);
        const int nameLength = u16(at + 28);
        record.name = data.mid(at + 46, nameLength);
        records.push_back(record);
        at += 46 + nameLength + u16(at + 30) + u16(at + 32);
    }
    return records;
}

// Makes the entry at index declare another inflated size, in its local
// header and in the central directory, and leaves its data as it is: an
// archive that lies about what an entry holds.
inline void setDeclaredSize(const QString& path, int index, quint32 size)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray data = file.readAll();
    file.close();
    const int end = data.lastIndexOf(QByteArray("PK\x05\x06", 4));
    ASSERT_GE(end, 0);
    auto u16 = [&](int at) { return int(uchar(data[at])) | int(uchar(data[at + 1])) << 8; };
    auto u32 = [&](int at) { return unsigned(u16(at)) | unsigned(u16(at + 2)) << 16; };
    auto put32 = [&](int at, quint32 value) {
        for (int i = 0; i < 4; ++i)
            data[at + i] = char((value >> (8 * i)) & 0xFF);
    };
    int at = int(u32(end + 16));
    for (int i = 0; i < index; ++i)
        at += 46 + u16(at + 28) + u16(at + 30) + u16(at + 32);
    ASSERT_LT(at + 46, data.size());
    put32(at + 24, size);
    put32(int(u32(at + 42)) + 22, size);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(data), data.size());
}

// One record of a central directory made by shareEntries: a name and the
// offset of the local header it points at.
struct SharedRecord {
    std::string name;
    quint32 localOffset; // kAtDirectory: the central directory's own offset
};
constexpr quint32 kAtDirectory = 0xFFFFFFFEu;

// Rewrites an archive of one entry so that its central directory lists that
// entry's record once per given record, each under its own name and pointing
// where it says: entries that share bytes, as a hostile archive makes them.
inline void shareEntries(const QString& path, const std::vector<SharedRecord>& records)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    file.close();
    const int end = data.lastIndexOf(QByteArray("PK\x05\x06", 4));
    ASSERT_GE(end, 0);
    auto u16 = [&](int at) { return int(uchar(data[at])) | int(uchar(data[at + 1])) << 8; };
    auto u32 = [&](int at) { return unsigned(u16(at)) | unsigned(u16(at + 2)) << 16; };
    auto put16 = [](QByteArray& bytes, int at, unsigned value) {
        bytes[at] = char(value & 0xFF);
        bytes[at + 1] = char((value >> 8) & 0xFF);
    };
    auto put32 = [&put16](QByteArray& bytes, int at, quint32 value) {
        put16(bytes, at, value & 0xFFFF);
        put16(bytes, at + 2, value >> 16);
    };
    const int directory = int(u32(end + 16));
    ASSERT_EQ(u16(end + 10), 1);
    const QByteArray record = data.mid(directory, 46);
    const QByteArray tail
        = data.mid(directory + 46 + u16(directory + 28), u16(directory + 30) + u16(directory + 32));
    QByteArray central;
    for (const SharedRecord& shared : records) {
        QByteArray one = record;
        put16(one, 28, unsigned(shared.name.size()));
        put32(one, 42, shared.localOffset == kAtDirectory ? quint32(directory) : shared.localOffset);
        central += one + QByteArray::fromStdString(shared.name) + tail;
    }
    QByteArray endRecord = data.mid(end, 22);
    put16(endRecord, 8, unsigned(records.size()));
    put16(endRecord, 10, unsigned(records.size()));
    put32(endRecord, 12, quint32(central.size()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const QByteArray rewritten = data.left(directory) + central + endRecord;
    ASSERT_EQ(file.write(rewritten), rewritten.size());
}

inline bool writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Runs a tool directly (no shell); false when it could not run or failed.
inline bool runTool(
    const QString& program, const QStringList& arguments, const QString& workingDirectory = QString())
{
    QProcess process;
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    process.start(program, arguments);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

inline QString findTool(const char* name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

} // namespace ziptest

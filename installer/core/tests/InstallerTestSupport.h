#pragma once

// Files, scratch folders and the language list the installer's core,
// wizard and executable tests share.

#include "CAtlString.h"
#include "COrvanFilePath.h"
#include "ConfigurationWrapper.h"
#include "LanguageList.h"
#include "TestEnvironment.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace installertest {

inline CAtlString wide(const QString& s)
{
    return CAtlString(s.toStdWString().c_str());
}

// A new empty folder name below the run's folder, in the test's own area.
inline QString scratch(const QString& area, const QString& name)
{
    const QString path = mosaiq::test::rootDir() + "/" + area + "/" + name;
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

inline bool put(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A marker rather than nothing for a missing file, so that a comparison
// with an empty file still fails.
inline QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The language list the installer looks codes up in, read from xml; empty
// xml leaves it empty (every code then becomes a stub).
inline bool useLanguages(const QByteArray& xml)
{
    const auto list = ConfigurationWrapper::GetLanguageList();
    list->Reset();
    if (xml.isEmpty())
        return true;
    const QString file = mosaiq::test::rootDir() + "/languages.xml";
    put(file, xml);
    return list->Read(COrvanFilePath(wide(file)));
}

} // namespace installertest

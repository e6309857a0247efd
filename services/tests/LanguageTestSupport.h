#pragma once

// Shared by the language tests: a scratch folder that is also the current
// folder (the look-ups read "languages.xml" from there), with the override
// folders and the parse-error reporter reset around every test.

#include "CLanguageTools.h"
#include "SystemLocale.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace langtest {

inline void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
    file.write(content);
}

inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ScratchFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_oldCurrent = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
        CLanguageTools::ResetOverrideLanguagesXMLPath();
        OVLocale::ResetOverrideLanguagesXMLPath();
        m_previousReporter
            = OVLocale::SetParseErrorReporter([this](const QString& title, const QString& text) {
                  m_reports << title + QLatin1Char('|') + text;
              });
    }

    void TearDown() override
    {
        OVLocale::SetParseErrorReporter(m_previousReporter);
        CLanguageTools::ResetOverrideLanguagesXMLPath();
        OVLocale::ResetOverrideLanguagesXMLPath();
        QDir::setCurrent(m_oldCurrent);
    }

    QString path(const QString& relative) const { return m_dir.filePath(relative); }

    QTemporaryDir m_dir;
    QStringList m_reports;

private:
    QString m_oldCurrent;
    OVLocale::ParseErrorReporter m_previousReporter;
};

} // namespace langtest

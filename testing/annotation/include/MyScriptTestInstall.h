#pragma once

// A handwriting engine installation in the test's temporary folder: the
// stand-in engine library under "engine", the two language lists and
// resource files under "resources". Link mosaiq_testmyscript. Set the
// "MyScriptPath" preference with UseAsInstallPath; the engine's calls are
// read back with Calls(). The folder goes when the object does.

#include "Preferences.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

class MyScriptTestInstall {
public:
    // English (United States) with alphabet and linguistic knowledge and
    // the shared character set, German (Germany) with alphabet knowledge
    // only, French (France) without alphabet knowledge.
    static QByteArray DefaultLanguages()
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<HWRLanguages xmlVersion=\"1.0\" engineVersion=\"5.2\" CharacterSetRes=\"charset.res\">\n"
               "  <Language ID=\"409\" Code=\"en_US\" EnglishName=\"English (United States)\""
               " AlphabetKnowledgeRes=\"en_US-ak.res\" LinguisticKnowledgeRes=\"en_US-lk.res\"/>\n"
               "  <Language ID=\"407\" Code=\"de_DE\" EnglishName=\"German (Germany)\""
               " AlphabetKnowledgeRes=\"de_DE-ak.res\"/>\n"
               "  <Language ID=\"40c\" Code=\"fr_FR\" EnglishName=\"French (France)\""
               " LinguisticKnowledgeRes=\"fr_FR-lk.res\"/>\n"
               "</HWRLanguages>\n";
    }

    explicit MyScriptTestInstall(bool lackingEngine = false)
    {
        QDir root(m_folder.path());
        root.mkpath("engine");
        root.mkpath("resources");
        QFile::copy(lackingEngine ? MOSAIQ_TEST_MYSCRIPT_ENGINE_LACKING : MOSAIQ_TEST_MYSCRIPT_ENGINE,
            Path("engine/libMyScriptEngine.so"));
        Write("hwrlanguages.xml", DefaultLanguages());
        Write("hwrcompatibility.xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<HWRCompatibility xmlVersion=\"1.0\" version=\"3\" URL=\"http://orvan.example/hwr/\""
            " LinuxCompatibleList=\"409\">\n"
            "  <Language ID=\"1009\" Code=\"en_CA\" Compatibility=\"409\"/>\n"
            "</HWRCompatibility>\n");
        for (const char* name : { "en_US-ak.res", "en_US-lk.res", "de_DE-ak.res", "fr_FR-lk.res" })
            Write(QString("resources/") + name, QByteArray(name) + "\n");
        Write("resources/charset.res", "charset utf-8\n");
    }

    QString Path(const QString& relative = QString()) const
    {
        return relative.isEmpty() ? m_folder.path() : m_folder.path() + "/" + relative;
    }
    bool IsValid() const { return m_folder.isValid() && QFile::exists(Path("engine/libMyScriptEngine.so")); }

    void Write(const QString& relative, const QByteArray& bytes) const
    {
        QFile file(Path(relative));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(bytes);
    }
    void Remove(const QString& relative) const { QFile::remove(Path(relative)); }

    // The system-wide "MyScriptPath" preference names this folder (or text).
    bool UseAsInstallPath(const QString& text = QString()) const
    {
        return WritePreferenceString(0, L"Software\\Orvan Technologies\\MyScript", L"MyScriptPath",
                   CAtlString(text.isEmpty() ? Path() : text), L"orvan.example")
            == 0;
    }

    // Labels the next recognitions answer, best first.
    void SetCandidates(const QStringList& labels) const
    {
        Write("engine/candidates.txt", labels.isEmpty() ? QByteArray() : (labels.join('\n') + '\n').toUtf8());
    }
    // Every call whose log line starts with this fails with the code,
    // from the next engine created on.
    void FailAt(const QString& call, unsigned int code = 0x4000004) const
    {
        Write("engine/fail.txt", (call + '\n' + QString::number(code, 16) + '\n').toUtf8());
    }

    QStringList Calls() const
    {
        QFile file(Path("engine/calls.log"));
        if (!file.open(QIODevice::ReadOnly))
            return QStringList();
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    void ClearCalls() const { Remove("engine/calls.log"); }

private:
    QTemporaryDir m_folder;
};

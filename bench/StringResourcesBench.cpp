// Loading a ".strings" resource file against the same pairs read through
// QSettings (an INI file) and against filling a QHash from memory, same run.

#include "CResourceManagerLinux.h"

#include <QFile>
#include <QHash>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Both files and the in-memory lists hold this many entries, and the two file readers are checked
// against it, so a reader that drops entries can't pass as a fast one.
constexpr int kEntries = 5000;

// Opens up the loader and the size of the table it fills, so the benchmark can call the one and
// check the other.
class BenchManager : public CResourceManagerLinux {
public:
    using CResourceManagerLinux::_LoadResources;
    size_t count() const { return m_translations.GetCount(); }
};

// The pairs on disk in both forms, made once.
struct Corpus {
    Corpus()
    {
        for (int i = 0; i < kEntries; ++i) {
            keys << QStringLiteral("Message %1: open the lesson file").arg(i);
            texts << QStringLiteral("Meldung %1: die Unterrichtsdatei \u00f6ffnen").arg(i);
        }
        QString text = QStringLiteral("/* Bench translations */\n");
        // The two-argument arg() fills both places in one pass, so a percent sign inside a key or
        // text would not be taken for a placeholder.
        for (int i = 0; i < kEntries; ++i)
            text += QStringLiteral("\"%1\" = \"%2\";\n").arg(keys[i], texts[i]);
        QByteArray bytes("\xFF\xFE", 2);
        for (const QChar ch : text) {
            bytes.append(static_cast<char>(ch.unicode() & 0xFF));
            bytes.append(static_cast<char>(ch.unicode() >> 8));
        }
        QFile strings(dir.path() + QStringLiteral("/Bench.strings"));
        if (strings.open(QIODevice::WriteOnly))
            strings.write(bytes);

        ini = dir.path() + QStringLiteral("/bench.ini");
        QSettings settings(ini, QSettings::IniFormat);
        // The INI file uses short keys, key0 to key4999, with the same texts as values.
        for (int i = 0; i < kEntries; ++i)
            settings.setValue(QStringLiteral("key%1").arg(i), texts[i]);
        // Forces the settings out to disk, so the file is complete before it is copied.
        settings.sync();
        folder = COrvanDirectoryPath(CAtlString(dir.path()));
    }

    QTemporaryDir dir;
    QStringList keys;
    QStringList texts;
    QString ini;
    COrvanDirectoryPath folder;
};

Corpus& corpus()
{
    static Corpus instance;
    return instance;
}

void BM_LoadStringsFile(benchmark::State& state)
{
    Corpus& data = corpus();
    for (auto _ : state) {
        // A new manager per iteration starts with an empty table, so each load does the full work;
        // building and destroying it is timed too.
        BenchManager manager;
        benchmark::DoNotOptimize(manager._LoadResources(data.folder, CAtlString(L"Bench"), false));
        if (manager.count() != kEntries)
            state.SkipWithError("wrong entry count");
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_LoadStringsFile)->Unit(benchmark::kMillisecond);

// QSettings keeps parsed files cached by name; a fresh copy per iteration
// makes it parse, as a program's first read does.
void BM_ReadQSettingsIni(benchmark::State& state)
{
    Corpus& data = corpus();
    int round = 0;
    for (auto _ : state) {
        // Copying and removing the file are kept out of the measured time.
        state.PauseTiming();
        const QString copy = data.ini + QString::number(++round);
        QFile::copy(data.ini, copy);
        state.ResumeTiming();
        {
            // The inner block destroys the settings and the table while the clock still runs, and
            // before the file is removed.
            QSettings settings(copy, QSettings::IniFormat);
            QHash<QString, QString> table;
            for (const QString& key : settings.childKeys())
                table.insert(key, settings.value(key).toString());
            if (table.size() != kEntries)
                state.SkipWithError("wrong entry count");
        }
        state.PauseTiming();
        QFile::remove(copy);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_ReadQSettingsIni)->Unit(benchmark::kMillisecond);

void BM_FillQHashFromMemory(benchmark::State& state)
{
    Corpus& data = corpus();
    for (auto _ : state) {
        QHash<QString, QString> table;
        // QString shares its data, so this measures hashing and inserting, not copying of text.
        for (int i = 0; i < kEntries; ++i)
            table.insert(data.keys[i], data.texts[i]);
        benchmark::DoNotOptimize(table.size());
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_FillQHashFromMemory)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

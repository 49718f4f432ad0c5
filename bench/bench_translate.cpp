// SPDX-License-Identifier: MIT
// Loading a 20,000-record language file (about 1 MB) and looking up every key, beside the
// floor: reading the same file into memory and finding every terminator in it.
#include "translate/Lexaro2000.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The dictionary size and the terminator count are both checked against this.
constexpr int kRecords = 20000;

struct LanguageFile
{
    QTemporaryDir dir;
    QString path;
    std::vector<std::string> keys;

    // Each record is "[key]=value|$$" plus CRLF, with five-digit numbers in both key and value.
    // "[Form.Control00042.Caption]=Beschriftung Nr. 00042|$$\r\n" is 55 bytes, so the file is
    // about 1.1 MB. A failed or short write aborts.
    LanguageFile() : path(dir.filePath("generated.itl"))
    {
        QByteArray content;
        for (int i = 0; i < kRecords; ++i) {
            char key[32];
            char value[32];
            std::snprintf(key, sizeof key, "Form.Control%05d.Caption", i);
            std::snprintf(value, sizeof value, "Beschriftung Nr. %05d", i);
            keys.emplace_back(key);
            content += "[" + QByteArray(key) + "]=" + value + "|$$\r\n";
        }
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
            std::abort();
        }
    }

    // Read from disk, so the byte rate counts what each iteration actually reads.
    qint64 size() const { return QFile(path).size(); }
};

const LanguageFile &languageFile()
{
    // A function-local static builds the file on first use and keeps it, along with its temporary
    // directory, for the whole run.
    static const LanguageFile file;
    return file;
}

void BM_LoadAndLookUpEveryKey(benchmark::State &state)
{
    const LanguageFile &generated = languageFile();
    std::string value;
    for (auto _ : state) {
        QFile file(generated.path);
        file.open(QIODevice::ReadOnly);
        // A fresh engine each iteration, so every pass times a full load and not a reused
        // dictionary.
        TLexaro2000 engine{std::string()};
        engine.LoadFromStream(file);
        for (const std::string &key : generated.keys) {
            engine.Translate(key, {}, value);
            benchmark::DoNotOptimize(value.data());
        }
        // The count check catches a load that drops or merges records.
        if (engine.Dictionary().Count() != static_cast<std::size_t>(kRecords)) {
            state.SkipWithError("wrong number of records");
        }
    }
    // Bytes per second is iterations × file size.
    state.SetBytesProcessed(state.iterations() * generated.size());
}
BENCHMARK(BM_LoadAndLookUpEveryKey)->Unit(benchmark::kMicrosecond);

void BM_BaselineReadAndFindTerminators(benchmark::State &state)
{
    const LanguageFile &generated = languageFile();
    for (auto _ : state) {
        QFile file(generated.path);
        file.open(QIODevice::ReadOnly);
        const QByteArray content = file.readAll();
        int terminators = 0;
        // Each search resumes past the three bytes just found, so overlapping matches are not
        // counted.
        for (qsizetype at = content.indexOf("|$$"); at >= 0; at = content.indexOf("|$$", at + 3)) {
            ++terminators;
        }
        benchmark::DoNotOptimize(terminators);
        if (terminators != kRecords) {
            state.SkipWithError("wrong number of terminators");
        }
    }
    state.SetBytesProcessed(state.iterations() * generated.size());
}
BENCHMARK(BM_BaselineReadAndFindTerminators)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

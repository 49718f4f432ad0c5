// SPDX-License-Identifier: MIT
#include "Lexaro2000.h"

#include "ByteText.h"
#include "ComponentWalk_p.h"
#include "ItlFile.h"
#include "LanguageEncoding.h"

#include "core/Exception.h"
#include "core/ExePath.h"
#include "core/Local8Bit.h"
#include "widgets/Application.h"

#include <QFileDevice>
#include <exception>

namespace {

const std::string kTerminator = "|$$";
// Larger files grow their dictionary as they load rather than reserve it all up front.
constexpr qint64 kMaxReserve = qint64(64) << 20;

// The part of `record` of `count` bytes that starts at 1-based `position`; empty when the
// count is zero or negative.
std::string_view partOf(std::string_view record, std::ptrdiff_t position, std::ptrdiff_t count)
{
    if (count <= 0) {
        return {};
    }
    return record.substr(static_cast<std::size_t>(position - 1), static_cast<std::size_t>(count));
}

// 1-based position of the first occurrence, 0 when absent.
std::ptrdiff_t positionOf(std::string_view record, std::string_view sub)
{
    const std::size_t at = record.find(sub);
    return at == std::string_view::npos ? 0 : static_cast<std::ptrdiff_t>(at) + 1;
}

void applyArguments(std::string &value, const std::vector<std::string> &args)
{
    for (std::size_t k = 1; k <= args.size(); ++k) {
        const std::string placeholder = "<%" + std::to_string(k) + "%>";
        value = bytetext::ReplaceAll(value, placeholder, args[k - 1], true);
    }
}

QByteArray localContent(QIODevice &stream)
{
    const QByteArray content = stream.readAll();
    try {
        return languageencoding::toLocal8Bit(content);
    } catch (const platform::Exception &error) {
        const auto *file = qobject_cast<const QFileDevice *>(&stream);
        const QString name = file != nullptr ? file->fileName() : QStringLiteral("(stream)");
        throw platform::Exception(
            platform::toLocal8Bit(QStringLiteral("Cannot read the language file \"%1\": %2")
                                      .arg(name, platform::fromLocal8Bit(error.what()))));
    }
}

} // namespace

TLexaro2000::TLexaro2000(std::string appName) : m_appName(std::move(appName)) {}

TLexaro2000::~TLexaro2000()
{
    if (!m_autoCreateItlFile) {
        return;
    }
    try {
        writeItlFile();
    } catch (const std::exception &error) {
        reportWriteError(platform::fromLocal8Bit(error.what()));
    } catch (...) {
        reportWriteError(QStringLiteral("Cannot write the language file"));
    }
}

QString TLexaro2000::ItlFileName()
{
    return platform::withExtension(platform::fileNamePart(platform::executablePath()),
                                   QStringLiteral(".itl"));
}

std::vector<std::string> TLexaro2000::Keys() const
{
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < m_dictionary.Count(); ++i) {
        keys.emplace_back(m_dictionary.Key(i));
    }
    return keys;
}

std::vector<std::string> TLexaro2000::Values() const
{
    std::vector<std::string> values;
    for (std::size_t i = 0; i < m_dictionary.Count(); ++i) {
        values.emplace_back(m_dictionary.Value(i));
    }
    return values;
}

void TLexaro2000::LoadFromStream(QIODevice &stream)
{
    m_dictionary.Clear();
    try {
        // Keys and values never take more bytes than the records that hold them. A file's
        // size is known before it is read, and its room is taken first, beneath the bytes.
        const auto reserve = [this](qint64 bytes) {
            if (bytes > 0 && bytes <= kMaxReserve) {
                m_dictionary.Reserve(static_cast<std::size_t>(bytes));
            }
        };
        // A pipe can neither go back nor tell its size before its end.
        if (!stream.isSequential()) {
            stream.seek(0);
            reserve(stream.size());
        }
        // Whole, because whether a file is UTF-8 shows only once every byte has been seen;
        // the records are then cut from it where it lies.
        const QByteArray bytes = localContent(stream);
        if (stream.isSequential()) {
            reserve(bytes.size());
        }
        const std::string_view content(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        // Each record runs up to its first terminator; bytes behind the last are no record.
        for (std::size_t start = 0;;) {
            const std::size_t at = bytetext::findFrom(content, kTerminator, start, true);
            if (at == std::string_view::npos) {
                break;
            }
            const std::size_t end = at + kTerminator.size();
            addRecord(content.substr(start, end - start));
            start = end;
        }
        m_dictionary.buildIndex();
    } catch (...) {
        // Never a dictionary that its index does not cover.
        m_dictionary.Clear();
        throw;
    }
}

void TLexaro2000::addRecord(std::string_view record)
{
    const std::ptrdiff_t open = positionOf(record, "[");
    const std::ptrdiff_t separator = positionOf(record, "]=");
    // The reader ends every record with its first terminator.
    const auto terminator = static_cast<std::ptrdiff_t>(record.size() - kTerminator.size()) + 1;

    const std::string_view key = partOf(record, open + 1, separator - open - 1);
    const std::string_view value = partOf(record, separator + 2, terminator - separator - 2);
    // Most records need neither step, and then go into the dictionary without a copy of
    // their own.
    std::string_view storedKey = key;
    if (bytetext::hasHighByte(key)) {
        m_key = bytetext::foldCase(key);
        bytetext::NormaliseKey(m_key);
        storedKey = m_key;
    } else if (bytetext::NeedsNormalising(key)) {
        m_key.assign(key);
        bytetext::lowerInPlace(m_key);
        bytetext::NormaliseKey(m_key);
        storedKey = m_key;
    }
    if (bytetext::needsExpanding(value)) {
        m_value.assign(value);
        bytetext::ExpandValue(m_value, m_appName);
        m_dictionary.addLoweringKey(storedKey, m_value);
    } else {
        m_dictionary.addLoweringKey(storedKey, value);
    }
}

void TLexaro2000::Translate(const std::string &key, const std::vector<std::string> &args,
                            std::string &value)
{
    if (&key == &value) {
        // The key as passed must survive the value's changes: it is the value itself.
        // NOLINTNEXTLINE(performance-unnecessary-copy-initialization)
        const std::string ownKey = key;
        Translate(ownKey, args, value);
        return;
    }
    const std::size_t found = m_dictionary.Find(key);
    if (found == TDictionary::NotFound) {
        value = key;
        applyArguments(value, args);
        if (m_autoCreateItlFile) {
            recordMiss(key);
        }
        return;
    }
    value.assign(m_dictionary.Value(found));
    applyArguments(value, args);
    if (m_onTranslate) {
        m_onTranslate(*this, key, value);
    }
}

// A missed key is listed once, whatever the letter case it was asked in.
void TLexaro2000::recordMiss(const std::string &key)
{
    std::string line = "[" + key + "]=" + key + kTerminator;
    const QString folded = platform::fromLocal8Bit(line).toCaseFolded();
    if (m_foldedMisses.contains(folded)) {
        return;
    }
    m_foldedMisses.insert(folded);
    m_itlLines.push_back(std::move(line));
}

void TLexaro2000::TranslateComponent(QObject *component)
{
    TComponentWalk(*this).Component(component);
}

void TLexaro2000::TranslateObject(QObject *instance)
{
    TComponentWalk(*this).Object(instance);
}

void TLexaro2000::writeItlFile()
{
    for (std::size_t i = 0; i < m_dictionary.Count(); ++i) {
        std::string line = "[";
        line.append(m_dictionary.Key(i)).append("]=").append(m_dictionary.Value(i));
        m_itlLines.push_back(line.append(kTerminator));
    }
    const QString error = ::writeItlFile(ItlFileName(), m_itlLines);
    if (!error.isEmpty()) {
        reportWriteError(error);
    }
}

void TLexaro2000::reportWriteError(const QString &message) const noexcept
{
    platform::runGuarded([&] {
        if (m_onWriteError) {
            m_onWriteError(message);
        } else {
            platform::Application::showError(message);
        }
    });
}

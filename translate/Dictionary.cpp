// SPDX-License-Identifier: MIT
#include "Dictionary.h"

#include "ByteText.h"

#include "core/Exception.h"

#include <limits>

void TDictionary::Clear()
{
    m_text.clear();
    m_entries.clear();
    m_slots.clear();
    m_mask = 0;
}

void TDictionary::Reserve(std::size_t bytes)
{
    m_text.reserve(bytes);
    // A record takes a few dozen bytes ("[key]=value|$$" and a line break); files of much
    // shorter ones grow the list as they load.
    m_entries.reserve(bytes / 32);
}

void TDictionary::Add(std::string_view key, std::string_view value)
{
    const Entry entry{m_text.size(), key.size(), m_text.size() + key.size(), value.size(),
                      bytetext::lowerHash(key)};
    m_text.append(key);
    m_text.append(value);
    m_entries.push_back(entry);
}

void TDictionary::addLoweringKey(std::string_view key, std::string_view value)
{
    Entry entry{m_text.size(), key.size(), m_text.size() + key.size(), value.size(), 0};
    entry.hash = bytetext::appendLowered(m_text, key);
    m_text.append(value);
    m_entries.push_back(entry);
}

std::string_view TDictionary::Key(std::size_t index) const
{
    return keyOf(m_entries.at(index));
}

std::string_view TDictionary::keyOf(const Entry &entry) const
{
    return std::string_view(m_text.data() + entry.keyAt, entry.keyLength);
}

std::string_view TDictionary::Value(std::size_t index) const
{
    const Entry &entry = m_entries.at(index);
    return std::string_view(m_text).substr(entry.valueAt, entry.valueLength);
}

std::size_t TDictionary::slotOf(std::uint64_t hash, std::uint32_t &tag) const
{
    tag = static_cast<std::uint32_t>(hash >> 32);
    return hash & m_mask;
}

void TDictionary::buildIndex()
{
    if (m_entries.size() >= std::numeric_limits<std::uint32_t>::max() / 2) {
        throw platform::EIntOverflow();
    }
    std::size_t size = 16;
    // At most two thirds full: short probe runs, and a table small enough to stay in cache.
    while (size < m_entries.size() + m_entries.size() / 2) {
        size *= 2;
    }
    m_slots.assign(size, Slot{0, 0});
    m_mask = size - 1;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        std::uint32_t tag = 0;
        std::size_t at = slotOf(m_entries[i].hash, tag);
        while (m_slots[at].entry != 0 &&
               (m_slots[at].tag != tag ||
                keyOf(m_entries[m_slots[at].entry - 1]) != keyOf(m_entries[i]))) {
            at = (at + 1) & m_mask;
        }
        if (m_slots[at].entry == 0) {
            m_slots[at] = Slot{static_cast<std::uint32_t>(i + 1), tag};
        }
    }
}

std::size_t TDictionary::Find(std::string_view key) const
{
    if (m_slots.empty()) {
        return NotFound;
    }
    // A stored key is folded whole; when it equals the key with A to Z lowered, it is the
    // folded key too, so most lookups never fold.
    const std::size_t found = findLowered(key);
    if (found != NotFound || !bytetext::hasHighByte(key)) {
        return found;
    }
    return findLowered(bytetext::foldCase(key));
}

std::size_t TDictionary::findLowered(std::string_view key) const
{
    std::uint32_t tag = 0;
    for (std::size_t at = slotOf(bytetext::lowerHash(key), tag); m_slots[at].entry != 0;
         at = (at + 1) & m_mask) {
        const Slot &slot = m_slots[at];
        if (slot.tag == tag && bytetext::equalsLowered(keyOf(m_entries[slot.entry - 1]), key)) {
            return slot.entry - 1;
        }
    }
    return NotFound;
}

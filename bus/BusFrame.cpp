// SPDX-License-Identifier: MIT
#include "BusFrame_p.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// The body grows by at most this much ahead of the bytes that arrived.
constexpr std::size_t bodyGrowth = std::size_t{1024} * 1024;

} // namespace

void putU32(char *out, quint32 value)
{
    for (int i = 0; i < 4; ++i) {
        // Least significant byte first: 0x01020304 is written as 04 03 02 01.
        out[i] = char((value >> (8 * i)) & 0xFF);
    }
}

quint32 getU32(const char *in)
{
    quint32 value = 0;
    // Starts from the last byte, so each shift moves the earlier bytes up and in[0] ends as the
    // low byte.
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | quint8(in[i]);
    }
    return value;
}

QByteArray encodeBusFrame(const BusFrameHeader &header, const QByteArray &data)
{
    QByteArray frame(qsizetype(busFrameHeaderSize), Qt::Uninitialized);
    putU32(frame.data(), header.message);
    putU32(frame.data() + 4, header.wParam);
    putU32(frame.data() + 8, header.dwData);
    // The size field is the data's size cast to 32 bits; the receiver refuses anything over
    // busMaxDataSize.
    putU32(frame.data() + 12, quint32(data.size()));
    frame.append(data);
    return frame;
}

char *BusFrameReader::space(std::size_t &size)
{
    switch (m_state) {
    case State::Header:
        size = busFrameHeaderSize - m_headerFill;
        return m_headerBytes.data() + m_headerFill;
    case State::Body: {
        const std::size_t total = m_header.cbData;
        // The body grows only once the bytes read so far have filled it: with cbData 3 MiB it
        // grows to 1 MiB, then 2, then 3.
        if (std::size_t(m_body.size()) == m_bodyFill) {
            m_body.resize(qsizetype(std::min(total, m_bodyFill + bodyGrowth)));
        }
        size = std::size_t(m_body.size()) - m_bodyFill;
        return m_body.data() + m_bodyFill;
    }
    case State::Complete:
    case State::TooLarge:
        break;
    }
    // Complete and TooLarge give a null area and zero room, which ends feed's loop and service's
    // read loop.
    size = 0;
    return nullptr;
}

void BusFrameReader::commit(std::size_t size)
{
    if (m_state == State::Header) {
        m_headerFill += size;
        // Only a full 16-byte header is decoded; partial reads just add to m_headerFill.
        if (m_headerFill == busFrameHeaderSize) {
            finishHeader();
        }
    } else if (m_state == State::Body) {
        m_bodyFill += size;
        // Complete exactly at cbData, since space never offers room past the frame's end.
        if (m_bodyFill == m_header.cbData) {
            m_state = State::Complete;
        }
    }
}

std::size_t BusFrameReader::feed(const char *data, std::size_t size)
{
    std::size_t taken = 0;
    while (taken < size) {
        std::size_t room = 0;
        char *area = space(room);
        if (area == nullptr) {
            break;
        }
        // Never copies past the current area, so one call can complete the header and go on into
        // the body.
        const std::size_t n = std::min(room, size - taken);
        std::memcpy(area, data + taken, n);
        commit(n);
        taken += n;
    }
    // Less than size when the frame ended first; the bytes left over are not kept.
    return taken;
}

QByteArray BusFrameReader::takeData()
{
    // Trims the growth margin to the bytes received, which equals cbData once the frame is
    // complete.
    m_body.resize(qsizetype(m_bodyFill));
    m_bodyFill = 0;
    return std::exchange(m_body, QByteArray());
}

void BusFrameReader::finishHeader()
{
    m_header.message = getU32(m_headerBytes.data());
    m_header.wParam = getU32(m_headerBytes.data() + 4);
    m_header.dwData = getU32(m_headerBytes.data() + 8);
    m_header.cbData = getU32(m_headerBytes.data() + 12);
    // Refused from the announced size alone, before anything is allocated for the body.
    if (m_header.cbData > busMaxDataSize) {
        m_state = State::TooLarge;
    } else {
        // An empty block is complete at once; in Body state space would offer zero room and feed
        // would never stop looping.
        m_state = m_header.cbData == 0 ? State::Complete : State::Body;
    }
}

} // namespace platform

// SPDX-License-Identifier: MIT
// Arbitrary bytes for the message bus's readers: the wire frame (fed in pieces whose sizes the
// input chooses), the window descriptor and the registry file.

#include "BusFrame_p.h"
#include "WindowDescriptor_p.h"
#include "core/RegistryFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Aborting makes the fuzzer keep the input as a failure whenever one of the properties below does
// not hold.
void check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

void readFrame(const char *data, std::size_t size)
{
    if (size == 0) {
        return;
    }
    // The first byte sets the size of every piece fed to the reader, 1 to 256: 0x00 feeds one byte
    // at a time, 0xFF feeds 256 bytes per call.
    const std::size_t piece = std::size_t(std::uint8_t(data[0])) + 1;
    platform::BusFrameReader reader;
    std::size_t at = 1;
    while (at < size) {
        const std::size_t n = std::min(piece, size - at);
        const std::size_t taken = reader.feed(data + at, n);
        // The reader may take fewer bytes than offered, but never more.
        check(taken <= n);
        at += taken;
        // A short take means the reader has stopped consuming, so the rest of the input is not fed
        // again.
        if (taken < n) {
            break;
        }
    }
    using State = platform::BusFrameReader::State;
    // A completed frame must hand back exactly as many bytes as its header declares, and never
    // more than the bus limit.
    if (reader.state() == State::Complete) {
        const QByteArray block = reader.takeData();
        check(quint32(block.size()) == reader.header().cbData);
        check(reader.header().cbData <= platform::busMaxDataSize);
    }
    // The TooLarge state is allowed only for a header whose declared size really exceeds the
    // limit.
    if (reader.state() == State::TooLarge) {
        check(reader.header().cbData > platform::busMaxDataSize);
    }
}

void readDescriptor(const char *data, std::size_t size)
{
    const QByteArray bytes(data, qsizetype(size));
    if (const auto descriptor = platform::parseWindowDescriptor(bytes)) {
        // A descriptor that parses must encode back to the very same bytes, so two different
        // inputs can never give the same descriptor.
        check(platform::encodeWindowDescriptor(*descriptor) == bytes);
    }
}

void readRegistry(const char *data, std::size_t size)
{
    const std::string_view text(data, size);
    const auto value = platform::findRegistryString(
        text, "HKEY_LOCAL_MACHINE\\Software\\Zantro\\torvane\\demon", "ViewerHandle");
    if (value) {
        // Any value found comes out of the text, so it must be shorter than the whole input.
        check(value->size() < size);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const char *bytes = reinterpret_cast<const char *>(data);
    readFrame(bytes, size);
    readDescriptor(bytes, size);
    readRegistry(bytes, size);
    return 0;
}

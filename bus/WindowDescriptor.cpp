// SPDX-License-Identifier: MIT
#include "WindowDescriptor_p.h"

#include "BusFrame_p.h"

namespace platform {

namespace {

void appendU32(QByteArray &out, quint32 value)
{
    char bytes[4];
    putU32(bytes, value);
    out.append(bytes, 4);
}

bool takeU32(const QByteArray &in, qsizetype &at, quint32 &value)
{
    // The offset advances only on success, so a short buffer leaves `at` where it was.
    if (in.size() - at < 4) {
        return false;
    }
    value = getU32(in.constData() + at);
    at += 4;
    return true;
}

bool takeString(const QByteArray &in, qsizetype &at, std::string &text)
{
    quint32 length = 0;
    // The remaining size is widened to 64 bits before the comparison, so a length claiming more
    // bytes than remain fails instead of reading past the end.
    if (!takeU32(in, at, length) || quint64(in.size() - at) < length) {
        return false;
    }
    text.assign(in.constData() + at, length);
    at += qsizetype(length);
    return true;
}

} // namespace

QByteArray encodeWindowDescriptor(const WindowDescriptor &descriptor)
{
    QByteArray out;
    // For example, className "ab", an empty windowName and a process id encode to 4+2+4+0+4 = 14
    // bytes.
    appendU32(out, quint32(descriptor.className.size()));
    out.append(descriptor.className.data(), qsizetype(descriptor.className.size()));
    appendU32(out, quint32(descriptor.windowName.size()));
    out.append(descriptor.windowName.data(), qsizetype(descriptor.windowName.size()));
    appendU32(out, descriptor.processId);
    return out;
}

std::optional<WindowDescriptor> parseWindowDescriptor(const QByteArray &bytes)
{
    WindowDescriptor descriptor;
    qsizetype at = 0;
    if (!takeString(bytes, at, descriptor.className) ||
        !takeString(bytes, at, descriptor.windowName) ||
        !takeU32(bytes, at, descriptor.processId) || at != bytes.size()) {
        return std::nullopt;
    }
    return descriptor;
}

} // namespace platform

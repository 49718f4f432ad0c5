// SPDX-License-Identifier: MIT
#include "core/Registry.h"

#include "core/RegistryFile.h"

#include <QFile>
#include <cstdlib>

namespace platform {

namespace {

std::string registryFilePath()
{
    const char *path = std::getenv("TORVANE_REGISTRY");
    return (path != nullptr && *path != '\0') ? path : "/etc/torvane/registry.reg";
}

} // namespace

std::string readRegistryString(const std::string &keyPath, const std::string &valueName)
{
    QFile file(QFile::decodeName(QByteArray::fromStdString(registryFilePath())));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray text = file.readAll();
    return findRegistryString(std::string_view(text.constData(), std::size_t(text.size())), keyPath,
                              valueName)
        .value_or(std::string());
}

} // namespace platform

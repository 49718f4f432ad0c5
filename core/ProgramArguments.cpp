// SPDX-License-Identifier: MIT
#include "core/ProgramArguments.h"

#include <QCoreApplication>
#include <optional>

namespace platform {

namespace {

std::optional<std::vector<std::string>> &stored()
{
    static std::optional<std::vector<std::string>> arguments;
    return arguments;
}

} // namespace

void setProgramArguments(int argc, char **argv)
{
    stored() = std::vector<std::string>(argv, argv + argc);
}

std::vector<std::string> programArguments()
{
    if (stored()) {
        return *stored();
    }
    // A program that handed its arguments to the toolkit: what the toolkit left of them.
    std::vector<std::string> arguments;
    for (const QString &argument : QCoreApplication::arguments()) {
        arguments.push_back(argument.toLocal8Bit().toStdString());
    }
    return arguments;
}

} // namespace platform

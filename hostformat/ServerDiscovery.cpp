// SPDX-License-Identifier: MIT
#include "ServerDiscovery.h"

#include "CommandLine.h"
#include "bus/MessageBus.h"
#include "core/ProgramArguments.h"
#include "core/Registry.h"

std::string ServerWindowClassName(const std::string &suffix)
{
    // The suffix is appended as it is; an empty suffix leaves the bare base name.
    return "ThisIsTheMentaroServerComponentWindowClass" + suffix;
}

std::string ServerWindowName(const std::string &suffix)
{
    return "ThisIsTheMentaroServerComponentWindow" + suffix;
}

std::vector<std::string> CommandLineEntries()
{
    return platform::programArguments();
}

std::string GetServerSuffix()
{
    // The registry value takes precedence; the command line is consulted only when that value is
    // empty or "00000000".
    return ServerSuffixFrom(platform::readRegistryString(ViewerHandleKey, ViewerHandleValue),
                            CommandLineEntries());
}

quint32 FindServerWindow()
{
    const std::string suffix = GetServerSuffix();
    // Both the window class and the window name are built from the one suffix, so a server started
    // under another suffix is not found.
    return platform::findWindow(ServerWindowClassName(suffix), ServerWindowName(suffix));
}

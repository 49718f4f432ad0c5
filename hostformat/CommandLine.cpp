// SPDX-License-Identifier: MIT
#include "CommandLine.h"

#include <cstring>

namespace {

bool startsWithServerHandle(const std::string &argument)
{
    // With a count of 14, an argument shorter than the prefix, such as "/server", compares unequal
    // instead of matching.
    return argument.compare(0, std::strlen(ServerHandleArgument), ServerHandleArgument) == 0;
}

} // namespace

std::string LowerCase(std::string text)
{
    for (char &ch : text) {
        // Only A to Z change; bytes 0x80 and above pass through untouched.
        if (ch >= 'A' && ch <= 'Z') {
            ch = static_cast<char>(ch - 'A' + 'a');
        }
    }
    return text;
}

std::vector<std::string> ParamsFromCommandLine(const std::vector<std::string> &commandLine)
{
    std::vector<std::string> params;
    for (const std::string &entry : commandLine) {
        // The test is case-sensitive here, so "/ServerHandle=x" stays in the list.
        if (!startsWithServerHandle(entry)) {
            params.push_back(entry);
        }
    }
    return params;
}

std::string ServerSuffixFrom(const std::string &registryValue,
                             const std::vector<std::string> &commandLine)
{
    // "00000000" counts as no value, the same as an empty one.
    if (!registryValue.empty() && registryValue != "00000000") {
        return registryValue;
    }
    std::string suffix = registryValue;
    // Entry 0, the program path, is skipped, and each later match overwrites the last, so the last
    // one wins; "/ServerHandle=AB" gives "ab".
    for (size_t i = 1; i < commandLine.size(); ++i) {
        const std::string lowered = LowerCase(commandLine[i]);
        if (startsWithServerHandle(lowered)) {
            suffix = lowered.substr(std::strlen(ServerHandleArgument));
        }
    }
    return suffix;
}

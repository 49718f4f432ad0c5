// SPDX-License-Identifier: MIT
#include "core/ApplicationTitle.h"

#include "core/ExePath.h"
#include "core/PathBytes.h"

namespace platform {

namespace {

char lowerAscii(char ch)
{
    return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
}

} // namespace

std::string ApplicationTitleOf(const std::string &exeName)
{
    std::string name = fileNamePart(exeName);
    name = name.substr(0, name.find('.'));
    if (name.empty()) {
        return name;
    }
    // Windows names executables in capitals or with a capital first; Linux ones are usually
    // all lower case, so the first letter is raised to give the same "Tintara".
    for (char &ch : name) {
        ch = lowerAscii(ch);
    }
    if (name[0] >= 'a' && name[0] <= 'z') {
        name[0] = static_cast<char>(name[0] - 'a' + 'A');
    }
    return name;
}

QString applicationTitle()
{
    return pathFromBytes(ApplicationTitleOf(pathBytes(executablePath())));
}

} // namespace platform

// SPDX-License-Identifier: MIT
#include "CommandCodes.h"

const char *CommandName(quint32 command)
{
    // Each code of the command enum maps to its own spelling; any other value, such as 0 or 4107,
    // falls to "other".
    switch (command) {
    case kdbQuit:
        return "kdbQuit";
    case kdbReply:
        return "kdbReply";
    case kdbRegister:
        return "kdbRegister";
    case kdbUnregister:
        return "kdbUnregister";
    case kdbFindPeer:
        return "kdbFindPeer";
    case kdbParams:
        return "kdbParams";
    case kdbExecute:
        return "kdbExecute";
    case kdbGetFile:
        return "kdbGetFile";
    case kdbMapFileName:
        return "kdbMapFileName";
    case kdbQueryString:
        return "kdbQueryString";
    case kdbGetEnvValue:
        return "kdbGetEnvValue";
    default:
        return "other";
    }
}

// SPDX-License-Identifier: MIT
#include "KdbDemonClient.h"

#include "core/ExePath.h"
#include "core/ProcessWait.h"
#include "hostformat/CommandCodes.h"
#include "hostformat/EMentaro.h"
#include "hostformat/ServerDiscovery.h"

namespace {

// Builds the one error Execute throws in two cases: when the server answers with process id 0, and
// when waiting on the started process gives no exit code.
EMentaro couldNotExecute(const std::string &file)
{
    return EMentaro("Could not execute \"" + file + ".\"");
}

} // namespace

TkdbDemonClient::TkdbDemonClient(QObject *owner) : TkdbCustomDemon(owner)
{
    // Called here rather than in the base constructor because GetWindowClassName and GetWindowName
    // would not yet dispatch to this class's overrides while the base part is being built.
    CreateHiddenWindow();
}

TkdbDemonClient::~TkdbDemonClient()
{
    // With the server marked down, no unregistration is sent, since nothing would receive it.
    if (ServerDownFlag) {
        return;
    }
    // A destructor must not throw; a server that is gone simply does not hear it.
    try {
        UnregisterFromServer();
    } catch (...) {
    }
}

void TkdbDemonClient::Loaded()
{
    // Connect runs first, so the server check, registration and language load happen before the
    // base part translates the window and runs the single-instance check; when Connect throws, the
    // base Loaded never runs.
    Connect();
    TkdbCustomDemon::Loaded();
}

std::string TkdbDemonClient::GetWindowClassName() const
{
    return ClientWindowClassName;
}

std::string TkdbDemonClient::GetWindowName() const
{
    return {};
}

std::unique_ptr<TMentaroMessageStream> TkdbDemonClient::Request(quint32 command,
                                                                const PayloadWriter &write)
{
    // The reply is allocated before sending so that SendTo can fill it while the request is still
    // on the stack; when nothing comes back it stays at size 0, which EntityFromReply tests.
    TMentaroMessageStream request(this);
    auto reply = std::make_unique<TMentaroMessageStream>(this);
    request.Command = command;
    // An empty writer sends the bare command with no payload.
    if (write) {
        write(request);
    }
    request.SendTo(ServerEntity, reply.get());
    return reply;
}

std::unique_ptr<TEntity> TkdbDemonClient::EntityFromReply(TMentaroMessageStream &reply)
{
    // An empty reply gives null rather than an entity read from an empty stream.
    if (reply.Size() == 0) {
        return nullptr;
    }
    auto entity = std::make_unique<TEntity>(this);
    entity->ReadFrom(reply);
    return entity;
}

std::unique_ptr<TEntity> TkdbDemonClient::FindPeerByTitle(const std::string &title)
{
    // The payload is a selector byte then the title; FindPeerByHandle sends the same command with
    // the other selector byte and a 32-bit handle, so the server tells the two apart by that first
    // byte.
    const auto reply = Request(kdbFindPeer, [&](TMentaroMessageStream &request) {
        request.WriteByte(kdbFindByTitle);
        request.WriteString(title);
    });
    return EntityFromReply(*reply);
}

std::unique_ptr<TEntity> TkdbDemonClient::FindPeerByHandle(quint32 handle)
{
    const auto reply = Request(kdbFindPeer, [&](TMentaroMessageStream &request) {
        request.WriteByte(kdbFindByHandle);
        request.WriteUInt32(handle);
    });
    return EntityFromReply(*reply);
}

qint32 TkdbDemonClient::Execute(const std::string &file, const std::string &arguments, bool wait,
                                qint32 option)
{
    // The payload order is file, arguments, the wait flag as one byte, then option; the reply
    // starts with a 32-bit process id, where 0 means nothing was started.
    const auto reply = Request(kdbExecute, [&](TMentaroMessageStream &request) {
        request.WriteString(file);
        request.WriteString(arguments);
        request.WriteByte(wait ? 1 : 0);
        request.WriteInt32(option);
    });
    const qint32 processId = reply->ReadInt32();
    if (processId == 0) {
        throw couldNotExecute(file);
    }
    // The result's meaning depends on wait: without it the caller gets the process id, with it the
    // process's exit code.
    if (!wait) {
        return processId;
    }
    // The wait runs locally on the id the server returned, and an empty optional is reported as
    // the same execution failure.
    const std::optional<int> exitCode = platform::waitForProcess(processId);
    if (!exitCode) {
        throw couldNotExecute(file);
    }
    return *exitCode;
}

std::unique_ptr<QBuffer> TkdbDemonClient::GetFileStream(const std::string &fileName)
{
    const auto reply =
        Request(kdbGetFile, [&](TMentaroMessageStream &request) { request.WriteString(fileName); });
    // The reply's first byte says whether the file was served; 0 gives null, otherwise the rest of
    // the reply becomes the buffer's content, opened read-only so the caller reads from position
    // 0.
    if (reply->ReadByte() == 0) {
        return nullptr;
    }
    auto stream = std::make_unique<QBuffer>();
    stream->setData(reply->RemainingContent());
    stream->open(QIODevice::ReadOnly);
    return stream;
}

std::string TkdbDemonClient::MapFileName(const std::string &fileName)
{
    const auto reply = Request(
        kdbMapFileName, [&](TMentaroMessageStream &request) { request.WriteString(fileName); });
    return reply->ReadString();
}

std::string TkdbDemonClient::QueryServerString(const std::string &text)
{
    const auto reply =
        Request(kdbQueryString, [&](TMentaroMessageStream &request) { request.WriteString(text); });
    return reply->ReadString();
}

std::string TkdbDemonClient::GetEnvValue(const std::string &name)
{
    // With the server in use, every name is asked of it; without it, only the two names below get
    // a local answer, and any other name gives an empty string.
    if (UseTorvaneServer()) {
        const auto reply = Request(
            kdbGetEnvValue, [&](TMentaroMessageStream &request) { request.WriteString(name); });
        return reply->ReadString();
    }
    if (name != "TorvaneWorkArea" && name != "TorvaneHomeDir") {
        return {};
    }
    // Both names resolve to the executable's directory taken from parameter 0, with a separator
    // appended unless one ends it: "/opt/app" becomes "/opt/app/", while an empty directory stays
    // empty.
    std::string directory = platform::directoryPart(ParamStr(0));
    if (!directory.empty() && directory.back() != '\\' && directory.back() != '/') {
        directory += '/';
    }
    return directory;
}

void TkdbDemonClient::Connect()
{
    // Without the server, Connect only loads the language; with it, a ServerEntity handle of 0
    // counts as no server running and ends loading with EMentaro.
    if (UseTorvaneServer()) {
        if (ServerEntity.Handle == 0) {
            throw EMentaro("Mentaro server application is not running");
        }
        RegisterWithServer();
    }
    LoadLanguage();
}

void TkdbDemonClient::RegisterWithServer()
{
    TMentaroMessageStream request(this);
    // Register and unregister send the same payload, this component's own entity, and pass a null
    // reply so that no answer is awaited.
    request.Command = kdbRegister;
    OwnEntity.WriteTo(request);
    request.SendTo(ServerEntity, nullptr);
    // Remembered so that LockAcquired registers again once the single-instance lock is held.
    m_registered = true;
}

void TkdbDemonClient::UnregisterFromServer()
{
    TMentaroMessageStream request(this);
    request.Command = kdbUnregister;
    OwnEntity.WriteTo(request);
    request.SendTo(ServerEntity, nullptr);
}

void TkdbDemonClient::LockAcquired()
{
    // Registered before the lock existed: tell the server which instance holds it, so that a
    // later start of the same executable is pointed at this one.
    if (m_registered) {
        RegisterWithServer();
    }
}

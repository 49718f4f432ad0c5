// SPDX-License-Identifier: MIT
#include "KdbCustomDemon.h"

#include "LanguageFile.h"
#include "bus/InstanceLock.h"
#include "bus/MessageBus.h"
#include "core/ApplicationTitle.h"
#include "core/ExePath.h"
#include "core/Local8Bit.h"
#include "core/PathBytes.h"
#include "core/Termination.h"
#include "hostformat/CommandCodes.h"
#include "hostformat/CommandLine.h"
#include "hostformat/EMentaro.h"
#include "hostformat/ParamsText.h"
#include "hostformat/ServerDiscovery.h"
#include "translate/Lexaro2000.h"
#include "widgets/Application.h"

#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <cstdio>

namespace {

// How long a second start waits for the first to make itself known.
constexpr int AnnouncementWaitMs = 3000;
// How long a second start waits for the first to take its parameters: a first that is
// stopped or hung must not hold it for good.
constexpr int HandOverTimeoutMs = 5000;

void postError(const std::string &text)
{
    const QString message = platform::fromLocal8Bit(text);
    QCoreApplication *application = QCoreApplication::instance();
    if (application == nullptr) {
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
        return;
    }
    // Shown from the event loop, so that the window procedure returns at once.
    QMetaObject::invokeMethod(
        application, [message] { platform::Application::showError(message); },
        Qt::QueuedConnection);
}

} // namespace

TkdbCustomDemon::TkdbCustomDemon(QObject *owner)
    : QObject(owner), ServerEntity(this), OwnEntity(this),
      m_translator(std::make_unique<TLexaro2000>(std::string()))
{
    ServerEntity.Handle = FindServerWindow();
    ReadCommandLine();
}

TkdbCustomDemon::~TkdbCustomDemon()
{
    m_pendingReplies.clear();
    delete m_window;
    m_window = nullptr;
    if (m_lock) {
        m_lock.reset();
        OwnEntity.LockHandle = 0;
    }
    m_translator.reset();
    platform::requestTermination();
}

void TkdbCustomDemon::CreateHiddenWindow()
{
    try {
        m_window = new platform::BusWindow(GetWindowClassName(), GetWindowName(), this);
    } catch (const platform::Exception &error) {
        throw EMentaro(error.what());
    }
    if (m_window->handle() == 0) {
        delete m_window;
        m_window = nullptr;
        throw EMentaro("Could not create window handle");
    }
    const std::string exeName = platform::pathBytes(platform::executablePath());
    OwnEntity.Handle = m_window->handle();
    OwnEntity.setTitle(platform::ApplicationTitleOf(exeName));
    OwnEntity.setExeName(exeName);
    m_window->setProcedure(
        [this](const platform::CopyDataMessage &message) { return WndProc(message); });
}

bool TkdbCustomDemon::AutoCreateItlFile() const
{
    return m_translator->AutoCreateItlFile();
}

void TkdbCustomDemon::setAutoCreateItlFile(bool value)
{
    m_translator->setAutoCreateItlFile(value);
}

void TkdbCustomDemon::Loaded()
{
    CheckSingleInstance();
}

void TkdbCustomDemon::ReadCommandLine()
{
    m_params = ParamsFromCommandLine(CommandLineEntries());
}

int TkdbCustomDemon::ParamCount() const
{
    return static_cast<int>(m_params.size()) - 1;
}

std::string TkdbCustomDemon::ParamStr(int index) const
{
    if (index < 0 || index > ParamCount()) {
        throw EMentaro("Illegal \"ParamStr\" parameter: " + std::to_string(index));
    }
    if (index == 0) {
        return platform::pathBytes(platform::executablePath());
    }
    return m_params[static_cast<size_t>(index)];
}

void TkdbCustomDemon::SendMsg(TEntity &target, TMentaroMessageStream &message,
                              TMentaroMessageStream *reply)
{
    Deliver(target.Handle, message, reply, -1);
}

platform::BoundedSend::Status TkdbCustomDemon::Deliver(quint32 target,
                                                       TMentaroMessageStream &message,
                                                       TMentaroMessageStream *reply, int timeoutMs)
{
    message.Owner = this;
    if (reply != nullptr) {
        reply->Owner = this;
    }
    message.StampNow();
    if (m_window == nullptr) {
        return platform::BoundedSend::Failed;
    }
    const QByteArray block = message.ToDataBlock();
    platform::BoundedSend sent;
    // Messages that arrive while the send waits may ask this component to go away; it waits
    // until the outermost request has returned.
    {
        m_awaitedStamps.emplace_back(message.Time, message.Date);
        struct AwaitGuard
        {
            std::vector<std::pair<qint32, qint32>> &stamps;
            ~AwaitGuard() { stamps.pop_back(); }
        } awaiting{m_awaitedStamps};
        if (timeoutMs < 0) {
            // Its result is not used.
            platform::sendCopyData(target, OwnEntity.Handle, message.Command, block);
            sent.status = platform::BoundedSend::Answered;
        } else {
            sent = platform::sendCopyDataWithin(target, OwnEntity.Handle, message.Command, block,
                                                timeoutMs);
        }
    }
    FindPendingReply(message, reply);
    if (m_awaitedStamps.empty() && m_destroyPending) {
        DeleteFromTheLoop();
    }
    return sent.status;
}

void TkdbCustomDemon::FindPendingReply(const TMentaroMessageStream &sent,
                                       TMentaroMessageStream *reply)
{
    for (auto it = m_pendingReplies.begin(); it != m_pendingReplies.end(); ++it) {
        if ((*it)->Time == sent.Time && (*it)->Date == sent.Date) {
            const std::unique_ptr<TMentaroMessageStream> found = std::move(*it);
            m_pendingReplies.erase(it);
            if (reply != nullptr) {
                reply->CopyFromMessage(*found);
            }
            return;
        }
    }
}

void TkdbCustomDemon::KeepReplyIfAwaited(std::unique_ptr<TMentaroMessageStream> &reply)
{
    const std::pair<qint32, qint32> stamp(reply->Time, reply->Date);
    const bool awaited =
        std::find(m_awaitedStamps.begin(), m_awaitedStamps.end(), stamp) != m_awaitedStamps.end();
    const bool kept =
        std::any_of(m_pendingReplies.begin(), m_pendingReplies.end(), [&](const auto &pending) {
            return pending->Time == stamp.first && pending->Date == stamp.second;
        });
    if (awaited && !kept) {
        m_pendingReplies.push_back(std::move(reply));
    }
}

qint32 TkdbCustomDemon::WndProc(const platform::CopyDataMessage &message)
{
    // Errors stop here: none may pass back through the bus's callback.
    try {
        std::unique_ptr<TMentaroMessageStream> received = TMentaroMessageStream::FromDataBlock(
            this, message.wParam, message.dwData, message.data);
        HandleMessage(received);
    } catch (const std::exception &error) {
        postError(error.what());
    } catch (...) {
        postError("Unknown error");
    }
    return 0;
}

void TkdbCustomDemon::HandleMessage(std::unique_ptr<TMentaroMessageStream> &message)
{
    switch (message->Command) {
    case kdbQuit:
        HandleQuit(*message);
        break;
    case kdbReply:
        KeepReplyIfAwaited(message);
        break;
    case kdbParams: {
        const QByteArray text = message->RemainingContent();
        m_params = ParamsFromText(std::string(text.constData(), static_cast<size_t>(text.size())));
        if (OnParamsChange) {
            OnParamsChange(this);
        }
        break;
    }
    default:
        if (OnGotAMessage) {
            OnGotAMessage(this, *message);
        }
        break;
    }
}

void TkdbCustomDemon::HandleQuit(TMentaroMessageStream &message)
{
    ServerDownFlag = message.ReadByte() != 0;
    bool allowQuit = true;
    if (OnQuitMsgReceived) {
        OnQuitMsgReceived(this, ServerDownFlag, allowQuit);
    }
    if (allowQuit) {
        DestroySelf();
    }
}

void TkdbCustomDemon::DestroySelf()
{
    if (m_destroyPending) {
        return;
    }
    m_destroyPending = true;
    // The bus is inside this component's window procedure now, so the deletion always waits
    // for the event loop; under a waiting request SendMsg schedules it when it returns.
    if (m_awaitedStamps.empty()) {
        DeleteFromTheLoop();
    }
}

void TkdbCustomDemon::DeleteFromTheLoop()
{
    // Not deleteLater: a window procedure that the system calls from inside a modal box's loop
    // (the start-up About box) sits at a loop level that deleteLater's event never reaches
    // there, so the notice would end nothing until the box closed. A queued call runs at any.
    QMetaObject::invokeMethod(
        this, [this] { delete this; }, Qt::QueuedConnection);
}

void TkdbCustomDemon::LoadLanguage()
{
    std::unique_ptr<QIODevice> stream;
    if (m_useTorvaneServer) {
        const std::string mapped = MapFileName(platform::pathBytes(platform::executablePath()));
        stream = GetFileStream(platform::withExtension(mapped, std::string(".itl")));
    } else {
        auto file = std::make_unique<QFile>(languagefile::languageFileFor(
            platform::executablePath(), languagefile::messagesLanguages()));
        if (file->open(QIODevice::ReadOnly)) {
            stream = std::move(file);
        }
    }
    if (stream) {
        m_translator->LoadFromStream(*stream);
    }
    if (m_autoTranslate && m_translator && parent() != nullptr) {
        m_translator->TranslateComponent(parent());
    }
}

void TkdbCustomDemon::CheckSingleInstance()
{
    if (m_multiStart) {
        return;
    }
    m_lock = platform::InstanceLock::tryAcquire(OwnEntity.InstanceName());
    if (m_lock) {
        OwnEntity.LockHandle = static_cast<quint32>(m_lock->handle());
        LockAcquired();
        m_lock->announce(OwnEntity.Handle);
        return;
    }
    if (HandOverParams()) {
        RequestTermination();
        return;
    }
    std::fprintf(stderr, "%s: the running instance does not answer\n", OwnEntity.Title().c_str());
    RequestTermination(1);
}

quint32 TkdbCustomDemon::RunningInstanceWindow()
{
    const std::string title = OwnEntity.Title();
    const std::string instance = OwnEntity.InstanceName();
    // A holder that has announced itself has told the server about its lock, so the
    // server's answer is final. Before that, a peer without a lock may be another start
    // (which ends too) while the holder is about to register: ask again once it has.
    const bool announced = platform::InstanceLock::isAnnounced(instance);
    std::unique_ptr<TEntity> peer = FindPeerByTitle(title);
    if (peer && peer->LockHandle == 0 && !announced &&
        platform::InstanceLock::waitForAnnouncement(instance, AnnouncementWaitMs)) {
        peer = FindPeerByTitle(title);
    }
    if (peer && peer->Handle != OwnEntity.Handle) {
        return peer->Handle;
    }
    // No server, or one that the holder never told about itself (the program does not use
    // it): the holder names its window in the lock file.
    if (!announced) {
        platform::InstanceLock::waitForAnnouncement(instance, AnnouncementWaitMs);
    }
    return platform::InstanceLock::announcedWindow(instance, GetWindowClassName());
}

bool TkdbCustomDemon::HandOverParams()
{
    const quint32 target = RunningInstanceWindow();
    if (target == 0 || target == OwnEntity.Handle) {
        return true; // nobody to hand them to: this start simply ends
    }
    TMentaroMessageStream message(this);
    message.Command = kdbParams;
    const std::string text = ParamsToText(m_params);
    message.Write(text.data(), static_cast<qint64>(text.size()));
    return Deliver(target, message, nullptr, HandOverTimeoutMs) != platform::BoundedSend::TimedOut;
}

void TkdbCustomDemon::RequestTermination(int exitCode)
{
    m_terminationRequested = true;
    platform::requestTermination(exitCode);
}

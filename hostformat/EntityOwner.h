// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>
#include <memory>

class TEntity;
class TMentaroMessageStream;

// What a peer record and a message need of the component that holds them: a way to send and
// a way to look a peer up. The host-link component implements it; the server's records have
// no owner, so an empty name there stays empty instead of asking anyone.
class TEntityOwner
{
public:
    virtual void SendMsg(TEntity &target, TMentaroMessageStream &message,
                         TMentaroMessageStream *reply) = 0;
    virtual std::unique_ptr<TEntity> FindPeerByHandle(quint32 handle) = 0;

protected:
    TEntityOwner() = default;
    TEntityOwner(const TEntityOwner &) = default;
    TEntityOwner &operator=(const TEntityOwner &) = default;
    ~TEntityOwner() = default;
};

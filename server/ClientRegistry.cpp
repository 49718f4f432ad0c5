// SPDX-License-Identifier: MIT
#include "ClientRegistry.h"

#include "hostformat/CommandLine.h"

#include <algorithm>

ClientRegistry::ClientRegistry(LivenessTest isAlive) : m_isAlive(std::move(isAlive)) {}

void ClientRegistry::add(const TEntity &client)
{
    // The stored record is a copy made through Assign. A record with the same handle is replaced
    // in place and keeps its place in the order; otherwise the copy is appended.
    TEntity record;
    record.Assign(&client);
    for (TEntity &existing : m_clients) {
        if (existing.Handle == client.Handle) {
            existing = record;
            return;
        }
    }
    m_clients.push_back(record);
}

bool ClientRegistry::remove(quint32 handle)
{
    const auto before = m_clients.size();
    std::erase_if(m_clients, [handle](const TEntity &client) { return client.Handle == handle; });
    // True when at least one record had the handle.
    return m_clients.size() != before;
}

void ClientRegistry::dropDead()
{
    // Calls the liveness test once per record. Each look-up calls this first, so it never returns
    // a window that is gone.
    std::erase_if(m_clients, [this](const TEntity &client) { return !m_isAlive(client.Handle); });
}

std::optional<TEntity> ClientRegistry::findByHandle(quint32 handle)
{
    dropDead();
    for (const TEntity &client : m_clients) {
        if (client.Handle == handle) {
            return client;
        }
    }
    return std::nullopt;
}

std::optional<TEntity> ClientRegistry::findByTitle(const std::string &title)
{
    dropDead();
    const std::string wanted = LowerCase(title);
    std::optional<TEntity> found;
    for (const TEntity &client : m_clients) {
        // Both titles are lowercased before they are compared.
        if (LowerCase(client.storedTitle()) != wanted) {
            continue;
        }
        // A lock holder returns at once. Otherwise only the first match is kept, and later matches
        // never replace it.
        if (client.LockHandle != 0) {
            return client;
        }
        if (!found) {
            found = client;
        }
    }
    return found;
}

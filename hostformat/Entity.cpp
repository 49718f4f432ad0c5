// SPDX-License-Identifier: MIT
#include "Entity.h"

#include "EntityOwner.h"
#include "MentaroMessageStream.h"
#include "bus/MessageBus.h"
#include "core/ExePath.h"

#include <algorithm>

TEntity::TEntity(TEntityOwner *owner) : Owner(owner) {}

std::string TEntity::ExeName()
{
    // A name that is really empty sends a look-up to the owner on every read.
    if (m_exeName.empty()) {
        Refresh();
    }
    return m_exeName;
}

std::string TEntity::Title()
{
    if (m_title.empty()) {
        Refresh();
    }
    return m_title;
}

void TEntity::Refresh()
{
    if (Owner == nullptr) {
        return;
    }
    // When the owner finds no peer, Assign gets null and the record stays as it was.
    const std::unique_ptr<TEntity> found = Owner->FindPeerByHandle(Handle);
    Assign(found.get());
}

void TEntity::Assign(const TEntity *other)
{
    // Skipping self-assignment also skips copying the names onto themselves.
    if (other == nullptr || other == this) {
        return;
    }
    Handle = other->Handle;
    LockHandle = other->LockHandle;
    m_exeName = other->m_exeName;
    m_title = other->m_title;
}

void TEntity::WriteTo(TMentaroMessageStream &msg)
{
    msg.WriteUInt32(Handle);
    msg.WriteUInt32(LockHandle);
    // The names are read through ExeName and Title, so writing may first refresh the record;
    // ReadFrom takes the fields in the same order.
    msg.WriteString(ExeName());
    msg.WriteString(Title());
}

void TEntity::ReadFrom(TMentaroMessageStream &msg)
{
    Handle = msg.ReadUInt32();
    LockHandle = msg.ReadUInt32();
    m_exeName = msg.ReadString();
    m_title = msg.ReadString();
}

bool TEntity::IsAlive() const
{
    // Handle 0 is never asked about, since it is taken to mean no window.
    return Handle != 0 && platform::isWindow(Handle);
}

std::string TEntity::InstanceName()
{
    return InstanceNameOf(ExeName());
}

std::string InstanceNameOf(const std::string &exeName)
{
    std::string name = "MN_" + platform::fileNamePart(exeName);
    // Any backslash left in the file-name part becomes an underscore.
    std::replace(name.begin(), name.end(), '\\', '_');
    return name;
}

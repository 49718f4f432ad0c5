// SPDX-License-Identifier: MIT
#include "core/Collection.h"

#include "core/Exception.h"

#include <QChildEvent>
#include <algorithm>
#include <string>

namespace platform {

Collection::Collection(QObject *parent) : QObject(parent) {}

Collection::~Collection()
{
    // The items go with the Qt children; they must not report back to a half-destroyed list.
    for (QObject *item : m_items) {
        // The children are deleted by QObject's destructor after this body has run. Their
        // destroyed signals would otherwise call forget on a partly destroyed list.
        disconnect(item, nullptr, this, nullptr);
    }
}

QObject *Collection::Items(int index) const
{
    if (index < 0 || index >= Count()) {
        throw Exception("List index out of bounds (" + std::to_string(index) + ")");
    }
    return m_items[static_cast<std::size_t>(index)];
}

QObject *Collection::Add(QObject *item)
{
    // Null and already-listed items are returned unchanged, so adding twice keeps one entry.
    if (item == nullptr || std::find(m_items.begin(), m_items.end(), item) != m_items.end()) {
        return item;
    }
    // Taking an item from another parent sends that parent ChildRemoved, so a previous Collection
    // forgets it.
    item->setParent(this);
    m_items.push_back(item);
    connect(item, &QObject::destroyed, this, &Collection::forget);
    return item;
}

void Collection::Delete(int index)
{
    // Items throws on a bad index. The deleted item then leaves m_items through forget.
    delete Items(index);
}

void Collection::Clear()
{
    while (!m_items.empty()) {
        // Each deletion removes the item from m_items through forget, which shrinks the vector and
        // ends the loop.
        delete m_items.back();
    }
}

void Collection::childEvent(QChildEvent *event)
{
    // Reparenting an item elsewhere sends ChildRemoved here, so the item leaves the list while
    // staying alive.
    if (event->removed()) {
        forget(event->child());
    }
    QObject::childEvent(event);
}

void Collection::forget(QObject *item)
{
    // An item that is not in the list leaves it unchanged.
    m_items.erase(std::remove(m_items.begin(), m_items.end(), item), m_items.end());
}

} // namespace platform

// SPDX-License-Identifier: MIT
#include "ComponentWalk_p.h"

#include "Lexaro2000.h"

#include "core/Collection.h"
#include "core/Local8Bit.h"
#include "core/PropertySet.h"

#include <QStringList>

namespace {

// Property sets are reached through the properties that hold them, never as owned
// components, even when they are Qt children of the component that holds them.
bool isPropertySet(const QObject *object)
{
    return platform::propertySetKind(object) != platform::PropertySetKind::None;
}

// Returns the object a QVariant holds when its type is a pointer to a QObject or a subclass, else
// null; the variant's data is the pointer itself, so it is read through a pointer to a pointer.
QObject *heldObject(const QVariant &value)
{
    if (!value.metaType().flags().testFlag(QMetaType::PointerToQObject)) {
        return nullptr;
    }
    return *static_cast<QObject *const *>(value.constData());
}

} // namespace

// The prefix is converted from the engine's bytes once, so each text is tested with
// QString::startsWith and only marked texts are converted.
TComponentWalk::TComponentWalk(TLexaro2000 &engine)
    : m_engine(engine), m_prefix(platform::fromLocal8Bit(engine.Prefix()))
{}

void TComponentWalk::Component(QObject *component)
{
    if (component == nullptr) {
        return;
    }
    // Object runs first, so the component's own texts change before any child's.
    Object(component);
    // A copy: a setter that runs during the walk may add or remove children.
    const QObjectList children = component->children();
    for (QObject *child : children) {
        // Property sets are skipped here and are reached only through referenceProperty, and there
        // only when their kind is Translated.
        if (!isPropertySet(child)) {
            Component(child);
        }
    }
}

void TComponentWalk::Object(QObject *instance)
{
    // The visited set stops an object that is both a child and a referenced object, or an item
    // that refers back, from being handled twice.
    if (instance == nullptr || m_visited.contains(instance)) {
        return;
    }
    // Marked before the handler runs, so an object the handler declines is not offered to it again
    // in this walk.
    m_visited.insert(instance);
    bool doTranslate = true;
    // A handler that clears doTranslate leaves this object's properties alone, but Component still
    // walks its children.
    if (m_engine.OnTranslateObject()) {
        m_engine.OnTranslateObject()(m_engine, instance, doTranslate);
    }
    if (!doTranslate) {
        return;
    }
    const QMetaObject *meta = instance->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        property(instance, meta->property(i));
    }
}

void TComponentWalk::property(QObject *instance, const QMetaProperty &property)
{
    if (!property.isReadable()) {
        return;
    }
    const QMetaType type = property.metaType();
    if (type.id() == QMetaType::QString) {
        stringProperty(instance, property);
    } else if (type.id() == QMetaType::QStringList) {
        stringListProperty(instance, property);
    } else if (type.flags().testFlag(QMetaType::PointerToQObject)) {
        referenceProperty(instance, property);
    }
}

void TComponentWalk::stringProperty(QObject *instance, const QMetaProperty &property)
{
    // Texts are written back only when they carried the prefix, so unmarked properties never reach
    // their setters.
    if (!property.isWritable() || qstrcmp(property.name(), "objectName") == 0) {
        return;
    }
    QString text = property.read(instance).toString();
    if (translateText(text)) {
        property.write(instance, text);
    }
}

void TComponentWalk::stringListProperty(QObject *instance, const QMetaProperty &property)
{
    if (!property.isWritable()) {
        return;
    }
    QStringList lines = property.read(instance).toStringList();
    bool changed = false;
    // The call comes before the ||, so every line is translated even after one has already
    // changed.
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        changed = translateText(lines[i]) || changed;
    }
    // The whole list is written once, and only when a line changed.
    if (changed) {
        property.write(instance, lines);
    }
}

void TComponentWalk::referenceProperty(QObject *instance, const QMetaProperty &property)
{
    QObject *held = heldObject(property.read(instance));
    if (held == nullptr) {
        return;
    }
    // Collection items go through Object, not Component, so their Qt children are not walked from
    // here.
    if (auto *collection = qobject_cast<platform::Collection *>(held)) {
        for (int i = 0; i < collection->Count(); ++i) {
            Object(collection->Items(i));
        }
    } else if (platform::propertySetKind(held) == platform::PropertySetKind::Translated) {
        Object(held);
    }
}

// A marked text becomes the translation of what follows the prefix, found or not.
bool TComponentWalk::translateText(QString &text)
{
    if (!text.startsWith(m_prefix)) {
        return false;
    }
    // The prefix is cut by its byte length in the 8-bit text: with prefix "@@", "@@Open" gives the
    // key "Open".
    const std::string bytes = platform::toLocal8Bit(text);
    std::string value;
    m_engine.Translate(bytes.substr(m_engine.Prefix().size()), {}, value);
    text = platform::fromLocal8Bit(value);
    return true;
}

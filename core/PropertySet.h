// SPDX-License-Identifier: MIT
#pragma once

#include <QMetaObject>
#include <QObject>

namespace platform {

// A class marks itself as a property set with Q_CLASSINFO("PropertySet", <kind>): its objects
// are reached through the properties that hold them, never as owned components, even when
// they are Qt children of the component that holds them. The kinds:
//   "Collection"   a platform::Collection, reached item by item;
//   "Translated"   a set whose own texts are translated when a property holds it;
//   "Kept"         a set that is left alone.
inline constexpr const char *PropertySetInfo = "PropertySet";

enum class PropertySetKind { None, Collection, Translated, Kept };

inline PropertySetKind propertySetKind(const QObject *object)
{
    if (object == nullptr) {
        return PropertySetKind::None;
    }
    const QMetaObject *meta = object->metaObject();
    const int index = meta->indexOfClassInfo(PropertySetInfo);
    if (index < 0) {
        return PropertySetKind::None;
    }
    const QLatin1StringView kind(meta->classInfo(index).value());
    if (kind == QLatin1StringView("Collection")) {
        return PropertySetKind::Collection;
    }
    if (kind == QLatin1StringView("Translated")) {
        return PropertySetKind::Translated;
    }
    return PropertySetKind::Kept;
}

} // namespace platform

// SPDX-License-Identifier: MIT
#pragma once

namespace platform {

// The setter of a published property: compare, store, then do what follows a change
// (notify, redraw). Some of the system's setters store and follow on every assignment, also
// of the value already held; they say so with StoreWhen::Always.
enum class StoreWhen { Changed, Always };

template <typename Value, typename Then>
void storeProperty(Value &member, const Value &value, Then &&then,
                   StoreWhen when = StoreWhen::Changed)
{
    if (when == StoreWhen::Changed && member == value) {
        return;
    }
    member = value;
    then();
}

} // namespace platform

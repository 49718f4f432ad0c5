// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <exception>
#include <functional>
#include <utility>

namespace platform {

// Where an error caught at a boundary goes. Without a sink it is written to standard error;
// the widgets part installs one that shows it in a message box once the event loop runs.
void reportError(const QString &message);
void reportException(const std::exception &error);
void setErrorSink(std::function<void(const QString &)> sink);

// Runs a handler at a boundary where Qt called us (a slot, a timer, a socket notifier), so
// that no exception unwinds through Qt's own code.
template <typename Function> void runGuarded(Function &&function) noexcept
{
    try {
        std::forward<Function>(function)();
    } catch (const std::exception &error) {
        reportException(error);
    } catch (...) {
        reportError(QStringLiteral("Unknown error"));
    }
}

// Wraps a member handler for connect(): the handler's exceptions are reported, not propagated.
template <typename Object, typename... Args>
auto guarded(Object *object, void (Object::*handler)(Args...))
{
    return [object, handler](Args... args) { runGuarded([&] { (object->*handler)(args...); }); };
}

} // namespace platform

// SPDX-License-Identifier: MIT
#include "core/Termination.h"

#include <QCoreApplication>
#include <utility>

namespace platform {

namespace {

// Shared by all requests: requested never goes back to false, and exitCode holds the last code
// passed to requestTermination(int).
struct TerminationState
{
    bool requested = false;
    int exitCode = 0;
    std::function<void()> closeModalLoops;
};

TerminationState &state()
{
    static TerminationState instance;
    return instance;
}

} // namespace

void requestTermination(int exitCode)
{
    state().exitCode = exitCode;
    requestTermination();
}

void requestTermination()
{
    // The flag is set first so an entry before its main loop still sees the request; any modal
    // boxes are closed before the main loop is asked to quit.
    state().requested = true;
    if (state().closeModalLoops) {
        state().closeModalLoops();
    }
    QCoreApplication::quit();
}

bool terminationRequested()
{
    return state().requested;
}

int terminationExitCode()
{
    return state().exitCode;
}

void setModalLoopCloser(std::function<void()> closer)
{
    state().closeModalLoops = std::move(closer);
}

} // namespace platform

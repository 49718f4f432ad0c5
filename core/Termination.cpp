// SPDX-License-Identifier: MIT
#include "core/Termination.h"

#include <QCoreApplication>
#include <utility>

namespace platform {

namespace {

struct TerminationState
{
    bool requested = false;
    std::function<void()> closeModalLoops;
};

TerminationState &state()
{
    static TerminationState instance;
    return instance;
}

} // namespace

void requestTermination()
{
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

void setModalLoopCloser(std::function<void()> closer)
{
    state().closeModalLoops = std::move(closer);
}

} // namespace platform

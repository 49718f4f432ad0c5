// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

namespace platform {

// Asks the program to end through its normal exit path, wherever it stands: the main loop
// ends, and so does every modal box that is up (the start-up About box, a message box). An
// entry that has not reached its main loop yet checks terminationRequested() and returns,
// since the toolkit ignores a quit before that loop runs.
void requestTermination();
// As requestTermination, and the entry ends with `exitCode` (a later request keeps it).
void requestTermination(int exitCode);
bool terminationRequested();
// What the entry returns when it ends on a request made before its main loop ran; 0 unless
// a request named another code.
int terminationExitCode();

// What ends the modal boxes; the widgets part of the application installs it.
void setModalLoopCloser(std::function<void()> closer);

} // namespace platform

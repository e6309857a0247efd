#pragma once

// A private X server for test programs that need real X11 (mosaiq_add_tests
// with X11): Xvfb on a display it picks itself, no TCP, run before Qt
// starts, so the xcb platform connects to it. Without Xvfb the program keeps
// the offscreen platform and its X tests skip.

namespace mosaiq::test {

// Starts the server and points DISPLAY and QT_QPA_PLATFORM at it; false when
// it cannot be started.
bool startPrivateXServer();
void stopPrivateXServer();

} // namespace mosaiq::test

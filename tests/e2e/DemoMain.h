#pragma once

// The main of the end-to-end tests that run a demo program: the demo's path is the first
// argument after gtest's own (`window_e2e_test PATH-TO-window_demo`).

namespace e2e {

// The demo's path; nullptr when the test was started without one.
const char* DemoPath();

} // namespace e2e

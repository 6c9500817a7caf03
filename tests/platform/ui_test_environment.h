#pragma once
// The environment UI model tests run in: a virtual run loop and a log that keeps its lines.

#include <gtest/gtest.h>

#include "platform/environment.h"
#include "platform/headless/recording_log.h"
#include "platform/headless/virtual_run_loop.h"

namespace platform::ui {

class UiTest : public ::testing::Test {
  protected:
    UiTest() {
        environment.runLoop = &runLoop;
        environment.log = &log;
        setEnvironment(&environment);
    }
    ~UiTest() override {
        // Screens waiting for their release at the next turn go while the environment lives.
        runLoop.runUntilIdle();
        setEnvironment(nullptr);
    }

    headless::VirtualRunLoop runLoop;
    headless::RecordingLog log;
    Environment environment;
};

}  // namespace platform::ui

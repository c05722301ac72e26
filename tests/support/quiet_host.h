// tests/support/quiet_host.h: an application host with no event loop and no console, for tests
// and benchmarks that drive the model straight through and never run delayed calls.
#pragma once
#include "session/app_model.h"

#include <chrono>
#include <functional>
#include <string>

namespace platewise::testing {

class QuietHost : public session::AppHost
{
public:
    void process_pending_events() override {}
    void schedule(std::chrono::milliseconds, std::function<void()>) override {}
    void focus_main_window() override {}
    void state_changed() override {}
    void write_console_line(const std::string&) override {}
};

} // namespace platewise::testing

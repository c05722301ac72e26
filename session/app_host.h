// session/app_host.h: what the application model needs from the program around it (the window's
// event loop, its focus and status line, standard output), so the window and platewise-cli can
// drive one model, each through its own host.
#pragma once
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace platewise::session {

class AppHost
{
public:
    virtual ~AppHost() = default;
    // Shows the current state and lets the toolkit process its pending events once.
    virtual void process_pending_events() = 0;
    // Runs `call` from the event loop `delay` from now.
    virtual void schedule(std::chrono::milliseconds delay, std::function<void()> call) = 0;
    // Keyboard focus back to the main window.
    virtual void focus_main_window() = 0;
    // A visible value changed in the middle of an operation (the status line).
    virtual void state_changed() = 0;
    // A line the application writes to standard output.
    virtual void write_console_line(const std::string& line) = 0;
    // Shows the folder in the desktop's file manager ("Show in Folder" of the success box).
    // Only asked when the prompts offered that button; hosts whose prompts cannot (a batch
    // run) are never asked, hence the empty default.
    virtual void show_folder(const std::filesystem::path& folder) { (void)folder; }
};

inline constexpr std::chrono::milliseconds delayed_call_delay{100};

} // namespace platewise::session

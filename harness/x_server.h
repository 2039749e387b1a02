// A private virtual X server (Xvfb) on a display number that it picks itself.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <string>

namespace plovantric {

class XServer {
public:
    // Starts Xvfb with one 24-bit screen, waits until it accepts clients and
    // connects to it. Xvfb's own messages go to logPath. Throws on failure.
    explicit XServer(const std::string& logPath);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // The DISPLAY value that reaches this server, such as ":3".
    const std::string& displayName() const { return displayName_; }
    // The harness's own connection to the server. Starting a server makes
    // the process ignore Xlib errors (the handler is process-wide), so calls
    // about a window that has gone report failure through their results.
    Display* display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string displayName_;
    Display* display_ = nullptr;
};

} // namespace plovantric

// Log channels, assertion reports and the console hub.
#pragma once

#include <functional>
#include <string>

namespace vek {

class TStream;

extern const char* const k_channel_command;
extern const char* const k_channel_out;
extern const char* const k_channel_error;

// The open channel's stream; with no log directory, the shared null stream.
TStream& log_channel(const std::string& name);
TStream& log_error();

// Reports an internal consistency failure on the "error" channel and goes on.
void report_assertion(const char* file, int line, const char* message);

// Closes all channels, sets the directory (used as given, not normalised as
// a path) and creates it; unless keep_old_files, removes the "*.log" files in
// it. A folder that cannot be made or written leaves the logs off (every
// channel the null stream) and answers false.
bool set_log_dir(const std::string& directory, bool keep_old_files);
void close_logs();

using ConsoleListener = std::function<void(const std::string& channel, const std::string& line)>;

// Lines of text tagged with a channel, for the in-game consoles.
class ConsoleHub {
public:
    // The listener's id, counted from 0; -1 once the hub is gone at exit.
    static int add_listener(ConsoleListener listener);
    static void remove_listener(int id);
    // Calls every listener in ascending id order.
    static void broadcast(const std::string& channel, const std::string& line);
};

// The local time as strftime's "%X"; 0 means now.
std::string time_text(long long seconds);
long long current_time();

} // namespace vek

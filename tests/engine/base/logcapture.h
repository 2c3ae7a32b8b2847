// Captures what is written on a log channel: logs go to a temporary folder
// for the fixture's life, and the channel's completed lines are collected
// from the console hub.
#pragma once

#include "tempdir.h"

#include "base/log.h"

#include <string>
#include <vector>

namespace vek {
namespace testing {

class LogCapture {
public:
    explicit LogCapture(const std::string& channel = "error") : m_channel(channel)
    {
        set_log_dir(m_folder.path(), false);
        m_listener = ConsoleHub::add_listener([this](const std::string& channel, const std::string& line) {
            if (channel == m_channel)
                m_lines.push_back(line);
        });
    }
    ~LogCapture()
    {
        ConsoleHub::remove_listener(m_listener);
        close_logs();
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The completed lines after "Log started" and its blank line.
    const std::vector<std::string>& lines() const { return m_lines; }
    const std::string& folder() const { return m_folder.path(); }

private:
    TempDir m_folder;
    std::string m_channel;
    std::vector<std::string> m_lines;
    int m_listener = -1;
};

} // namespace testing
} // namespace vek

/*
 * Keeps named log channels, each writing to "<directory><name>.log", and passes their lines on to
 * console listeners. Until set_log_dir succeeds, every channel writes to one shared null stream. A
 * channel's file opens on first use and stays open until close_logs or set_log_dir clears the
 * channels. Each file's text goes through a ParseBuffer, which hands each complete "\r\n" line to
 * ConsoleHub::broadcast once forwarding is on. ConsoleHub calls do nothing once the static hub is
 * destroyed.
 */
#include "base/log.h"

#include "base/filebuffer.h"
#include "base/files.h"
#include "base/filepath.h"
#include "base/parsebuffer.h"
#include "base/sharedobject.h"
#include "base/textio.h"

#include <ctime>
#include <map>
#include <vector>

namespace vek {

const char* const k_channel_command = "command";
const char* const k_channel_out = "out";
const char* const k_channel_error = "error";

namespace {

class LogFile {
public:
    // Mode 10 (append, write) adds to an existing log, and 9 (create, write) makes a new one. The
    // members must stay in this order: each one is built on the one declared before it.
    explicit LogFile(const std::string& path, const std::string& channel)
        : m_file(api::file_exists(path) ? 10 : 9, FilePath::verbatim(path)),
          m_parse(&m_file, channel),
          m_stream(&m_parse)
    {
        // A log is read while the program runs, and after it stopped short.
        m_file.set_write_through(true);
        m_stream << "Log started " << time_text(0).c_str() << t_io::endl << t_io::endl;
        // Forwarding starts only after the header, so listeners never see the "Log started" lines.
        m_parse.set_forward(true);
    }

    ~LogFile()
    {
        // Forwarding stops before the closing lines so they are not broadcast. The members are
        // still alive while the destructor's body runs.
        m_parse.set_forward(false);
        m_stream << t_io::endl << "Log stopped " << time_text(0).c_str() << t_io::endl;
    }

    TStream& stream() { return m_stream; }

private:
    FileBuffer m_file;
    debug::ParseBuffer m_parse;
    TStream m_stream;
};

struct LogState {
    NullBuffer null_buffer{9};
    TStream null_stream{&null_buffer};
    std::map<std::string, SharedPtr<LogFile>> channels;
    std::string directory;
};

LogState& log_state()
{
    static LogState state;
    return state;
}

struct Hub {
    std::map<int, ConsoleListener> listeners;
    int next_id = 0;
    ~Hub();
};

bool s_hub_destroyed = false;

Hub::~Hub()
{
    s_hub_destroyed = true;
}

Hub& hub()
{
    static Hub instance;
    return instance;
}

} // namespace

TStream& log_channel(const std::string& name)
{
    LogState& state = log_state();
    auto found = state.channels.find(name);
    if (found != state.channels.end())
        return found->second->stream();
    // No directory means logging is off. The null stream is returned and no file is opened or
    // remembered.
    if (state.directory.empty())
        return state.null_stream;
    // The directory text is joined directly to the name, so set_log_dir expects it to end in "/".
    SharedPtr<LogFile> file(new LogFile(state.directory + name + ".log", name));
    state.channels[name] = file;
    return file->stream();
}

TStream& log_error()
{
    return log_channel(k_channel_error);
}

void report_assertion(const char* file, int line, const char* message)
{
    try {
        TStream& log = log_error();
        log << message << t_io::endl << t_io::tab << "File " << file << ", line " << line << "."
            << t_io::endl;
    } catch (...) {
        // A report never stops the program, even when its log cannot be opened.
    }
}

void close_logs()
{
    LogState& state = log_state();
    state.channels.clear();
    state.directory.clear();
}

bool set_log_dir(const std::string& directory, bool keep_old_files)
{
    LogState& state = log_state();
    // Clearing first closes the open files, each writing its stop line, before the directory
    // changes. On any failure below, the directory stays empty and logging goes to the null
    // stream.
    state.channels.clear();
    state.directory.clear();
    // The user's folder, as the user spelt it.
    if (!api::make_dirs(FilePath::verbatim(directory)) || !api::file_access(directory, 2))
        return false;
    state.directory = directory;
    if (keep_old_files)
        return true;
    std::vector<std::string> names;
    // The match is case-sensitive, so only names that end exactly in ".log" are removed.
    api::list_dir(FilePath::verbatim(directory + "*.log"), names, api::LIST_FILES);
    for (const std::string& name : names)
        api::remove_file(directory + name);
    return true;
}

int ConsoleHub::add_listener(ConsoleListener listener)
{
    // Once the hub's destructor has run, add_listener returns -1 and the other calls return at
    // once, so a call made during static destruction never touches the destroyed map.
    if (s_hub_destroyed)
        return -1;
    Hub& h = hub();
    const int id = h.next_id++;
    h.listeners[id] = std::move(listener);
    return id;
}

void ConsoleHub::remove_listener(int id)
{
    if (s_hub_destroyed)
        return;
    hub().listeners.erase(id);
}

void ConsoleHub::broadcast(const std::string& channel, const std::string& line)
{
    if (s_hub_destroyed)
        return;
    Hub& h = hub();
    // A listener may add or remove listeners: walk by id, not by iterator.
    for (auto it = h.listeners.begin(); it != h.listeners.end();) {
        const int id = it->first;
        // The copy keeps the listener alive even if it removes itself. Ids only grow, so
        // upper_bound reaches listeners added during the walk. For example, if listener 1 removes
        // 2 and adds 3, the walk goes on to 3.
        ConsoleListener listener = it->second;
        listener(channel, line);
        it = h.listeners.upper_bound(id);
    }
}

std::string time_text(long long seconds)
{
    // Zero means now. If strftime's "%X" text does not fit in 32 bytes, length is 0 and the result
    // is empty.
    const std::time_t when = seconds ? static_cast<std::time_t>(seconds) : std::time(nullptr);
    std::tm local{};
    localtime_r(&when, &local);
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "%X", &local);
    return std::string(text, length);
}

long long current_time()
{
    return static_cast<long long>(std::time(nullptr));
}

namespace debug {

ParseBuffer::ParseBuffer(Buffer* inner, const std::string& channel)
    : Buffer(inner->mode()), m_inner(inner), m_channel(channel)
{
}

int ParseBuffer::write(const void* data, int length)
{
    if (m_forward && length > 0) {
        m_pending.append(static_cast<const char*>(data), static_cast<std::size_t>(length));
        std::string::size_type end;
        // Each complete line is broadcast without its "\r\n", and the rest waits. For example,
        // "ab\r\ncd" broadcasts "ab" and keeps "cd". Every byte still reaches the inner buffer.
        while ((end = m_pending.find("\r\n")) != std::string::npos) {
            const std::string line = m_pending.substr(0, end);
            m_pending.erase(0, end + 2);
            ConsoleHub::broadcast(m_channel, line);
        }
    }
    return m_inner->write(data, length);
}

int ParseBuffer::read(void* data, int length)
{
    return m_inner->read(data, length);
}

int ParseBuffer::seek(int offset, const int& origin)
{
    const int before = m_inner->seek(0, 2);
    const int after = m_inner->seek(offset, origin);
    if (m_forward) {
        // The pending line shrinks or grows by how far the seek moved. Going back 2 after "abc"
        // leaves "a", going forward pads with spaces, and the line never drops below empty.
        const long long length = static_cast<long long>(m_pending.size()) + (after - before);
        m_pending.resize(length > 0 ? static_cast<std::size_t>(length) : 0, ' ');
    }
    return after;
}

bool ParseBuffer::eof() const
{
    return m_inner->eof();
}

std::string ParseBuffer::name() const
{
    return m_inner->name();
}

int ParseBuffer::size() const
{
    return m_inner->size();
}

int ParseBuffer::remaining() const
{
    return m_inner->remaining();
}

} // namespace debug

} // namespace vek

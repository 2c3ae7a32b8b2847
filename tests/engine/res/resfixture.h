// What the resource tests share: a resource made from a small text file
// whose "uses NAME" lines name the resources it depends on, its loader, and a
// fixture that starts the service in a fresh working folder.
#pragma once

#include "res/res.h"
#include "res/reshandle.h"

#include "mainframe/config.h"
#include "mainframe/mainframe.h"

#include "base/buffer.h"

#include "../base/logcapture.h"
#include "../base/tempdir.h"
#include "../mainframe/configguard.h"

#include <gtest/gtest.h>

#include <utime.h>

#include <functional>
#include <stdexcept>
#include <sstream>
#include <string>
#include <vector>

namespace vek {
namespace testing {

// The text of a file; each "uses NAME" line is a handle to another one.
class TextResource : public Resource {
public:
    explicit TextResource(const std::string& text) : text(text)
    {
        std::istringstream lines(text);
        std::string word;
        while (lines >> word) {
            if (word == "uses" && lines >> word)
                uses.emplace_back(ResID(word, 0));
            broken = broken || word == "broken";
        }
    }

    // A file with the word "broken" fails after its first dependencies.
    void load_dependencies() override
    {
        for (ResHandleBase& handle : uses)
            handle.load();
        if (broken)
            throw std::runtime_error("dependency trouble");
        for (ResHandleBase& handle : uses)
            handle.load();
    }
    void collect_dependencies(const Collector& f) override
    {
        for (ResHandleBase& handle : uses)
            f(handle);
    }

    std::string text;
    std::vector<ResHandle<TextResource>> uses;
    bool broken = false;
};

inline std::string read_buffer(Buffer& buffer)
{
    std::string text(static_cast<std::size_t>(buffer.size()), '\0');
    const int read = buffer.read(text.data(), static_cast<int>(text.size()));
    text.resize(read > 0 ? static_cast<std::size_t>(read) : 0);
    return text;
}

// Makes a TextResource of every file; can be told to find nothing, to fail,
// to let records go when unused, and to write records back.
class TextLoader : public SimpleResLoader {
public:
    SharedPtr<Resource> create(const ResDesc& desc, const SharedPtr<ResImage>& image) override
    {
        asked.push_back(desc.m_id.m_name.str());
        if (fail)
            throw std::runtime_error("loader trouble");
        if (find_nothing)
            return nullptr;
        return SharedPtr<Resource>(new TextResource(read_buffer(*image->m_buffer)));
    }
    bool keep_when_unused() override { return keep; }
    bool store(ResRecord* record, const ResDesc& desc) override
    {
        stored.push_back(desc.m_id.m_name.str());
        return can_store && record;
    }

    bool fail = false;
    bool find_nothing = false;
    bool keep = true;
    bool can_store = false;
    std::vector<std::string> asked;
    std::vector<std::string> stored;
};

inline const Type& text_type()
{
    return type_of<TextResource>();
}

// A string as the text syntax quotes it.
inline std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// The type as descriptions print it.
inline const std::string k_text_type = "\"vek::testing::TextResource\"";

inline ResDesc text_desc(const std::string& name, int number = 0)
{
    return ResDesc(text_type(), ResID(name, number));
}

inline TextResource* text_of(const SharedPtr<ResRecord>& record)
{
    return record ? dynamic_cast<TextResource*>(record->m_resource.get()) : nullptr;
}

// Sets a file's modification time without waiting for the clock.
inline void set_file_time(const std::string& path, long seconds)
{
    utimbuf times{};
    times.actime = seconds;
    times.modtime = seconds;
    ASSERT_EQ(::utime(path.c_str(), &times), 0) << path;
}

// A Mainframe, the service started with init_res_service in a fresh working
// folder laid out by the test, the "res" log captured and a TextLoader
// registered for TextResource.
class ResFixture : public ::testing::Test {
protected:
    ResFixture() { EXPECT_EQ(::chdir(folder.path().c_str()), 0); }
    ~ResFixture() override
    {
        loader = nullptr;
        stop();
    }

    // Lays out the files, then starts the service.
    void start(const std::vector<std::pair<std::string, std::string>>& files = {}, int flags = 0)
    {
        for (const auto& [name, text] : files)
            folder.put(name, text);
        Mainframe::create();
        init_res_service(flags);
        res = Res::instance();
        ASSERT_NE(res, nullptr);
        loader = SharedPtr<TextLoader>(new TextLoader);
        res->add_loader(loader, text_type());
    }

    void stop()
    {
        if (Mainframe::instance()) {
            shutdown_res_service();
            Mainframe::destroy();
        }
        res = nullptr;
    }

    SharedPtr<ResRecord> load(const std::string& name, int flags = 0)
    {
        ResDesc desc = text_desc(name);
        return res->load(desc, flags);
    }

    // The lines logged since the last call.
    std::vector<std::string> take_log()
    {
        std::vector<std::string> lines(log.lines().begin() + static_cast<long>(m_seen), log.lines().end());
        m_seen = log.lines().size();
        return lines;
    }

    WorkingDirGuard working_dir;
    ConfigGuard config;
    TempDir folder;
    LogCapture log{"res"};
    Res* res = nullptr;
    SharedPtr<TextLoader> loader;

private:
    std::size_t m_seen = 0;
};

using Lines = std::vector<std::string>;

} // namespace testing
} // namespace vek

#include "base/bstream.h"
#include "base/filebuffer.h"
#include "base/filepath.h"
#include "base/membuffer.h"
#include "base/strcache.h"
#include "base/textio.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// About 2 MB of text shaped like the skin documents.
const std::string& document()
{
    static const std::string text = [] {
        std::string out;
        for (int i = 0; out.size() < 2 * 1024 * 1024; ++i) {
            out += "node_" + std::to_string(i) + " : base.node\r\n{\r\n";
            out += "  size (" + std::to_string(i % 1024) + "," + std::to_string(i % 768) + ")\r\n";
            out += "  caption \"Room \\\"" + std::to_string(i) + "\\\" of the castle\"\r\n";
            out += "  fall_speed 0.125 // per frame\r\n  /* spare */ visible true\r\n}\r\n";
        }
        return out;
    }();
    return text;
}

std::string document_file()
{
    static const std::string path = [] {
        char name[] = "/tmp/vek-bench-XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0)
            close(fd);
        std::ofstream(name, std::ios::binary) << document();
        std::atexit([] { std::remove(document_file().c_str()); });
        return std::string(name);
    }();
    return path;
}

template <class MakeBuffer>
void tokenize(benchmark::State& state, MakeBuffer make_buffer)
{
    long long tokens = 0;
    for (auto _ : state) {
        auto buffer = make_buffer();
        vek::TStream in(buffer.get());
        while (!in.eof()) {
            in.skip();
            ++tokens;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * document().size());
    state.counters["tokens/s"] = benchmark::Counter(static_cast<double>(tokens), benchmark::Counter::kIsRate);
}

void BM_TokenizeMemory(benchmark::State& state)
{
    tokenize(state, [] {
        return std::make_unique<vek::MemBuffer>(4, document().data(), static_cast<int>(document().size()));
    });
}
BENCHMARK(BM_TokenizeMemory)->Unit(benchmark::kMillisecond);

void BM_TokenizeFile(benchmark::State& state)
{
    const vek::FilePath path(document_file());
    tokenize(state, [&path] { return std::make_unique<vek::FileBuffer>(4, path); });
}
BENCHMARK(BM_TokenizeFile)->Unit(benchmark::kMillisecond);

void BM_BinaryInts(benchmark::State& state)
{
    const int count = 1000000;
    for (auto _ : state) {
        vek::MemBuffer buffer(9);
        {
            vek::BStream out(&buffer);
            for (int i = 0; i < count; ++i)
                out.write_int(i);
        }
        buffer.seek(0, 1);
        vek::BStream in(&buffer);
        int sum = 0;
        for (int i = 0; i < count; ++i)
            sum += in.read_int();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
}
BENCHMARK(BM_BinaryInts)->Unit(benchmark::kMillisecond);

void BM_BinaryStrCaches(benchmark::State& state)
{
    const int count = 100000;
    std::vector<vek::StrCache> names;
    for (int i = 0; i < count; ++i)
        names.emplace_back("name_" + std::to_string(i));
    for (auto _ : state) {
        vek::MemBuffer buffer(9);
        {
            vek::BStream out(&buffer);
            for (const vek::StrCache& name : names)
                out.write_strcache(name);
        }
        buffer.seek(0, 1);
        vek::BStream in(&buffer);
        for (int i = 0; i < count; ++i)
            benchmark::DoNotOptimize(in.read_strcache().id());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
}
BENCHMARK(BM_BinaryStrCaches)->Unit(benchmark::kMillisecond);

} // namespace

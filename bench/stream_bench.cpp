/*
 * Times the project's tokenizer and binary stream over memory and file buffers, some benchmarks on
 * their own and some paired through bench::paired against a reference: stdio, a byte vector, or a
 * RapidJSON DOM parse. One lazily built text of about 2 MB, and the same records as JSON, feed
 * every tokenizing benchmark, and the temporary files written for them are removed at exit. The
 * paired int benchmarks sum what each side reads back and end with an error when the two sums
 * differ.
 */
#include "base/bstream.h"
#include "base/filebuffer.h"
#include "base/filepath.h"
#include "base/membuffer.h"
#include "base/strcache.h"
#include "base/textio.h"

#include "paired.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// About 2 MB of text shaped like the skin documents, and the same values
// as JSON for the reference parser.
struct Documents {
    std::string text;
    std::string json;
};

const Documents& documents()
{
    // Built once, on the first call. The loop stops on the text's size, and each pass adds one
    // record to both forms, so the JSON holds exactly the records the text does. For example, i =
    // 1000 gives size (1000,232), since 1000 % 1024 is 1000 and 1000 % 768 is 232.
    static const Documents built = [] {
        Documents out;
        out.json = "[";
        for (int i = 0; out.text.size() < 2 * 1024 * 1024; ++i) {
            const std::string n = std::to_string(i);
            const std::string x = std::to_string(i % 1024);
            const std::string y = std::to_string(i % 768);
            // CRLF line ends, escaped quotes, a line comment and a block comment put each of these
            // cases before the tokenizer.
            out.text += "node_" + n + " : base.node\r\n{\r\n";
            out.text += "  size (" + x + "," + y + ")\r\n";
            out.text += "  caption \"Room \\\"" + n + "\\\" of the castle\"\r\n";
            out.text += "  fall_speed 0.125 // per frame\r\n  /* spare */ visible true\r\n}\r\n";
            // A comma before every record but the first keeps the array valid JSON.
            if (i > 0)
                out.json += ",";
            out.json += "{\"name\":\"node_" + n + "\",\"base\":\"base.node\",\"size\":[" + x + "," + y +
                        "],\"caption\":\"Room \\\"" + n + "\\\" of the castle\",\"fall_speed\":0.125,"
                        "\"visible\":true}";
        }
        out.json += "]";
        return out;
    }();
    return built;
}

const std::string& document()
{
    return documents().text;
}

// A fresh file name in the temporary folder, removed at exit.
std::string temp_file(const std::string& bytes)
{
    // mkstemp fills in the XXXXXX and creates the file. Its descriptor is closed because the bytes
    // are written through an ofstream instead.
    char name[] = "/tmp/vek-bench-XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0)
        close(fd);
    std::ofstream(name, std::ios::binary) << bytes;
    // The exit hook is registered only on the first call, while the list is still empty. At exit
    // it removes every name collected by then.
    static std::vector<std::string> made;
    if (made.empty())
        std::atexit([] {
            for (const std::string& path : made)
                std::remove(path.c_str());
        });
    made.push_back(name);
    return name;
}

std::string document_file()
{
    // Static, so the document is written to disk once and both file benchmarks share that file.
    static const std::string path = temp_file(document());
    return path;
}

template <class MakeBuffer>
void tokenize(benchmark::State& state, MakeBuffer make_buffer)
{
    long long tokens = 0;
    // A new buffer each iteration makes every pass start at the first byte. The token count runs
    // across all iterations and is reported as a rate over the elapsed time.
    for (auto _ : state) {
        auto buffer = make_buffer();
        vek::TStream in(buffer.get());
        while (!in.eof()) {
            in.skip();
            ++tokens;
        }
    }
    // Bytes are the iterations times the document's size; 10 iterations of the ~2 MB text count as
    // about 20 MB.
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
            // This scope destroys the writing stream before the buffer is rewound and read.
            vek::BStream out(&buffer);
            for (int i = 0; i < count; ++i)
                out.write_int(i);
        }
        buffer.seek(0, 1);
        vek::BStream in(&buffer);
        // Unsigned: the sum of a million ints wraps.
        unsigned sum = 0;
        for (int i = 0; i < count; ++i)
            sum += static_cast<unsigned>(in.read_int());
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
}
BENCHMARK(BM_BinaryInts)->Unit(benchmark::kMillisecond);

void BM_BinaryStrCaches(benchmark::State& state)
{
    const int count = 100000;
    // The names are built outside the timed loop, so only writing and reading them is measured.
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

const int int_count = 1000000;

// The project's side of both int benchmarks: the ints written one at a time
// through a binary stream, then read back one at a time; their sum, which
// wraps.
unsigned write_then_read_ints(vek::Buffer& buffer)
{
    // One stream both writes and reads, rewound to the start in between.
    vek::BStream stream(&buffer);
    for (int i = 0; i < int_count; ++i)
        stream.write_int(i);
    stream.seek(0, vek::Buffer::FROM_START);
    unsigned sum = 0;
    for (int i = 0; i < int_count; ++i)
        sum += static_cast<unsigned>(stream.read_int());
    return sum;
}

// 1e6 ints written one at a time, then read back one at a time: through a
// binary stream over a file buffer, against stdio.
void BM_FileIntsAgainstStdio(benchmark::State& state)
{
    // Both sides reuse this one empty file. The project side opens it with CREATE, and "w+b"
    // truncates it for stdio, so each run writes from the start.
    const std::string path = temp_file("");
    unsigned project_sum = 0;
    unsigned reference_sum = 0;
    bench::paired(
        state, int_count,
        [&] {
            vek::FileBuffer buffer(vek::Buffer::READ | vek::Buffer::WRITE | vek::Buffer::CREATE, vek::FilePath(path));
            project_sum += write_then_read_ints(buffer);
        },
        [&] {
            std::FILE* file = std::fopen(path.c_str(), "w+b");
            for (int i = 0; i < int_count; ++i)
                std::fwrite(&i, sizeof i, 1, file);
            std::fseek(file, 0, SEEK_SET);
            for (int i = 0; i < int_count; ++i) {
                int value = 0;
                // A failed read adds nothing, so it surfaces as a sum mismatch below.
                if (std::fread(&value, sizeof value, 1, file) == 1)
                    reference_sum += static_cast<unsigned>(value);
            }
            std::fclose(file);
        });
    // Only the accumulated totals are compared, not each run's sum.
    if (project_sum != reference_sum)
        state.SkipWithError("the two sides read different values");
}
BENCHMARK(BM_FileIntsAgainstStdio)->Unit(benchmark::kMillisecond);

// The same over memory: a binary stream over a memory buffer, against
// appending to a byte vector and copying each int back. Each side starts
// from empty storage, or (reused:1) from storage emptied but kept, which
// leaves out the allocator and the page faults of growing.
void BM_MemoryIntsAgainstVector(benchmark::State& state)
{
    // Taken from the Arg(0) and Arg(1) registrations below.
    const bool reuse = state.range(0) != 0;
    vek::MemBuffer kept_buffer(vek::Buffer::READ | vek::Buffer::WRITE | vek::Buffer::CREATE);
    std::vector<char> kept_bytes;
    unsigned project_sum = 0;
    unsigned reference_sum = 0;
    bench::paired(
        state, int_count,
        [&] {
            vek::MemBuffer fresh(vek::Buffer::READ | vek::Buffer::WRITE | vek::Buffer::CREATE);
            // A fresh buffer is constructed on every run, even when the kept one is used instead.
            vek::MemBuffer& buffer = reuse ? kept_buffer : fresh;
            buffer.clear();
            project_sum += write_then_read_ints(buffer);
        },
        [&] {
            std::vector<char> fresh;
            std::vector<char>& bytes = reuse ? kept_bytes : fresh;
            // clear() keeps the capacity, so with reuse the vector stops reallocating after its
            // first run.
            bytes.clear();
            for (int i = 0; i < int_count; ++i) {
                const char* p = reinterpret_cast<const char*>(&i);
                // Appends the int's bytes in native order, sizeof(int) at a time; the read loop
                // steps `at` by the same size.
                bytes.insert(bytes.end(), p, p + sizeof i);
            }
            std::size_t at = 0;
            for (int i = 0; i < int_count; ++i) {
                int value;
                std::memcpy(&value, bytes.data() + at, sizeof value);
                at += sizeof value;
                reference_sum += static_cast<unsigned>(value);
            }
            // Keeps the compiler from discarding the filled vector.
            benchmark::DoNotOptimize(bytes.data());
        });
    if (project_sum != reference_sum)
        state.SkipWithError("the two sides read different values");
}
BENCHMARK(BM_MemoryIntsAgainstVector)->ArgName("reused")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The 2 MB document tokenised from memory, against a DOM parse of the same
// values as JSON; items are documents.
void BM_TokenizeAgainstRapidJson(benchmark::State& state)
{
    const Documents& docs = documents();
    // The buffer wraps the text without copying it in this code and is shared by every run. For
    // that reason it is rewound at the start of each one.
    vek::MemBuffer buffer(vek::Buffer::READ, docs.text.data(), static_cast<int>(docs.text.size()));
    long long tokens = 0;
    std::size_t values = 0;
    // An item count of 1 makes each run of a side count as one document.
    bench::paired(
        state, 1,
        [&] {
            buffer.seek(0, vek::Buffer::FROM_START);
            vek::TStream in(&buffer);
            while (!in.eof()) {
                in.skip();
                ++tokens;
            }
        },
        [&] {
            rapidjson::Document json;
            json.Parse(docs.json.data(), docs.json.size());
            // On a parse failure the benchmark is skipped; otherwise the array's element count is
            // added up so the parse cannot be elided.
            if (json.HasParseError() || !json.IsArray())
                state.SkipWithError("the JSON document does not parse");
            else
                values += json.Size();
        });
    benchmark::DoNotOptimize(tokens);
    benchmark::DoNotOptimize(values);
}
BENCHMARK(BM_TokenizeAgainstRapidJson)->Unit(benchmark::kMillisecond);

} // namespace

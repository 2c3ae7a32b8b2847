// Skin paths read from text and from bytes, one after another to the end.
//
// Checks beside the sanitizers: a path read in either form is written in
// that form and reads back the same; one read from text also keeps its names
// through the binary form. The binary form keeps that a name is anonymous,
// not which anonymous name it was.
#include "fuzz.h"

#include "skin/skinpath.h"

#include "base/bstream.h"
#include "base/membuffer.h"
#include "base/stringtstream.h"

#include <string>
#include <vector>

namespace vek {
namespace fuzz {

namespace {

bool same_names(const SkinPath& a, const SkinPath& b)
{
    if (a.size() != b.size())
        return false;
    for (unsigned i = 0; i < a.size(); ++i) {
        const bool both_anonymous = a[i].is_unique() && b[i].is_unique();
        if (!both_anonymous && a[i] != b[i])
            return false;
    }
    return true;
}

std::string written_text(const SkinPath& path)
{
    StringTStream out;
    out << path;
    return out.str();
}

std::string written_bytes(const std::vector<SkinPath>& paths)
{
    MemBuffer buffer(Buffer::WRITE | Buffer::CREATE);
    BStream out(&buffer);
    for (const SkinPath& path : paths)
        out << path;
    return std::string(buffer.data(), static_cast<std::size_t>(buffer.size()));
}

void check_text_round_trip(const SkinPath& path)
{
    expect_no_error("a path reads back from its text", [&] {
        StringTStream in(written_text(path).c_str());
        SkinPath back("old.names");
        in >> back;
        VEK_FUZZ_CHECK(in.eof());
        VEK_FUZZ_CHECK(back == path);
    });
}

void check_binary_round_trip(const SkinPath& path)
{
    // Twice in one stream: the second time its names are back-references.
    const std::string bytes = written_bytes({path, path});
    expect_no_error("a path reads back from its bytes", [&] {
        MemBuffer buffer(Buffer::READ, bytes.data(), static_cast<int>(bytes.size()));
        BStream in(&buffer);
        SkinPath first;
        SkinPath second("old.names");
        in >> first >> second;
        VEK_FUZZ_CHECK(buffer.remaining() == 0);
        VEK_FUZZ_CHECK(same_names(first, path));
        VEK_FUZZ_CHECK(same_names(second, path));
    });
}

void read_text(const std::string& text)
{
    StringTStream in(text.c_str());
    // One path object for every read: each read replaces what the last left.
    SkinPath path;
    while (!in.eof()) {
        in >> path;
        check_text_round_trip(path);
        check_binary_round_trip(path);
    }
}

void read_bytes(const std::uint8_t* data, std::size_t size)
{
    MemBuffer buffer(Buffer::READ, data, static_cast<int>(size));
    BStream in(&buffer);
    SkinPath path;
    while (buffer.remaining() > 0) {
        in >> path;
        check_binary_round_trip(path);
    }
}

std::vector<SkinPath> seed_paths()
{
    SkinPath twenty;
    for (int i = 0; i < 20; ++i)
        twenty.insert(twenty.size(), StrCache("n" + std::to_string(i)));
    SkinPath anonymous("frames.a");
    anonymous.insert(1, StrCache::make_unique());
    SkinPath trailing_anonymous("a");
    trailing_anonymous.insert(1, StrCache::make_unique());
    return {
        "frames.title_frame", ".caption", "..up.one", "....", ".", "a..b", "a..", "Menu.x`y_Z9",
        twenty, twenty.join_text(".n0.n1"), anonymous, trailing_anonymous, SkinPath(),
    };
}

} // namespace

void run(const std::uint8_t* data, std::size_t size)
{
    // Each form on its own: an error in one leaves the other to run.
    try {
        read_text(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const Exception&) {
    }
    read_bytes(data, size);
}

void write_seeds(Seeds& seeds)
{
    const std::vector<SkinPath> paths = seed_paths();
    StringTStream all;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        seeds.add("text_" + std::to_string(i), written_text(paths[i]));
        seeds.add("binary_" + std::to_string(i), written_bytes({paths[i]}));
        all << paths[i] << t_io::endl;
    }
    seeds.add("text_all", all.str());
    seeds.add("binary_all", written_bytes(paths));
    // What only hands write: quoted paths, comments, a bad character.
    seeds.add("hand", "\"quoted.path\" // comment\n.a.b /* x */ c..d \"\" bad-name");
}

} // namespace fuzz
} // namespace vek

// A map file as load_map reads it: the map record, with the field in the
// stream under -100, over the game data fixture with the pieces' and the
// field's nodes.
//
// Checks beside the sanitizers: only the errors bad data is answered with
// come out; a record that fails leaves the field's board as it was; a map
// that read is written again, and that reads back to the same bytes; the
// field then lives through its states, ticked and drawn.
#include "fieldfuzz.h"

#include "base/membuffer.h"

#include <boost/lexical_cast/bad_lexical_cast.hpp>

namespace vek {
namespace fuzz {

namespace {

// In the record of a 0 x 0 board, where the view ends.
const std::size_t k_empty_view_end = 37;

std::string map_of(const Field& field)
{
    return written([&](BStream& out) {
        out.add_object(&field, Field::k_stream_id);
        field.write_map(out);
    });
}

void read_map_of(Field& field, const std::string& bytes)
{
    MemBuffer buffer(Buffer::READ, bytes.data(), static_cast<int>(bytes.size()));
    BStream in(&buffer);
    in.add_object(&field, Field::k_stream_id);
    field.read_map(in);
}

} // namespace

void run(const std::uint8_t* data, std::size_t size)
{
    field_world();
    Field field;
    field.set_map_id(2);
    const std::string before = map_of(field);
    bool read = false;
    try {
        read_map_of(field, std::string(reinterpret_cast<const char*>(data), size));
        read = true;
    } catch (const Exception& e) {
        if (!expected_field_error(e))
            fail(e.what(), __FILE__, __LINE__);
    } catch (const boost::bad_lexical_cast&) {
        // A stored path may name a node whose text is no number.
    }
    if (!read) {
        VEK_FUZZ_CHECK(map_of(field) == before);
        return;
    }
    const std::string again = map_of(field);
    Field back;
    expect_no_error("a map reads back", [&] { read_map_of(back, again); });
    VEK_FUZZ_CHECK(map_of(back) == again);
    play_field(field);
}

void write_seeds(Seeds& seeds)
{
    field_world();
    for (const auto& build : field_builds()) {
        Field field;
        build.second(field);
        const std::string bytes = map_of(field);
        Field back;
        expect_no_error("a seed reads", [&] { read_map_of(back, bytes); });
        seeds.add(build.first, bytes);
        // The older record of an empty board: two more ints after the view.
        if (build.first == "empty") {
            std::string old = bytes;
            old[0] = 0;
            old.insert(k_empty_view_end, 8, '\x11');
            Field back;
            expect_no_error("a seed reads", [&] { read_map_of(back, old); });
            seeds.add("empty_version_0", old);
        }
    }
}

} // namespace fuzz
} // namespace vek

// A running mission as the match-3 screen reads it back from the player's
// profile: a shared reference to a "vek::Field", created by its class name
// and read by its own record (the mission's settings applied, the map
// record, the mission's counters), over the game data fixture with the
// pieces' and the field's nodes.
//
// Checks beside the sanitizers: only the errors bad data is answered with
// come out; a field that read is written again and reads back to the same
// bytes; it then resumes and lives through its states, ticked and drawn.
#include "fieldfuzz.h"

#include "base/membuffer.h"

#include <boost/lexical_cast/bad_lexical_cast.hpp>

namespace vek {
namespace fuzz {

namespace {

std::string saved(const SharedPtr<Field>& field)
{
    return written([&](BStream& out) { out.write_shared(field); });
}

SharedPtr<Field> read_saved(const std::string& bytes)
{
    MemBuffer buffer(Buffer::READ, bytes.data(), static_cast<int>(bytes.size()));
    BStream in(&buffer);
    SharedPtr<Field> field;
    in.read_shared(field);
    return field;
}

} // namespace

void run(const std::uint8_t* data, std::size_t size)
{
    field_world();
    SharedPtr<Field> field;
    try {
        field = read_saved(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const Exception& e) {
        if (!expected_field_error(e))
            fail(e.what(), __FILE__, __LINE__);
    } catch (const boost::bad_lexical_cast&) {
        // A stored path may name a node whose text is no number.
    }
    if (!field)
        return;
    const std::string again = saved(field);
    SharedPtr<Field> back;
    expect_no_error("a saved field reads back", [&] { back = read_saved(again); });
    VEK_FUZZ_CHECK(back && saved(back) == again);
    field->resume(true);
    play_field(*field);
}

void write_seeds(Seeds& seeds)
{
    field_world();
    for (const auto& build : field_builds()) {
        SharedPtr<Field> field(new Field);
        field->set_map_id(2);
        build.second(*field);
        field->player().current = 40;
        field->enemy().mana = 3;
        field->set_banned_kind(StrCache("green"), 2000);
        field->add_elapsed_time(1500);
        const std::string bytes = saved(field);
        expect_no_error("a seed reads", [&] { VEK_FUZZ_CHECK(read_saved(bytes) != nullptr); });
        seeds.add(build.first, bytes);
    }
}

} // namespace fuzz
} // namespace vek

// Text skin documents ("sdt"): the directives, then the nodes. Seeded with
// documents of every kind of definition and with the shipped documents.
//
// Checks beside the sanitizers: a document read without errors and without
// conditions (which the node writer leaves out) has a text form that reads
// back to the same text; every document keeps its text through the binary
// form. The document is then merged into a skin service and read through
// lookups, inheritance and values. Inputs read through a file are attached
// from it as the game attaches its documents instead.
#include "fuzz.h"
#include "shippedskin.h"
#include "skintree.h"

#include <string>

namespace vek {
namespace fuzz {

namespace {

void check_text_round_trip(const SkinDocument& document)
{
    const std::string written = document_text(document);
    // The end marker of the token stream cannot be a token of its own.
    if (written.find("#EOF#") != std::string::npos)
        return;
    expect_no_error("a written document reads back",
                    [&] { VEK_FUZZ_CHECK(document_text(*document_from_text(written)) == written); });
}

void check_binary_round_trip(const SkinDocument& document)
{
    const std::string bytes = document_bytes(document);
    expect_no_error("a document reads back from its bytes", [&] {
        const SharedPtr<SkinDocument> back = document_from_bytes(bytes);
        VEK_FUZZ_CHECK(document_text(*back) == document_text(document));
        VEK_FUZZ_CHECK(document_bytes(*back) == bytes);
    });
}

} // namespace

void run(const std::uint8_t* data, std::size_t size)
{
    FuzzSkin skin;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (through_file(size)) {
        skin.attach_file("input.sdt", "input.sdt", bytes);
        return;
    }
    SharedPtr<SkinDocument> document(new SkinDocument);
    ErrorCount errors;
    try {
        StringBuffer buffer(bytes);
        document->read_image(buffer, "sdt");
    } catch (const Exception&) {
    }
    if (errors.count == 0 && !(document->root() && has_conditions(*document->root())))
        check_text_round_trip(*document);
    check_binary_round_trip(*document);
    skin.exercise(*document);
}

void write_seeds(Seeds& seeds)
{
    int count = 0;
    for (const std::string& text : seed_documents()) {
        add_both_ways(seeds, "hand_" + std::to_string(count), text, ' ');
        add_both_ways(seeds, "written_" + std::to_string(count), document_text(*document_from_text(text)), ' ');
        ++count;
    }
    for (const auto& [name, text] : shipped_documents())
        add_both_ways(seeds, "shipped_" + name, text, ' ');
}

} // namespace fuzz
} // namespace vek

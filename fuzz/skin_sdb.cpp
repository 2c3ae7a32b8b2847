// Binary skin documents ("sdb"): the used documents, the defines and the
// root node. Seeded with documents of every kind of definition and with the
// shipped documents, written in the binary form.
//
// Checks beside the sanitizers: a document read without errors is written in
// bytes that read back to the same bytes. The document is then merged into a
// skin service and read through lookups, inheritance and values. Inputs read
// through a file are attached from it as the game attaches its documents
// instead: asked for by their text name, found in their binary form.
#include "fuzz.h"
#include "shippedskin.h"
#include "skintree.h"

#include <string>

namespace vek {
namespace fuzz {

void run(const std::uint8_t* data, std::size_t size)
{
    FuzzSkin skin;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (through_file(size)) {
        skin.attach_file("input.sdb", "input.sdt", bytes);
        return;
    }
    SharedPtr<SkinDocument> document;
    ErrorCount errors;
    try {
        document = document_from_bytes(bytes);
    } catch (const Exception&) {
    }
    if (!document)
        return;
    if (errors.count == 0) {
        const std::string written = document_bytes(*document);
        expect_no_error("a document reads back from its bytes",
                        [&] { VEK_FUZZ_CHECK(document_bytes(*document_from_bytes(written)) == written); });
    }
    skin.exercise(*document);
}

void write_seeds(Seeds& seeds)
{
    int count = 0;
    for (const std::string& text : seed_documents())
        add_both_ways(seeds, std::to_string(count++), document_bytes(*document_from_text(text)), '\0');
    for (const auto& [name, text] : shipped_documents())
        add_both_ways(seeds, "shipped_" + name, document_bytes(*document_from_text(text)), '\0');
}

} // namespace fuzz
} // namespace vek

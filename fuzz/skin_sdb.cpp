// Binary skin documents ("sdb"): the used documents, the defines and the
// root node.
//
// Checks beside the sanitizers: a document read without errors is written in
// bytes that read back to the same bytes. The document is then merged into a
// skin service and read through lookups, inheritance and values.
#include "fuzz.h"
#include "skintree.h"

#include <string>

namespace vek {
namespace fuzz {

void run(const std::uint8_t* data, std::size_t size)
{
    FuzzSkin skin;
    SharedPtr<SkinDocument> document;
    ErrorCount errors;
    try {
        document = document_from_bytes(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const Exception&) {
    }
    if (!document)
        return;
    if (errors.count == 0) {
        const std::string bytes = document_bytes(*document);
        expect_no_error("a document reads back from its bytes",
                        [&] { VEK_FUZZ_CHECK(document_bytes(*document_from_bytes(bytes)) == bytes); });
    }
    skin.exercise(*document);
}

void write_seeds(Seeds& seeds)
{
    int count = 0;
    for (const std::string& text : seed_documents())
        seeds.add(std::to_string(count++), document_bytes(*document_from_text(text)));
}

} // namespace fuzz
} // namespace vek

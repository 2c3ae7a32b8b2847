// Skin documents: files of skin nodes, loaded as resources and merged into
// the skin tree by the skin service. A document may name documents it builds
// on and define macros for the values of all documents. The text form has
// the extension "sdt", the binary form "sdb".
#pragma once

#include "skin/skinnode.h"

#include "res/reshandle.h"
#include "res/resloader.h"
#include "res/resrecord.h"

#include "base/exceptions.h"
#include "base/sharedobject.h"
#include "base/strcache.h"

#include <string>
#include <vector>

namespace vek {

class Buffer;
class BStream;
class TStream;

namespace errors {
VEK_ERROR(UnknownDirective, Skin, "directive {0} is unknown", std::string);
} // namespace errors

class SkinDocument : public Resource {
public:
    struct Define {
        StrCache name;
        std::string value;
    };

    SkinDocument() = default;

    void load_dependencies() override;
    void collect_dependencies(const Collector& f) override;

    // The directives ("#uses" path, "#define" name value), then the nodes.
    void read_text(TStream& stream);
    // There is no text writer: conditions, which the node writer leaves out,
    // would be lost. Reports the gap and writes nothing.
    void write_text(TStream& stream) const;
    void read_binary(BStream& stream);
    void write_binary(BStream& stream) const;
    // By the extension: "sdt" the text form, "sdb" the binary form; false
    // for any other, with nothing read.
    bool read_image(Buffer& buffer, const std::string& extension);

    // Attaches the used documents, defines the macros, then merges the
    // nodes into the target.
    void merge_into(SkinNode* target);

    const std::vector<ResHandle<SkinDocument>>& uses() const { return m_uses; }
    const std::vector<Define>& defines() const { return m_defines; }
    // Null for a new document, or a binary one written without nodes.
    const SharedPtr<SkinNode>& root() const { return m_root; }

private:
    std::vector<ResHandle<SkinDocument>> m_uses;
    std::vector<Define> m_defines;
    SharedPtr<SkinNode> m_root;
};

class SkinDocumentLoader : public ResLoader {
public:
    // Skin documents are never reloaded.
    bool is_up_to_date(const ResRecord* record, const ResDesc& desc) override;
    // The name as asked, or its binary form when an "sdt" file is missing;
    // the record keeps the "sdt" name either way.
    SharedPtr<ResRecord> load(ResDesc& desc) override;
    // Without a text writer nothing is stored, and the file is not touched.
    bool store(ResRecord* record, const ResDesc& desc) override;
};

} // namespace vek

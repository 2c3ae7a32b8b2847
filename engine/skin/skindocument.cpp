/*
 * Holds a skin document, which is a list of used documents, macro definitions and a node tree. It
 * is read from the text form (.sdt) or the binary form (.sdb), and only the binary form is
 * written. Merging attaches the used documents through the skin service, defines the macros and
 * then merges the nodes into the target. The loader opens the named file and, for a missing .sdt,
 * falls back to the .sdb with the same base name, keeping the record under the .sdt name.
 */
#include "skin/skindocument.h"

#include "skin/skin.h"

#include "res/res.h"
#include "res/ressource.h"

#include "base/bstream.h"
#include "base/filepath.h"
#include "base/log.h"
#include "base/ptrio.h"
#include "base/textio.h"

namespace vek {

// The document.

void SkinDocument::load_dependencies()
{
    for (ResHandle<SkinDocument>& handle : m_uses)
        handle.load();
}

void SkinDocument::collect_dependencies(const Collector& f)
{
    for (ResHandle<SkinDocument>& handle : m_uses)
        f(handle);
}

void SkinDocument::read_text(TStream& stream)
{
    // Directives come only before the nodes, and each begins with "#".
    while (stream.peek_is("#")) {
        stream.skip();
        const std::string directive = stream.read_string();
        if (directive == "uses") {
            const FilePath path = stream.read_path();
            // Each used document becomes a handle with the read path as its name and 0 as its
            // number.
            m_uses.emplace_back(ResID(path.str(), 0));
        } else if (directive == "define") {
            Define define;
            define.name = stream.read_strcache();
            define.value = stream.read_string();
            m_defines.push_back(define);
        } else {
            raise(errors::UnknownDirective(directive));
        }
    }
    // Each read replaces any previous tree with a new root.
    m_root = SharedPtr<SkinNode>(new SkinNode);
    m_root->read_children(stream);
    // A "}" without its "{".
    if (!stream.eof())
        stream.error("unexpected data");
}

void SkinDocument::write_text(TStream&) const
{
    report_assertion("skin/skindocument", __LINE__, "Unimplemented code reached.");
}

void SkinDocument::read_binary(BStream& stream)
{
    BinaryIO::read_version(stream, 0, 0);
    // Each handle takes at least its two version bytes, a path's length and
    // a number; each define a name id and a text length.
    m_uses.assign(stream.require_left(stream.read_uint(), 10), ResHandle<SkinDocument>());
    for (ResHandle<SkinDocument>& handle : m_uses)
        handle.read(stream);
    m_defines.assign(stream.require_left(stream.read_uint(), 8), Define());
    for (Define& define : m_defines) {
        stream.read_strcache(define.name);
        stream.read_string(define.value);
    }
    // The root may come back null, and merge_into checks for that.
    stream.read_shared(m_root);
}

void SkinDocument::write_binary(BStream& stream) const
{
    BinaryIO::write_version(stream, 0);
    // Written in the order read_binary reads: version, used documents, defines, root.
    stream.write_uint(static_cast<unsigned>(m_uses.size()));
    for (const ResHandle<SkinDocument>& handle : m_uses)
        handle.write(stream);
    stream.write_uint(static_cast<unsigned>(m_defines.size()));
    for (const Define& define : m_defines) {
        stream.write_strcache(define.name);
        stream.write_string(define.value);
    }
    stream.write_shared(m_root);
}

bool SkinDocument::read_image(Buffer& buffer, const std::string& extension)
{
    // The extension alone picks the form; any other extension leaves the document untouched and
    // gives false.
    if (extension == "sdt") {
        TStream stream(&buffer);
        read_text(stream);
        return true;
    }
    if (extension == "sdb") {
        BStream stream(&buffer);
        read_binary(stream);
        return true;
    }
    return false;
}

void SkinDocument::merge_into(SkinNode* target)
{
    Skin* skin = Skin::instance();
    if (skin) {
        // Used documents are attached, and their nodes merged, before this document's own nodes. A
        // macro already defined raises MacroAlreadyDefined.
        for (ResHandle<SkinDocument>& handle : m_uses)
            skin->attach(handle);
        for (const Define& define : m_defines)
            skin->define_macro(define.name, define.value);
    }
    // A binary document may hold no nodes at all.
    if (m_root && target)
        target->merge(*m_root);
}

// The loader.

bool SkinDocumentLoader::is_up_to_date(const ResRecord*, const ResDesc&)
{
    // Records are never reported stale, so a changed source is not reloaded through this check.
    return true;
}

SharedPtr<ResRecord> SkinDocumentLoader::load(ResDesc& desc)
{
    Res* res = Res::instance();
    if (!res)
        return nullptr;
    SharedPtr<ResRecord> record(new ResRecord);
    record->m_loader = WeakPtr<ResLoader>(this);

    SharedPtr<SkinDocument> document;
    std::string name = desc.m_id.m_name.str();
    if (const SharedPtr<ResImage> image = res->open(name, Buffer::READ)) {
        desc.m_id.m_name = name;
        document = SharedPtr<SkinDocument>(new SkinDocument);
        // The result is ignored: with an unknown extension the document stays empty and has no
        // root.
        document->read_image(*image->m_buffer, desc.m_id.m_name.extension());
        record->m_source = WeakPtr<ResSource>(image->m_source);
        record->m_time = image->m_time;
    } else if (desc.m_id.m_name.extension() == "sdt") {
        FilePath binary = desc.m_id.m_name;
        binary.replace_extension("sdb");
        name = binary.str();
        const SharedPtr<ResImage> image = res->open(name, Buffer::READ);
        if (!image)
            return nullptr;
        document = SharedPtr<SkinDocument>(new SkinDocument);
        BStream stream(image->m_buffer.get());
        document->read_binary(stream);
        record->m_source = WeakPtr<ResSource>(image->m_source);
        record->m_time = image->m_time;
        // Found under its binary name, kept under the name asked for.
        FilePath found(name);
        // The record keeps the id asked for, so later lookups under the .sdt name find it.
        found.replace_extension("sdt");
        desc.m_id.m_name = found;
    } else {
        return nullptr;
    }
    record->m_resource = document;
    return record;
}

bool SkinDocumentLoader::store(ResRecord*, const ResDesc&)
{
    // Opening the file for writing would empty it, and nothing could be
    // written into it: the document stays as it is on disk.
    return false;
}

} // namespace vek

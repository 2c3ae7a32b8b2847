// What the skin targets share: the text and binary forms of node trees as
// strings, a skin service to merge a tree into, or to attach a document file
// to, and read it back through lookups, and the trees that seed the targets.
#pragma once

#include "res_fuzz.h"

#include "skin/skin.h"
#include "skin/skindocument.h"
#include "skin/skinnode.h"

#include "mainframe/config.h"

#include "base/buffer.h"
#include "base/bstream.h"
#include "base/membuffer.h"
#include "base/ptrio.h"
#include "base/textio.h"

#include <list>
#include <string>
#include <vector>

namespace vek {
namespace fuzz {

inline std::string text_of(const SkinNode& root)
{
    StringBuffer buffer;
    TStream out(&buffer);
    root.write_children(out);
    return buffer.text();
}

inline std::string bytes_of(const SharedPtr<SkinNode>& root)
{
    MemBuffer buffer(Buffer::WRITE | Buffer::CREATE);
    BStream out(&buffer);
    out.write_shared(root);
    return std::string(buffer.data(), static_cast<std::size_t>(buffer.size()));
}

inline SharedPtr<SkinNode> nodes_from_text(const std::string& text)
{
    StringBuffer buffer(text);
    TStream in(&buffer);
    SharedPtr<SkinNode> root(new SkinNode);
    root->read_children(in);
    return root;
}

inline SharedPtr<SkinNode> nodes_from_bytes(const std::string& bytes)
{
    MemBuffer buffer(Buffer::READ, bytes.data(), static_cast<int>(bytes.size()));
    BStream in(&buffer);
    SharedPtr<SkinNode> root;
    in.read_shared(root);
    return root;
}

// A document's text form as its reader takes it: the directives, then the
// nodes. The engine has no writer of its own for it.
inline std::string document_text(const SkinDocument& document)
{
    StringBuffer buffer;
    TStream out(&buffer);
    for (const ResHandle<SkinDocument>& handle : document.uses()) {
        out << "#uses ";
        out.write_path(handle.id().m_name);
        out << t_io::endl;
    }
    for (const SkinDocument::Define& define : document.defines()) {
        out << "#define ";
        out.write_strcache(define.name);
        out << " ";
        out.write_string(define.value);
        out << t_io::endl;
    }
    if (document.root())
        document.root()->write_children(out);
    return buffer.text();
}

inline std::string document_bytes(const SkinDocument& document)
{
    MemBuffer buffer(Buffer::WRITE | Buffer::CREATE);
    BStream out(&buffer);
    document.write_binary(out);
    return std::string(buffer.data(), static_cast<std::size_t>(buffer.size()));
}

inline SharedPtr<SkinDocument> document_from_text(const std::string& text)
{
    SharedPtr<SkinDocument> document(new SkinDocument);
    StringBuffer buffer(text);
    document->read_image(buffer, "sdt");
    return document;
}

inline SharedPtr<SkinDocument> document_from_bytes(const std::string& bytes)
{
    SharedPtr<SkinDocument> document(new SkinDocument);
    MemBuffer buffer(Buffer::READ, bytes.data(), static_cast<int>(bytes.size()));
    document->read_image(buffer, "sdb");
    return document;
}

inline bool has_conditions(const SkinNode& node)
{
    for (const SkinNode::Child& child : node.children())
        if (!child.node->condition().empty() || has_conditions(*child.node))
            return true;
    return false;
}

// A skin service with the built-in functions and no configuration but the
// program's defaults.
class FuzzSkin {
public:
    FuzzSkin()
    {
        global_config().set("platform", "mac");
        global_config().set("device", "desktop");
        SkinInitQueue::global().run();
        m_skin.define_macro("w", "10");
    }

    Skin& skin() { return m_skin; }

    // Merges the document as attaching does (its used documents are not
    // loaded: there is no resource service), then reads the tree.
    void exercise(const SkinDocument& document)
    {
        for (const SkinDocument::Define& define : document.defines()) {
            try {
                m_skin.define_macro(define.name, define.value);
            } catch (const Exception&) {
            }
        }
        if (document.root())
            exercise(*document.root());
    }

    void exercise(const SkinNode& root)
    {
        try {
            m_skin.root()->merge(root);
        } catch (const Exception&) {
        }
        m_skin.clear_cache();
        read_tree();
    }

    // Attaches the document as the game does: a file of the scratch folder
    // through the resource service and the document loader, with the
    // documents it uses; then reads the tree as exercise does.
    void attach_file(const std::string& name, const std::string& asked, const std::string& bytes)
    {
        static const ScratchFolder folder("skin");
        folder.put(name, bytes);
        ScratchRes scratch(folder);
        scratch.add_loader<SkinDocument>(new SkinDocumentLoader);
        try {
            m_skin.attach(ResHandle<SkinDocument>(ResID(asked, 0)));
        } catch (const Exception&) {
        }
        read_tree();
    }

private:
    // Every node of the first two levels: its value, its inherited children.
    void read_tree()
    {
        std::list<StrCache> top;
        m_skin.enum_ids(SkinPath(), top, std::string());
        for (const StrCache& name : top) {
            SkinPath path;
            path.insert(0, name);
            read(path);
            std::list<StrCache> below;
            try {
                m_skin.enum_ids(path, below, std::string());
            } catch (const Exception&) {
            }
            for (const StrCache& child : below)
                read(path.join_name(child));
        }
    }

    void read(const SkinPath& path)
    {
        try {
            if (m_skin.find_node(path, false)) {
                std::string text;
                m_skin.get_text(path, text);
            }
        } catch (const Exception&) {
        }
    }

    Skin m_skin;
};

// Documents of every kind of definition, as the skin documents write them.
inline std::vector<std::string> seed_documents()
{
    return {
        "#uses a.sdt #uses \"dir/b.sdt\" #define w 10 #define title \"Two words\" x #w y *.x",
        "x 1",
        "x",
        "a.b.c (mac) 1 : ..d { e #w f =cat(a *.b &..c =or(1 2)) }",
        "<item> 5 (mac) 6 <tag> { y ! ( }",
        "menu { button <b> : .base { caption \"Hello, world\" } base { caption Base size 10 } }\n"
        "menu2 : .menu { button { } }",
        ". 1 x { . { . 2 } }",
        "x 1 x(ipad) 2 x(mac-desktop) 3 y(win) 4 z(!mac) { q =step(-2) r =repeat(ab 3) s =rand(a b) }",
        "self : .self p : .q q : .p v *.v",
        "// comment\nw /* block */ { h 1 : ..x } list { one <m> 1 two 2 three <m> 3 }",
    };
}

} // namespace fuzz
} // namespace vek

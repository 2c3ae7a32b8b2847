// What the skin tests share: a skin service with the built-in functions and
// a tree filled from text, the configuration restored after each test, and
// canonical descriptions of node trees for comparing forms.
#pragma once

#include "../base/errorcapture.h"
#include "../mainframe/configguard.h"

#include "skin/skin.h"
#include "skin/skinnode.h"
#include "skin/valueatom.h"

#include "mainframe/config.h"

#include "base/bstream.h"
#include "base/membuffer.h"
#include "base/stringtstream.h"
#include "base/textio.h"
#include "base/typedesc.h"
#include "base/typeregistry.h"

#include <gtest/gtest.h>

#include <boost/tuple/tuple.hpp>

#include <string>
#include <vector>

namespace vek {
namespace testing {

// The message a stream error carries, without the stream's name and its
// line or position; "(not thrown)" when none.
template <class E, class F>
std::string stream_message(F&& f)
{
    try {
        f();
    } catch (const E& e) {
        return boost::get<0>(e.args());
    }
    return "(not thrown)";
}
template <class F>
std::string syntax_message(F&& f)
{
    return stream_message<errors::Syntax>(f);
}
template <class F>
std::string structure_message(F&& f)
{
    return stream_message<errors::Structure>(f);
}

// A nameless root holding the definitions of the text, read whole.
inline SharedPtr<SkinNode> read_nodes(const std::string& text)
{
    SharedPtr<SkinNode> root(new SkinNode);
    StringTStream stream(text.c_str());
    root->read_children(stream);
    EXPECT_TRUE(stream.eof()) << text;
    return root;
}

inline std::string write_nodes(const SkinNode& root)
{
    StringTStream stream;
    root.write_children(stream);
    return stream.str();
}

inline std::string value_text(const ValueSlot& slot)
{
    StringTStream stream;
    write_value_text(stream, slot);
    return stream.str();
}

// Every field, conditions included, children in order; nameless children
// show as "?".
inline std::string describe(const SkinNode& node)
{
    std::string text;
    if (!node.condition().empty())
        text += std::string("(") + node.condition().c_str() + ")";
    if (!node.mark().empty())
        text += std::string("<") + node.mark().c_str() + ">";
    if (has_value(node.value()))
        text += "=" + value_text(node.value());
    for (const SkinPath& base : node.bases())
        text += ":" + base.dotted();
    if (!node.children().empty()) {
        text += "{";
        for (const SkinNode::Child& child : node.children())
            text += (child.name.is_unique() ? std::string("?") : std::string(child.name.c_str())) + " " +
                    describe(*child.node) + ";";
        text += "}";
    }
    return text;
}

inline std::string to_binary(const SharedPtr<SkinNode>& root)
{
    MemBuffer buffer(Buffer::READ | Buffer::WRITE);
    BStream stream(&buffer);
    stream.write_shared(root);
    return std::string(buffer.data(), static_cast<std::size_t>(buffer.size()));
}

inline SharedPtr<SkinNode> from_binary(const std::string& bytes)
{
    MemBuffer buffer(Buffer::READ, bytes.data(), static_cast<int>(bytes.size()));
    BStream stream(&buffer);
    SharedPtr<SkinNode> root;
    stream.read_shared(root);
    return root;
}

// A running skin service with the built-in functions; definitions are added
// to its tree from text.
class SkinTest : public ::testing::Test {
protected:
    SkinTest() { SkinInitQueue::global().run(); }

    void add(const std::string& text) { m_skin.add_text(SkinPath(), text); }
    std::string value_of(const char* path) { return m_skin.get_string(SkinPath(path)); }
    SkinNode* node(const char* path) { return m_skin.find_node(SkinPath(path), false); }

    ConfigGuard m_config;
    Skin m_skin;
};

} // namespace testing
} // namespace vek

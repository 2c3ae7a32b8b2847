/*
 * Implements the skin node: building the tree with condition variants, merging document nodes into
 * it, path lookups that follow base paths, and the text and binary forms. Shared file-scope
 * counters back the guards. ReadDepthGuard limits the nesting of text definitions. WalkGuard and
 * WalkScope bound the depth and step count of a lookup and everything it starts, and reset only
 * when the outermost walk is over. BinaryReadScope keeps the stack of nodes being read and the
 * children already taken, so a binary read rejects cycles and nodes shared by two parents.
 */
#include "skin/skinnode.h"

#include "skin/skin.h"

#include "mainframe/config.h"

#include "base/bstream.h"
#include "base/ptrio.h"
#include "base/textio.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace vek {

namespace {

// The sum of the levels of all live ReadDepthGuards.
unsigned s_read_depth = 0;
unsigned s_walk_depth = 0;
// Counts every WalkGuard made since the outermost walk began; only end_walk_when_done resets it.
unsigned s_walk_steps = 0;
unsigned s_walk_scopes = 0;
bool s_walk_ended = false;

// Resets only when no WalkGuard and no WalkScope is alive. For example, find opens a scope, so the
// guards of its base walks end with the scope count at 1 and keep their steps until the scope
// closes.
void end_walk_when_done()
{
    if (s_walk_depth == 0 && s_walk_scopes == 0) {
        s_walk_steps = 0;
        s_walk_ended = false;
    }
}

// The objects whose bodies are being read, and those taken since the
// outermost read began.
std::vector<const void*> s_reading;
std::unordered_set<const void*> s_taken;

// Formats a name for parse error messages.
std::string quoted(const StrCache& name)
{
    std::string text;
    detail::append_quoted(text, name.c_str());
    return text;
}

// The depth-first search of skin_path.
bool find_path(const SkinNode& at, const SkinNode* target, SkinPath& path)
{
    // Each child's name is appended before the test and popped on failure, so on success the path
    // runs from below `at` down to the target. For root → a → b with target b it is "a.b". A node
    // reachable twice gives its first path in list order.
    for (const SkinNode::Child& child : at.children()) {
        path.insert(path.size(), child.name);
        if (child.node.get() == target || find_path(*child.node, target, path))
            return true;
        path.pop_back();
    }
    return false;
}

} // namespace

// The destructor subtracts the same levels even when too deep, so the count stays balanced.
ReadDepthGuard::ReadDepthGuard(unsigned levels) : m_levels(levels)
{
    s_read_depth += m_levels;
    m_too_deep = s_read_depth > k_limit;
}

ReadDepthGuard::~ReadDepthGuard()
{
    s_read_depth -= m_levels;
}

WalkGuard::WalkGuard()
{
    ++s_walk_depth;
    ++s_walk_steps;
    // For example, the 65537th guard of one walk is over the step limit even when it is shallow.
    // The ended flag then stays set until the walk is over.
    m_over_limit = s_walk_depth > k_depth_limit || s_walk_steps > k_step_limit;
    if (m_over_limit)
        s_walk_ended = true;
}

WalkGuard::~WalkGuard()
{
    --s_walk_depth;
    end_walk_when_done();
}

bool WalkGuard::ended()
{
    return s_walk_ended;
}

WalkScope::WalkScope()
{
    ++s_walk_scopes;
}

WalkScope::~WalkScope()
{
    --s_walk_scopes;
    end_walk_when_done();
}

BinaryReadScope::BinaryReadScope(const void* object)
{
    // A stack: nested node reads push and pop in order.
    s_reading.push_back(object);
}

BinaryReadScope::~BinaryReadScope()
{
    s_reading.pop_back();
    if (s_reading.empty())
        s_taken.clear();
}

bool BinaryReadScope::is_reading(const void* object)
{
    return std::find(s_reading.begin(), s_reading.end(), object) != s_reading.end();
}

bool BinaryReadScope::take_once(const void* object)
{
    // True only the first time the object is inserted in the current outermost read.
    return s_taken.insert(object).second;
}

int condition_rank(const StrCache& condition)
{
    // The empty condition ranks 0 without parsing. Any other condition is parsed and ranked by the
    // global configuration.
    if (condition.empty())
        return 0;
    ConfigExpression expression;
    Config::parse(condition.c_str(), expression);
    return global_config().rank(expression);
}

// Functors.

bool FindNodeFunctor::accept(SkinNode* node)
{
    // Returning false lets the walk try the bases or other routes for a node that has a value.
    if (m_need_value && !has_value(node->value()))
        return false;
    m_result = node;
    return true;
}

// Never ends the walk, so every reachable node is seen. With bases first, inherited children come
// before the node's own. A mark keeps only children with that exact mark.
bool EnumIDsFunctor::accept(SkinNode* node)
{
    for (const SkinNode::Child& child : node->children()) {
        if (m_filter && child.node->mark() != m_mark)
            continue;
        if (m_seen.insert(child.name).second)
            m_out.push_back(child.name);
    }
    return false;
}

// The node.

SkinNode::~SkinNode() = default;

SkinNode::Children::iterator SkinNode::find_child(const StrCache& name)
{
    return std::find_if(m_children.begin(), m_children.end(),
                        [&](const Child& child) { return child.name == name; });
}

SkinNode::Children::iterator SkinNode::find_variant(const StrCache& name, const StrCache& condition)
{
    return std::find_if(m_children.begin(), m_children.end(), [&](const Child& child) {
        return child.name == name && child.node->m_condition == condition;
    });
}

SkinNode* SkinNode::child(const StrCache& name) const
{
    for (const Child& child : m_children)
        if (child.name == name)
            return child.node.get();
    return nullptr;
}

// Returns any existing child of that name, whatever its condition.
SkinNode* SkinNode::make_child(const StrCache& name)
{
    if (SkinNode* found = child(name))
        return found;
    SharedPtr<SkinNode> node(new SkinNode);
    add_child(name, node);
    return node.get();
}

void SkinNode::add_child(const StrCache& name, const SharedPtr<SkinNode>& child)
{
    // A null child is ignored.
    if (!child)
        return;
    if (find_variant(name, child->m_condition) != m_children.end()) {
        // Handled, the tree keeps the child it has.
        raise(errors::NodeAlreadyPresent(skin_path().join_name(name)));
        return;
    }
    // Only the new child's subtree is pruned; this node's other children are left as they are.
    m_children.push_back(Child{name, child});
    child->prune();
}

void SkinNode::remove_child(const StrCache& name)
{
    const auto found = find_child(name);
    if (found != m_children.end())
        m_children.erase(found);
}

void SkinNode::add_base(const SkinPath& base)
{
    m_bases.push_back(base);
}

void SkinNode::prune()
{
    // Drops children whose condition fails. For each name, the higher rank wins, and the earlier
    // one wins a tie. For example, x(rank 0), x(rank 2), x(rank 2): the second erases the first,
    // and the third ties with the second and is erased.
    for (auto it = m_children.begin(); it != m_children.end();) {
        const int rank = condition_rank(it->node->m_condition);
        if (rank < 0) {
            it = m_children.erase(it);
            continue;
        }
        bool removed = false;
        for (auto earlier = m_children.begin(); earlier != it;) {
            if (earlier->name != it->name) {
                ++earlier;
                continue;
            }
            if (rank > condition_rank(earlier->node->m_condition)) {
                earlier = m_children.erase(earlier);
                continue;
            }
            // An earlier variant of equal or higher rank wins.
            it = m_children.erase(it);
            removed = true;
            break;
        }
        if (!removed)
            ++it;
    }
    // Recurses into the survivors, so the whole subtree holds at most one child per name.
    for (Child& child : m_children)
        child.node->prune();
}

void SkinNode::merge(const SkinNode& other)
{
    if (&other == this)
        return;
    // A value is taken only when this node lacks one; two values raise.
    if (has_value(other.m_value)) {
        if (has_value(m_value))
            raise(errors::NodeAlreadyHasValue(skin_path()));
        else
            m_value = other.m_value;
    }
    m_bases.insert(m_bases.end(), other.m_bases.begin(), other.m_bases.end());
    if (!other.m_mark.empty()) {
        // A node without a mark takes the later document's, as it takes
        // a value it lacks.
        if (m_mark.empty())
            m_mark = other.m_mark;
        else if (m_mark != other.m_mark)
            raise(errors::NodeAlreadyHasMark(skin_path(), m_mark));
    }
    // A copy of the list: merging may change other's children when the two
    // trees share nodes below.
    const Children incoming = other.m_children;
    // A new name is added if its condition holds. The same condition merges into the existing
    // node. A different condition replaces the existing child only when both hold and the incoming
    // one ranks strictly higher, so equal ranks keep the tree's child.
    for (const Child& child : incoming) {
        const SharedPtr<SkinNode>& b = child.node;
        const auto a = find_child(child.name);
        if (a == m_children.end()) {
            if (condition_rank(b->m_condition) >= 0)
                add_child(child.name, b);
            continue;
        }
        if (a->node->m_condition == b->m_condition) {
            // The target pointer is copied so that the node stays alive even if the recursive
            // merge changes the list entry that held it.
            const SharedPtr<SkinNode> target = a->node;
            target->merge(*b);
            continue;
        }
        const int rank_b = condition_rank(b->m_condition);
        const int rank_a = condition_rank(a->node->m_condition);
        if (rank_b >= 0 && rank_a >= 0 && rank_b > rank_a) {
            m_children.erase(a);
            add_child(child.name, b);
        }
    }
}

SkinPath SkinNode::skin_path() const
{
    SkinPath path;
    if (Skin* skin = Skin::instance()) {
        // Searches the whole skin tree depth-first, so its cost grows with the tree. The root
        // itself gets the empty path.
        if (skin->root() == this || find_path(*skin->root(), this, path))
            return path;
    }
    path.clear();
    path.insert(0, StrCache("unattached node"));
    return path;
}

// Lookups.

SkinNode* SkinNode::find(const SkinPath& path, bool need_value)
{
    // All nested base walks and the node lookups they make count as one walk.
    const WalkScope scope;
    FindNodeFunctor functor(need_value);
    visit(path, functor, 0);
    return functor.result();
}

void SkinNode::enum_ids(const SkinPath& path, std::list<StrCache>& out, const std::string& mark)
{
    const WalkScope scope;
    EnumIDsFunctor functor(out, StrCache(mark));
    visit(path, functor, 0);
}

bool SkinNode::visit(const SkinPath& path, SkinNodeFunctor& functor, unsigned index)
{
    if (functor.bases_first())
        return visit_bases(path, functor, index) || visit_direct(path, functor, index);
    return visit_direct(path, functor, index) || visit_bases(path, functor, index);
}

bool SkinNode::visit_direct(const SkinPath& path, SkinNodeFunctor& functor, unsigned index)
{
    // Past the last name, this node is the target. Otherwise the first child of the next name is
    // followed. A missing child returns false, so the caller can still try the bases.
    if (index >= path.size())
        return functor.accept(this);
    SkinNode* next = child(path[index]);
    return next && next->visit(path, functor, index + 1);
}

bool SkinNode::visit_bases(const SkinPath& path, SkinNodeFunctor& functor, unsigned index)
{
    // By index: the walk never changes the list, but what it calls may
    // reach this node again.
    for (std::size_t i = 0; i < m_bases.size(); ++i) {
        // A walk that already went too far fails every later step silently.
        if (WalkGuard::ended())
            return false;
        const WalkGuard guard;
        if (guard.over_limit()) {
            raise(errors::RecursionTooDeep(path.sub_path(0, static_cast<int>(index))));
            return false;
        }
        const SkinPath base = m_bases[i];
        // From the parent: the names that led to this node but its own.
        SkinPath target = path.sub_path(0, static_cast<int>(index) - 1);
        target.resolve(base);
        Skin* skin = Skin::instance();
        SkinNode* node = skin ? skin->find_node(target, false) : nullptr;
        if (!node) {
            // A missing base is reported and the next one is tried.
            raise(errors::InvalidInheritance(path.sub_path(0, static_cast<int>(index)), base, target));
            continue;
        }
        const unsigned depth = target.size();
        if (index < path.size())
            target.append(path.begin() + index, path.end());
        if (node->visit(target, functor, depth))
            return true;
    }
    return false;
}

// The text form.

void SkinNode::read_children(TStream& stream)
{
    // The "}" is left for read_text, which consumes it.
    while (!stream.eof() && !stream.peek_is("}"))
        read_definition(stream);
}

void SkinNode::read_definition(TStream& stream)
{
    // Directives belong to the document header. Here one token is skipped with an error.
    if (stream.peek_is("#")) {
        stream.error("unexpected directive");
        stream.skip();
        return;
    }
    SkinPath names;
    if (stream.peek_is("<") || stream.peek_is("(")) {
        // A definition starting with a mark or condition has no name, so it gets a unique one.
        names.insert(0, StrCache::make_unique());
    } else {
        stream >> names;
        if (names.empty())
            stream.error("invalid node name.");
    }
    if (names.empty()) {
        stream.error("invalid child node");
        return;
    }

    // A dotted name nests one level per part.
    const ReadDepthGuard guard(names.size());
    if (guard.too_deep()) {
        stream.error("nesting too deep");
        return;
    }

    // A dotted name makes the whole chain; only its last node may stand
    // beside a variant of the same name.
    SkinNode* parent = this;
    SharedPtr<SkinNode> created;
    for (unsigned i = 0; i < names.size(); ++i) {
        const StrCache& name = names[i];
        const bool last = i + 1 == names.size();
        // Each part makes a new node even when the name exists. An existing unconditioned node of
        // an intermediate name is reported, but the chain is still built.
        if (!last && parent->find_variant(name, StrCache()) != parent->m_children.end())
            stream.error(("node " + quoted(name) + " already present in document").c_str());
        created = SharedPtr<SkinNode>(new SkinNode);
        parent->m_children.push_back(Child{name, created});
        if (!last)
            parent = created.get();
    }

    created->read_text(stream);

    const StrCache& name = names[names.size() - 1];
    // Always found, since the new node is in the list. A different first match means an earlier
    // variant with the same name and condition.
    const auto first = parent->find_variant(name, created->m_condition);
    if (first->node != created)
        stream.error(("node " + quoted(name) + "(" + created->m_condition.c_str() +
                      ") already present in document")
                         .c_str());
}

void SkinNode::read_text(TStream& stream)
{
    // Clears every field, so reading again replaces the node rather than adding to it.
    clear_value(m_value);
    m_children.clear();
    m_bases.clear();
    m_mark = StrCache();
    m_condition = StrCache();

    if (stream.peek_is("(")) {
        stream.skip();
        std::string condition;
        while (!stream.peek_is(")")) {
            if (stream.eof()) {
                stream.require_not_eof();
                break;
            }
            // The condition's tokens are joined without separators. An unclosed condition reports
            // the end of input.
            condition += stream.read_string();
        }
        if (!stream.eof())
            stream.skip();
        if (!condition.empty())
            m_condition = condition;
    }

    if (stream.peek_is("<")) {
        stream.skip();
        // "<>" leaves the mark empty.
        if (!stream.peek_is(">")) {
            m_mark = stream.read_strcache();
            if (!stream.peek_is(">"))
                stream.error("mark is not simple identifier");
        }
        stream.expect(">");
    }

    read_value_text(stream, m_value);

    // Any number of ": base" clauses may follow the value.
    while (stream.peek_is(":")) {
        stream.skip();
        SkinPath base;
        stream >> base;
        m_bases.push_back(base);
    }

    if (stream.peek_is("{")) {
        stream.skip();
        read_children(stream);
        // The closing brace, unchecked.
        if (!stream.eof())
            stream.skip();
    }
}

void SkinNode::write_text(TStream& stream) const
{
    // The condition is not written, so variants written here read back unconditioned.
    if (!m_mark.empty()) {
        stream.write_cstr("<");
        write_token(stream, m_mark.c_str());
        stream.write_cstr("> ");
    }
    write_value_text(stream, m_value);
    for (const SkinPath& base : m_bases) {
        stream.write_cstr(": ");
        stream << base;
    }
    if (!m_children.empty()) {
        stream << t_io::endl << t_io::open_block << t_io::endl << t_io::push_tab;
        write_children(stream);
        stream << t_io::pop_tab << t_io::close_block;
    } else if (!has_value(m_value)) {
        // Braces tell the reader that the node has no value.
        stream << t_io::endl << "{" << t_io::endl << "}";
    }
}

void SkinNode::write_children(TStream& stream) const
{
    for (const Child& child : m_children) {
        // With a mark, write_text writes "<mark>", which also starts the definition nameless.
        if (child.name.is_unique()) {
            // The reader names a definition that starts with "<"; an empty
            // mark keeps a nameless node nameless.
            if (child.node->m_mark.empty())
                stream.write_cstr("<> ");
        } else if (child.name.empty()) {
            // A single dot reads back as the empty name.
            stream.write_cstr(". ");
        } else {
            write_token(stream, child.name.c_str());
            stream.write_cstr(" ");
        }
        child.node->write_text(stream);
        stream << t_io::endl;
    }
}

// The binary form.

void SkinNode::write(BStream& stream) const
{
    // The field order here must match read.
    write_version(stream, 0);
    SharedObject::write(stream);
    write_value_binary(stream, m_value);
    stream.write_uint(static_cast<unsigned>(m_children.size()));
    for (const Child& child : m_children) {
        stream.write_strcache(child.name);
        stream.write_shared(child.node);
    }
    stream.write_uint(static_cast<unsigned>(m_bases.size()));
    for (const SkinPath& base : m_bases)
        stream << base;
    stream.write_strcache(m_mark);
    stream.write_strcache(m_condition);
}

void SkinNode::read(BStream& stream)
{
    const BinaryReadScope scope(this);

    // The version byte is read and not checked.
    stream.read_byte();
    SharedObject::read(stream);
    read_value_binary(stream, m_value);

    m_children.clear();
    // Each child takes at least a name id and an object id.
    const unsigned count = stream.require_left(stream.read_uint(), 8);
    for (unsigned i = 0; i < count; ++i) {
        Child child;
        stream.read_strcache(child.name);
        stream.read_shared(child.node);
        // A node is a child once, and never of itself or a node below it.
        const SkinNode* node = child.node.get();
        // A rejected child is dropped with an error, and the rest are still read.
        if (!node || BinaryReadScope::is_reading(node) || !BinaryReadScope::take_once(node)) {
            stream.error("invalid node reference");
            continue;
        }
        m_children.push_back(child);
    }

    // Each base is counted at no less than 4 bytes of what is left.
    const unsigned bases = stream.require_left(stream.read_uint(), 4);
    m_bases.clear();
    m_bases.resize(bases);
    for (SkinPath& base : m_bases)
        stream >> base;
    stream.read_strcache(m_mark);
    stream.read_strcache(m_condition);
}

} // namespace vek

/*
 * Runs the skin service, a single process-wide object that owns one node tree into which attached
 * documents are merged, plus maps of macros and functions and a cache of value-less lookups. init
 * registers the loaders and then runs the start-up queue, which defines the built-in functions,
 * attaches documents and defines macros in slot order. Node lookups require absolute paths and go
 * through find_node. Whenever the tree changes shape (a new child, a base, added text, a removal
 * or a merge), the whole cache is cleared, because it holds plain pointers into the tree. The free
 * functions at the end forward to the running service and handle its absence.
 */
#include "skin/skin.h"

#include "skin/dictionary.h"
#include "skin/skindocument.h"

#include "res/res.h"

#include "mainframe/mainframe.h"

#include "base/textio.h"

#include "base/numconvert.h"
#include "base/stringtstream.h"

#include <cstdlib>
#include <iterator>

namespace vek {

namespace {

// Set by the constructor and cleared by the destructor only while it still points at that object,
// so instance() gives the live service or null.
Skin* s_skin = nullptr;

// A document's node shares its value with the tree: merging links the node
// or takes its value.
bool gives_value(const SkinNode& at, const SkinNode& node)
{
    for (const SkinNode::Child& child : at.children()) {
        const SkinNode& below = *child.node;
        // The search is depth-first below at, excluding at itself, and stops at the first child
        // that is the node or holds the same non-null value.
        if (&below == &node || (below.value() && below.value() == node.value()) || gives_value(below, node))
            return true;
    }
    return false;
}

// The built-in functions.

std::string skin_or(const std::vector<std::string>& arguments, const SkinPath&)
{
    // Every argument is read as an int and bitwise ORed in; for example "1" and "4" give "5". No
    // arguments give "0".
    int value = 0;
    for (const std::string& argument : arguments) {
        StringTStream stream(argument.c_str());
        value |= stream.read_int();
    }
    return int_to_string(value);
}

// Texts made from other nodes' values could double at every level: results
// are kept below a fixed length.
std::string too_long(const char* function)
{
    // raise may return when its error is handled, and the caller then gets the empty text.
    raise(errors::ValueTooLong(std::string(function)));
    return std::string();
}

std::string skin_cat(const std::vector<std::string>& arguments, const SkinPath&)
{
    // The lengths are summed first so the limit is checked before any text is built. A total of
    // exactly k_max_value_length (1048576) is still allowed.
    std::size_t length = 0;
    for (const std::string& argument : arguments)
        length += argument.size();
    if (length > Skin::k_max_value_length)
        return too_long("cat");
    std::string text;
    text.reserve(length);
    for (const std::string& argument : arguments)
        text += argument;
    return text;
}

std::string skin_rand(const std::vector<std::string>& arguments, const SkinPath&)
{
    if (arguments.empty())
        return std::string();
    // Wide enough that the product cannot wrap, so k stays below n.
    const unsigned long long n = arguments.size();
    // The random value is reduced to 0..32767, and k = r * n / 32768 then stays below n. For
    // example, with n = 3 and r = 20000, 60000 / 32768 gives 1, which picks the second argument.
    const unsigned long long k = ((static_cast<unsigned long long>(std::rand()) % 32768u) * n) / 32768u;
    return arguments[static_cast<std::size_t>(k)];
}

// A negative count gives the empty text, as a count of 0 does.
std::string skin_repeat(const std::vector<std::string>& arguments, const SkinPath&)
{
    // Takes exactly two arguments, the text and then the count; any other number of arguments
    // gives the empty text.
    if (arguments.size() != 2)
        return std::string();
    const int count = string_to_int(arguments[1]);
    const std::string& text = arguments[0];
    if (count <= 0 || text.empty())
        return std::string();
    // Compared by division: the product could wrap.
    const std::size_t times = static_cast<std::size_t>(count);
    // With a text of 3 bytes and a count of 400000, the limit divided by the count is 2 and 3 > 2,
    // so the call fails. With 4 bytes and a count of 262144 the quotient is 4, so it passes and
    // the result is exactly 1048576 bytes.
    if (text.size() > Skin::k_max_value_length / times)
        return too_long("repeat");
    std::string result;
    result.reserve(text.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        result += text;
    return result;
}

// A name of the path; a negative index counts from the end, and an index
// outside the path gives the empty text.
std::string skin_step(const std::vector<std::string>& arguments, const SkinPath& where)
{
    if (arguments.size() != 1)
        return std::string();
    // For a path of three names, -1 becomes 2, the last name, while -4 becomes -1, which gives the
    // empty text.
    long index = string_to_int(arguments[0]);
    if (index < 0)
        index += where.size();
    if (index < 0 || index >= static_cast<long>(where.size()))
        return std::string();
    return where[static_cast<unsigned>(index)].c_str();
}

// Each element queues its definition when statics are initialised, and Skin::init runs them. rand
// and step are registered as not constant: one varies per call and the other depends on the asking
// path.
const register_skin_init s_builtins[] = {
    {SkinInitSlot::skin_functions, skin_define_function_deferred("or", skin_or, true)},
    {SkinInitSlot::skin_functions, skin_define_function_deferred("cat", skin_cat, true)},
    {SkinInitSlot::skin_functions, skin_define_function_deferred("rand", skin_rand, false)},
    {SkinInitSlot::skin_functions, skin_define_function_deferred("repeat", skin_repeat, true)},
    {SkinInitSlot::skin_functions, skin_define_function_deferred("step", skin_step, false)},
};

} // namespace

// The service.

Skin::Skin() : Service("skin")
{
    s_skin = this;
}

Skin::~Skin()
{
    // A newer service that has already replaced the global keeps it.
    if (s_skin == this)
        s_skin = nullptr;
    // The cache, which points into m_root, is emptied first.
    m_cache.clear();
    m_functions.clear();
    m_macros.clear();
    m_attached.clear();
}

Skin* Skin::instance()
{
    return s_skin;
}

void Skin::init()
{
    // The loaders must exist before the queue runs, because queued entries attach documents that
    // are loaded through them.
    Res* res = Res::instance();
    if (res) {
        res->add_loader(SharedPtr<ResLoader>(new SkinDocumentLoader), type_of<SkinDocument>());
        res->add_loader(SharedPtr<ResLoader>(new DictionaryLoader), type_of<Dictionary>());
        res->add_path("data/skin/");
    }
    SkinInitQueue::global().run();
}

void Skin::shutdown()
{
    // Flagged documents are stored while their records still exist, before the drops below.
    for (AttachedDocument& entry : m_attached)
        if (entry.flags & STORE_AT_SHUTDOWN)
            entry.handle.store();
    if (Res* res = Res::instance()) {
        res->drop(res_type_filter(type_of<Dictionary>()));
        res->drop(res_type_filter(type_of<SkinDocument>()));
    }
}

// Documents.

void Skin::attach(const ResHandle<SkinDocument>& handle)
{
    // A copy, because get() is called on a non-const handle.
    ResHandle<SkinDocument> loaded = handle;
    // Null only when an interceptor handled the failure to load it.
    const SkinDocument* document = loaded.get();
    // has_entry compares document objects, so the same document reached through a different handle
    // is not attached twice. Attached this way, a document goes onto the root with no flags.
    if (document && !has_entry(document))
        attach_entry(&m_root, loaded, 0);
}

void Skin::attach_entry(SkinNode* target, const ResHandle<SkinDocument>& handle, int flags)
{
    // Pushed before merging, because merge_into attaches the used documents, and their has_entry
    // checks must already see this one.
    m_attached.push_back(AttachedDocument{handle, flags});
    // Merging links and prunes nodes that cached lookups may point at,
    // also when it fails part way.
    struct ClearCache {
        Skin& skin;
        // The destructor clears the cache on a normal return and also when merge_into raises.
        ~ClearCache() { skin.clear_cache(); }
    } clear{*this};
    ResHandle<SkinDocument> entry = handle;
    if (SkinDocument* document = entry.get())
        document->merge_into(target);
    // The id is logged even when get() gave no document and nothing was merged.
    log() << "Attached (" << entry.id().m_name << ")." << t_io::endl;
}

bool Skin::is_attached(const ResHandle<SkinDocument>& handle)
{
    ResHandle<SkinDocument> asked = handle;
    const SkinDocument* document = asked.get();
    return document && has_entry(document);
}

bool Skin::has_entry(const SkinDocument* document) const
{
    for (const AttachedDocument& entry : m_attached) {
        // A handle without a record matches no document.
        const ResRecord* record = entry.handle.record();
        if (record && record->m_resource.get() == document)
            return true;
    }
    return false;
}

void Skin::require_absolute(const SkinPath& path) const
{
    if (path.is_relative())
        raise(errors::RelativePathOperation(path));
}

void Skin::clear_cache()
{
    m_cache.clear();
}

// Macros and functions.

void Skin::define_macro(const StrCache& name, const std::string& value)
{
    // Handled, the macro takes the new value.
    if (m_macros.count(name))
        raise(errors::MacroAlreadyDefined(std::string(name.c_str())));
    m_macros[name] = value;
}

const std::string& Skin::get_macro(const StrCache& name) const
{
    const auto found = m_macros.find(name);
    if (found != m_macros.end())
        return found->second;
    raise(errors::MacroNotDefined(std::string(name.c_str())));
    // When the error is handled, a static empty text keeps the returned reference valid.
    static const std::string k_none;
    return k_none;
}

void Skin::define_function(const StrCache& name, const Function& function, bool constant)
{
    // Unlike define_macro, an existing name is replaced silently.
    m_functions[name] = FunctionEntry{function, constant};
}

bool Skin::is_constant_function(const StrCache& name) const
{
    const auto found = m_functions.find(name);
    if (found != m_functions.end())
        return found->second.constant;
    // When the error is handled, an unknown function counts as not constant.
    raise(errors::FunctionNotDefined(std::string(name.c_str())));
    return false;
}

std::string Skin::call_function(const StrCache& name, const std::vector<std::string>& arguments,
                                const SkinPath& where) const
{
    const auto found = m_functions.find(name);
    // An entry whose function is empty is treated as missing.
    if (found != m_functions.end() && found->second.function)
        return found->second.function(arguments, where);
    // Handled, a missing function yields the empty text.
    raise(errors::FunctionNotDefined(std::string(name.c_str())));
    return std::string();
}

// Nodes.

SkinNode* Skin::find_node(const SkinPath& path, bool need_value)
{
    require_absolute(path);
    // Lookups that need a value bypass the cache, neither reading nor filling it.
    if (need_value)
        return m_root.find(path, true);
    const auto cached = m_cache.find(path);
    if (cached != m_cache.end())
        return cached->second;
    SkinNode* node = m_root.find(path, false);
    // Only hits are cached, so a node added later is still found by the next lookup.
    if (node)
        m_cache.emplace(path, node);
    return node;
}

void Skin::get_text(const SkinPath& path, std::string& out)
{
    SkinNode* node = find_node(path, true);
    if (!node) {
        raise(errors::NodeNotFound(path));
        // Reached only when the error is handled; out is then emptied.
        out.clear();
        return;
    }
    // As if written at the requested path: an inherited value's relative
    // variables and steps refer to the node that asks.
    evaluate_node_value(node->value(), path, out);
}

std::string Skin::get_string(const SkinPath& path)
{
    std::string text;
    get_text(path, text);
    return text;
}

void Skin::enum_ids(const SkinPath& parent, std::list<StrCache>& out, const std::string& mark)
{
    // Cleared before the path check, so a relative path leaves out empty.
    out.clear();
    require_absolute(parent);
    m_root.enum_ids(parent, out, mark);
}

SkinNode* Skin::make_node(const SkinPath& path)
{
    require_absolute(path);
    SkinNode* node = &m_root;
    for (const StrCache& name : path) {
        SkinNode* next = node->child(name);
        // An existing path makes nothing and clears no cache.
        if (!next) {
            // A new node may stand where a lookup found an inherited one.
            clear_cache();
            next = node->make_child(name);
        }
        node = next;
    }
    return node;
}

void Skin::set_string(const SkinPath& path, const std::string& text)
{
    set_constant_value(make_node(path)->value(), text.c_str());
}

void Skin::set_mark(const SkinPath& path, const StrCache& mark)
{
    make_node(path)->set_mark(mark);
}

void Skin::clear_mark(const SkinPath& path)
{
    make_node(path)->set_mark(StrCache());
}

void Skin::add_base(const SkinPath& path, const SkinPath& base)
{
    SkinNode* node = make_node(path);
    // Cleared even when the node already existed: a new base changes what lookups under it
    // inherit.
    clear_cache();
    node->add_base(base);
}

void Skin::add_text(const SkinPath& path, const std::string& text)
{
    SkinNode* node = make_node(path);
    clear_cache();
    StringTStream stream(text.c_str());
    node->read_children(stream);
}

void Skin::remove_node(const SkinPath& path)
{
    require_absolute(path);
    if (path.empty())
        return;
    // Every entry, not only those under the path: a lookup elsewhere may
    // have been answered through a base below it.
    clear_cache();
    // For a.b.c the parent a.b is made if missing, and then its child c is removed.
    SkinNode* parent = make_node(path.sub_path(0, static_cast<int>(path.size()) - 1));
    parent->remove_child(path[path.size() - 1]);
}

// Start and stop.

void init_skin_service()
{
    // Starts only when can_start_service accepts, given the Res instance under the name "res".
    if (!can_start_service("skin", {{Res::instance(), "res"}}))
        return;
    Mainframe::instance()->register_service(SharedPtr<Service>(new Skin));
}

void shutdown_skin_service()
{
    Skin* skin = Skin::instance();
    if (skin && Mainframe::instance())
        Mainframe::instance()->unregister_service(SharedPtr<Service>(skin));
}

// Deferred registrations.

SkinInitQueue& SkinInitQueue::global()
{
    static SkinInitQueue queue;
    return queue;
}

void SkinInitQueue::add(SkinInitSlot slot, const SkinInitFunction& function)
{
    // Kept in run order: after the last entry of the same or an earlier slot.
    auto position = m_entries.end();
    // Walks back past entries of later slots. Slots [0, 0, 4, 6] with a new 4 become [0, 0, 4, 4,
    // 6].
    while (position != m_entries.begin() && std::prev(position)->slot > slot)
        --position;
    m_entries.insert(position, Entry{slot, function});
}

void SkinInitQueue::run() const
{
    // A copy: a registration may queue another.
    const std::list<Entry> entries = m_entries;
    for (const Entry& entry : entries)
        entry.function();
}

register_skin_init::register_skin_init(SkinInitSlot slot, const SkinInitFunction& function)
{
    SkinInitQueue::global().add(slot, function);
}

SkinInitFunction skin_attach_deferred(const std::string& document)
{
    return [document] {
        // The service is looked up when the entry runs, not when it is queued; without a service
        // the entry does nothing.
        if (Skin* skin = Skin::instance())
            skin->attach(ResHandle<SkinDocument>(ResID(document, 0)));
    };
}

SkinInitFunction skin_define_macro_deferred(const StrCache& name, const std::string& value)
{
    return [name, value] {
        if (Skin* skin = Skin::instance())
            skin->define_macro(name, value);
    };
}

SkinInitFunction skin_define_function_deferred(const StrCache& name, const Skin::Function& function,
                                               bool constant)
{
    return [name, function, constant] {
        if (Skin* skin = Skin::instance())
            skin->define_function(name, function, constant);
    };
}

// Free functions on the running service.

bool skin_has_node(const SkinPath& path, bool need_value)
{
    Skin* skin = Skin::instance();
    return skin && skin->find_node(path, need_value) != nullptr;
}

void skin_get_text(const SkinPath& path, std::string& out)
{
    Skin* skin = Skin::instance();
    if (!skin) {
        raise(errors::NodeNotFound(path));
        out.clear();
        return;
    }
    skin->get_text(path, out);
}

void skin_enum_ids(const SkinPath& parent, const std::string& mark, std::list<StrCache>& out)
{
    out.clear();
    if (Skin* skin = Skin::instance())
        skin->enum_ids(parent, out, mark);
}

void skin_write_strcache(const SkinPath& path, const StrCache& value)
{
    // Without a service nothing is written, and no error is raised.
    if (Skin* skin = Skin::instance())
        skin->set_string(path, value.c_str());
}

std::string skin_value_document(const SkinPath& path)
{
    Skin* skin = Skin::instance();
    // Needs a node with a value; nodes found without a value give the empty name.
    const SkinNode* node = skin ? skin->find_node(path, true) : nullptr;
    if (!node)
        return std::string();
    // Documents are checked in attach order, and the first whose tree holds the node, or a node
    // with the same value, gives the name.
    for (const Skin::AttachedDocument& entry : skin->attached()) {
        const ResRecord* record = entry.handle.record();
        // A record whose resource is not a SkinDocument is skipped.
        const auto* document = record ? dynamic_cast<const SkinDocument*>(record->m_resource.get()) : nullptr;
        if (document && document->root() && gives_value(*document->root(), *node))
            return entry.handle.id().m_name.str();
    }
    return std::string();
}

} // namespace vek

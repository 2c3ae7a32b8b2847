// The skin service: the one tree of settings merged from every attached
// skin document, the documents' macros, the skin functions that values call,
// and a cache of node lookups.
#pragma once

#include "skin/skinnode.h"
#include "skin/skinpath.h"

#include "res/reshandle.h"

#include "mainframe/service.h"

#include "base/exceptions.h"
#include "base/strcache.h"

#include <functional>
#include <list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vek {

namespace errors {
VEK_ERROR(RelativePathOperation, Skin, "operation on relative path '{0}'", SkinPath);
VEK_ERROR(NodeNotFound, Skin, "node '{0}' not found", SkinPath);
VEK_ERROR(FunctionNotDefined, Skin, "function {0} not defined", std::string);
VEK_ERROR(MacroNotDefined, Skin, "macro {0} not defined", std::string);
VEK_ERROR(MacroAlreadyDefined, Skin, "macro {0} already defined", std::string);
// A skin function would make a text too long to hold.
VEK_ERROR(ValueTooLong, Skin, "value of function {0} too long", std::string);
} // namespace errors

class SkinDocument;

class Skin : public Service {
public:
    // Flags of an attached document.
    enum {
        STORE_AT_SHUTDOWN = 1, // stored when the service stops
    };

    struct AttachedDocument {
        ResHandle<SkinDocument> handle;
        int flags;
    };

    // (arguments, path of the node being read) -> text.
    using Function = std::function<std::string(const std::vector<std::string>&, const SkinPath&)>;

    // The longest text a built-in function makes.
    static constexpr std::size_t k_max_value_length = 1 << 20;

    Skin();
    ~Skin() override;
    Skin(const Skin&) = delete;
    Skin& operator=(const Skin&) = delete;

    // Null while no service object exists.
    static Skin* instance();

    // Registers the loaders of skin documents and dictionaries, adds the
    // prefix "data/skin/" to the resource names, then runs the deferred
    // registrations in queue order.
    void init() override;
    // Stores the documents that ask for it, then drops every dictionary and
    // skin document record; the tree stays until the service goes.
    void shutdown() override;

    // Documents. A document is attached once: the entry is made before its
    // used documents and its nodes are merged, so that a chain of documents
    // that comes back to it does not attach it again.
    void attach(const ResHandle<SkinDocument>& handle);
    void attach_entry(SkinNode* target, const ResHandle<SkinDocument>& handle, int flags);
    bool is_attached(const ResHandle<SkinDocument>& handle);
    const std::vector<AttachedDocument>& attached() const { return m_attached; }

    // Macros and functions.
    void define_macro(const StrCache& name, const std::string& value);
    const std::string& get_macro(const StrCache& name) const;
    // Stores or replaces.
    void define_function(const StrCache& name, const Function& function, bool constant);
    bool is_constant_function(const StrCache& name) const;
    std::string call_function(const StrCache& name, const std::vector<std::string>& arguments,
                              const SkinPath& where) const;

    // Nodes. A relative path raises RelativePathOperation.
    SkinNode* root() { return &m_root; }
    // Null when nothing is found. Lookups without a value are cached.
    SkinNode* find_node(const SkinPath& path, bool need_value);
    // The value of the node at the path, inheritance included, evaluated
    // as if written at the path itself; NodeNotFound without one.
    void get_text(const SkinPath& path, std::string& out);
    std::string get_string(const SkinPath& path);
    // The names of the parent's children, inherited ones first, each once;
    // only those with the mark when its text is not empty.
    void enum_ids(const SkinPath& parent, std::list<StrCache>& out, const std::string& mark);
    // The node at the path, made with every missing one on the way.
    SkinNode* make_node(const SkinPath& path);
    void set_string(const SkinPath& path, const std::string& text);
    void set_mark(const SkinPath& path, const StrCache& mark);
    void clear_mark(const SkinPath& path);
    void add_base(const SkinPath& path, const SkinPath& base);
    // Reads child definitions from the text into the node.
    void add_text(const SkinPath& path, const std::string& text);
    // The first child of the last name; the empty path removes nothing.
    void remove_node(const SkinPath& path);

    // Drops every cached lookup: the cache holds plain pointers into the
    // tree, which any change of its shape may leave stale.
    void clear_cache();

private:
    void require_absolute(const SkinPath& path) const;
    // An entry holds the same document object.
    bool has_entry(const SkinDocument* document) const;

    using NodeCache = std::map<SkinPath, SkinNode*, std::less<SkinPath>,
                               PoolAllocator<std::pair<const SkinPath, SkinNode*>>>;
    using MacroMap = std::map<StrCache, std::string, std::less<StrCache>,
                              PoolAllocator<std::pair<const StrCache, std::string>>>;
    struct FunctionEntry {
        Function function;
        bool constant;
    };
    using FunctionMap = std::map<StrCache, FunctionEntry, std::less<StrCache>,
                                 PoolAllocator<std::pair<const StrCache, FunctionEntry>>>;

    SkinNode m_root;
    std::vector<AttachedDocument> m_attached;
    MacroMap m_macros;
    FunctionMap m_functions;
    NodeCache m_cache;
};

// Starts the service "skin" with the Mainframe, after "res"; and stops it.
void init_skin_service();
void shutdown_skin_service();

// The places of the deferred registrations in the start-up queue, in the
// order the service runs them. The queue does not follow the order in which
// C++ runs the static initialisers of different units, which the language
// leaves open: every registering unit names its place here.
enum class SkinInitSlot : int {
    skin_functions,         // the built-in functions
    window,                 // "window/window.sdt"
    image_sprite_variables, // the image sprite's skin variables and functions
    sprite_variables,       // the sprite's skin variables and functions
    art,                    // "art/art.sdt"
    sprites,                // "art/sprites.sdt"
    gldraw,                 // "gldraw/gldraw.sdt"
    audio,                  // "audio/audio.sdt"
    game,                   // "game/field.sdt", then the documents under "skin/game/"
    ui_variables,           // the UI units' skin variables
    ui,                     // "ui/ui.sdt", then "ui/controls.sdt"
};

using SkinInitFunction = std::function<void()>;

class SkinInitQueue {
public:
    // The program's queue, made on first use, so that static registrations
    // of any unit find it.
    static SkinInitQueue& global();

    void add(SkinInitSlot slot, const SkinInitFunction& function);
    // By slot; within a slot in the order of registration. An error ends the
    // run.
    void run() const;
    bool empty() const { return m_entries.empty(); }

private:
    struct Entry {
        SkinInitSlot slot;
        SkinInitFunction function;
    };
    std::list<Entry> m_entries;
};

// Queues a registration in the program's queue from a static initialiser.
struct register_skin_init {
    register_skin_init(SkinInitSlot slot, const SkinInitFunction& function);
};

SkinInitFunction skin_attach_deferred(const std::string& document);
SkinInitFunction skin_define_macro_deferred(const StrCache& name, const std::string& value);
SkinInitFunction skin_define_function_deferred(const StrCache& name, const Skin::Function& function,
                                               bool constant);

// On the running service.
bool skin_has_node(const SkinPath& path, bool need_value);
// Skin::get_text; without a service no node exists (NodeNotFound).
void skin_get_text(const SkinPath& path, std::string& out);
void skin_enum_ids(const SkinPath& parent, const std::string& mark, std::list<StrCache>& out);
void skin_write_strcache(const SkinPath& path, const StrCache& value);
// The name of the attached document that gave the value read at the path,
// through bases too, for messages about a bad value; empty when none did
// (a value set in code, or no service).
std::string skin_value_document(const SkinPath& path);

} // namespace vek

// The resource service: where resource files come from (sources and search
// prefixes), who turns them into objects (loaders by resource type), and the
// records of what is loaded, by type and name, with the register of every
// resource the program is known to use.
#pragma once

#include "res/resid.h"
#include "res/resloader.h"
#include "res/resrecord.h"
#include "res/ressource.h"

#include "mainframe/service.h"

#include "base/exceptions.h"
#include "base/signal.h"
#include "base/strcache.h"
#include "base/type.h"

#include <boost/function.hpp>

#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace vek {

class TStream;

namespace errors {
VEK_ERROR(NoResourceSources, Res, "no resource sources registered");
VEK_ERROR(NoResourceSourcesInRoot, Res, "no resource sources registered: the root file {0} names none", std::string);
VEK_ERROR(NoResourceLoaders, Res, "no suitable resource loaders registered for {0}", Type);
VEK_ERROR(NoResourceImageFound, Res, "no loadable resource image (file or e.t.c) found");
VEK_ERROR(NoResourceImageFoundInRoot, Res,
          "no loadable resource image (file or e.t.c) found: the root file {0} names the folder {1}, which does "
          "not exist",
          std::string, std::string);
VEK_ERROR(NoResourceImageFoundWithoutRoot, Res,
          "no loadable resource image (file or e.t.c) found: the root file {0} does not exist", std::string);
// The record is what the load had made when it failed: null unless the
// failure came from the resource's dependencies.
VEK_ERROR(ResourceFailedToLoad, Res, "resource {0} failed to load ({1})", ResDesc, std::string,
          SharedPtr<ResRecord>);
VEK_ERROR(CircularResourceDependency, Res, "resource {0} causes circular dependency {1}", ResDesc,
          std::list<ResDesc>);
VEK_ERROR(ResourceRecordNotInManager, Res, "resource {0} not in manager", ResDesc);
VEK_ERROR(ResourceUnstorable, Res, "resource {0} can not be stored", ResDesc);
} // namespace errors

// The record argument has no place in the message.
inline void write_error_arg(std::string&, const SharedPtr<ResRecord>&) {}

class Res : public Service {
public:
    // Constructor flags.
    enum {
        WATCH = 1, // sources reload the records of files that change
    };
    // Load flags, combinable.
    enum {
        FOUND_NAME = 1,      // the caller's description becomes the one found
        NO_DEPENDENCIES = 2, // the resource's dependencies are not loaded
        TRY = 4,             // nothing found is no error: "absent." and null
        NO_KEEP = 8,         // the record is not kept
        PRELOAD = NO_DEPENDENCIES | TRY,
    };

    // Called with a kept record, or with null by the register queries.
    using Predicate = boost::function<bool(const Type&, const ResID*, const ResRecord*)>;
    // Called with the fraction done; true stops the preloading.
    using Progress = boost::function<bool(float)>;
    using RecordMap = std::map<ResID, SharedPtr<ResRecord>>;
    using PathList = std::list<std::string>;
    using PathPosition = PathList::iterator;

    explicit Res(int flags);
    ~Res() override;

    // The one instance; null before it is made and after it is gone.
    static Res* instance();

    // Appends "data/" to the prefixes and reads the working folder's root file.
    void init() override;
    // Writes the register when it is managed, then shuts the sources down;
    // records, sources and loaders stay.
    void shutdown() override;

    int flags() const { return m_flags; }

    // Root and register files.
    void set_root(const std::string& path);
    const std::string& root() const { return m_root; }
    void read_register(const std::string& name);
    const std::string& register_file() const { return m_register_file; }
    bool managed() const { return m_manage; }

    // Sources and search prefixes.
    void add_source(const SharedPtr<ResSource>& source);
    void remove_source(ResSource* source);
    PathPosition add_path(const std::string& prefix);
    // Before the empty prefix made by the constructor.
    PathPosition insert_path(const std::string& prefix);
    void remove_path(PathPosition position);
    const PathList& paths() const { return m_paths; }
    // The base folder searched first while a handle loads; at most one, the
    // innermost, is searched at a time.
    void push_path(const std::string& base);
    void pop_path();

    // Pushes a non-empty base folder for its life.
    class BasePathScope {
    public:
        BasePathScope(Res& res, const std::string& base);
        ~BasePathScope();
        BasePathScope(const BasePathScope&) = delete;
        BasePathScope& operator=(const BasePathScope&) = delete;

    private:
        Res* m_res;
    };

    // Tries every source with every prefix in order; on success the name
    // becomes prefix + name. Writing modes refuse names that are absolute or
    // climb out with "..".
    SharedPtr<ResImage> open(std::string& name, int mode);
    bool resolve(std::string& name);
    bool to_resource_name(std::string& path);
    // Removes the longest prefix the name begins with.
    void strip_path(std::string& name);
    void collect_domains(std::map<StrCache, std::vector<StrCache>>& domains);

    // Loaders, asked in registration order within a type.
    void add_loader(const SharedPtr<ResLoader>& loader, const Type& type);
    void remove_loader(const ResLoader* loader);

    // Records.
    SharedPtr<ResRecord> load(ResDesc& desc, int flags);
    SharedPtr<ResRecord> find_record(const ResDesc& desc);
    // The empty description when the record is not kept.
    ResDesc find_desc(const ResRecord* record) const;
    void insert(const ResDesc& desc, const SharedPtr<ResRecord>& record);
    void add_ref(ResRecord* record);
    // One use less; a record nobody uses any more goes when its loader says so.
    void release(ResRecord* record);
    // Returns the number of records dropped.
    int drop(const Predicate& predicate);
    void reload(const Predicate& predicate);
    void store(const ResDesc& desc, const SharedPtr<ResRecord>& record);

    void for_each_record(const Type& type,
                         const boost::function<void(const ResDesc&, ResRecord*)>& f);
    void for_each_record(const boost::function<void(const ResDesc&, ResRecord*)>& f);
    void for_each_type(const boost::function<void(const Type&)>& f);
    void for_each_source(const boost::function<void(ResSource*)>& f);

    // The register.
    void preload(const Predicate& predicate, const Progress& progress);
    int count_unloaded(const Predicate& predicate);
    bool has_unloaded(const Predicate& predicate);
    int register_size() const;
    void list_register(const Type& type, TStream& stream);
    void for_each_registered(const boost::function<void(const ResDesc&)>& f);

    // Each record takes the tag current when it is loaded.
    void push_tag(const StrCache& tag);
    void pop_tag();
    StrCache current_tag() const;

    Signal<void(const ResDesc&, const ResRecord*)> loaded;
    Signal<void(const ResDesc&, const ResRecord*)> dropped;

private:
    struct Found {
        SharedPtr<ResRecord> record;
        ResID id;
    };
    Found find_kept(const ResDesc& desc);
    // Loads the record's dependencies inside the cycle guard.
    void load_dependencies(const ResDesc& desc, ResRecord& record);
    // Whether the register entry is not loaded and the predicate takes it.
    bool waiting(const Predicate& predicate, const Type& type, const ResID& id);
    void write_register();

    int m_flags;
    std::string m_root;
    // The root file was read and named no source.
    bool m_root_without_sources = false;
    // There was no root file: only its folder is searched.
    bool m_root_missing = false;
    // The folders of the root file's sources, in its order: a load that
    // finds nothing names the first that is missing.
    std::vector<std::string> m_root_folders;
    std::string m_register_file;
    std::map<Type, std::set<ResID>> m_register;
    bool m_manage = false;
    std::multimap<Type, SharedPtr<ResLoader>> m_loaders;
    std::vector<SharedPtr<ResSource>> m_sources;
    PathList m_paths;
    PathList m_base_paths;
    PathPosition m_default_path;
    std::map<Type, RecordMap> m_records;
    std::vector<StrCache> m_tags;
    std::list<ResDesc> m_loading;
};

// Starts the service "res" with the Mainframe, and stops it.
void init_res_service(int flags);
void shutdown_res_service();

// Drops the records of the map nobody uses; returns how many.
int purge_idle(Res::RecordMap& records);

// Ready-made predicates.
bool res_all_filter(const Type& type, const ResID* id, const ResRecord* record);
Res::Predicate res_type_filter(const Type& type);
Res::Predicate res_record_filter(const ResRecord* record);
Res::Predicate res_source_filter(const ResSource* source);
Res::Predicate res_tag_filter(const StrCache& tag);
Res::Predicate res_idle_filter(const Res::Predicate& predicate);

} // namespace vek

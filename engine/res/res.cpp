/*
 * The resource service keeps the sources, the search prefixes, the loaders by type, the kept
 * records and the register of used resources. A name is looked up source by source, each with
 * every prefix in m_paths order. load first looks for a kept record, then asks the type's loaders
 * in turn. It then points the new resource's dependency handles at the found file's folder, loads
 * those dependencies under the cycle guard in m_loading, keeps the record and registers it.
 * Handles count uses through add_ref and release, and the last release may drop the record through
 * drop.
 */
#include "res/res.h"

#include "res/reshandle.h"

#include "mainframe/mainframe.h"

#include "base/files.h"
#include "base/log.h"
#include "base/textio.h"

#include <algorithm>
#include <exception>

namespace vek {

namespace {

// Set by the constructor; the destructor clears it only while it still points at that instance.
Res* g_res = nullptr;

// Appended by init, so it is tried after the empty prefix and after any prefix add_path put in
// earlier.
const char* const k_data_path = "data/";

// Indents the log one step for the loads of a resource's dependencies; the
// step is given back however they end.
class TabScope {
public:
    // Every push here is matched by the pop in the destructor, which also runs while an exception
    // leaves the dependency loads.
    explicit TabScope(TStream& log) : m_log(log) { m_log << t_io::push_tab; }
    ~TabScope()
    {
        try {
            m_log << t_io::pop_tab;
        } catch (...) {
            // A log that fails to unindent must not turn into a second failure.
        }
    }
    TabScope(const TabScope&) = delete;
    TabScope& operator=(const TabScope&) = delete;

private:
    TStream& m_log;
};

// Names from data may not make a writing open land outside the sources'
// folders.
bool climbs_out(const std::string& name)
{
    const FilePath path(name);
    if (path.is_absolute())
        return true;
    const std::string& text = path.str();
    // The bound uses <=, so the part after the last "/" is checked too: "a/../b" splits into "a",
    // ".." and "b" and is refused.
    for (std::size_t begin = 0; begin <= text.size();) {
        std::size_t end = text.find('/', begin);
        if (end == std::string::npos)
            end = text.size();
        // Only a whole part equal to ".." counts: "a/..b" and "a/b.." pass.
        if (end - begin == 2 && text.compare(begin, 2, "..") == 0)
            return true;
        begin = end + 1;
    }
    return false;
}

bool is_writing(int mode)
{
    // Any one of the four flags makes an open writing.
    return (mode & (Buffer::CREATE | Buffer::APPEND | Buffer::WRITE | Buffer::TRUNCATE)) != 0;
}

} // namespace

Res::Res(int flags) : Service("res"), m_flags(flags)
{
    // The empty prefix lets bare names be found; m_default_path marks it so that insert_path puts
    // prefixes before it.
    m_paths.push_back(std::string());
    m_default_path = m_paths.begin();
    g_res = this;
}

Res::~Res()
{
    // Cleared first: the records' resources release their handles as they
    // go, and those must not reach a service that is half destroyed.
    if (g_res == this)
        g_res = nullptr;
}

Res* Res::instance()
{
    return g_res;
}

void Res::init()
{
    m_paths.push_back(k_data_path);
    // The root file is looked for in the working folder.
    set_root(api::current_dir().str() + "default.root");
}

void Res::shutdown()
{
    // The register is written only when it is managed.
    if (m_manage)
        write_register();
    for (const SharedPtr<ResSource>& source : m_sources)
        source->shutdown();
}

void Res::add_source(const SharedPtr<ResSource>& source)
{
    if (!source)
        return;
    m_sources.push_back(source);
    // A source is scanned as soon as it is added.
    source->scan();
}

void Res::remove_source(ResSource* source)
{
    for (auto it = m_sources.begin(); it != m_sources.end(); ++it) {
        if (it->get() == source) {
            // The copy keeps the source alive after erase, so shutdown runs on a live object.
            const SharedPtr<ResSource> removed = *it;
            m_sources.erase(it);
            removed->shutdown();
            return;
        }
    }
}

Res::PathPosition Res::add_path(const std::string& prefix)
{
    // The position stays valid for remove_path, since list iterators survive other inserts and
    // erases.
    return m_paths.insert(m_paths.end(), prefix);
}

Res::PathPosition Res::insert_path(const std::string& prefix)
{
    return m_paths.insert(m_default_path, prefix);
}

void Res::remove_path(PathPosition position)
{
    m_paths.erase(position);
}

void Res::push_path(const std::string& base)
{
    // There is one base slot at the front: the first push adds it and later pushes overwrite it.
    // Pushing "a/" then "b/" leaves "b/" at the front with the stack holding a/ and b/.
    if (m_base_paths.empty())
        m_paths.push_front(base);
    else
        m_paths.front() = base;
    m_base_paths.push_back(base);
}

void Res::pop_path()
{
    if (m_base_paths.empty()) {
        // An unmatched pop is reported and leaves the prefixes untouched.
        report_assertion("engine/res/res", 273, "Resource paths stack underflow.");
        return;
    }
    m_base_paths.pop_back();
    // Popping "b/" restores "a/" from the stack; popping the last one removes the front slot.
    if (m_base_paths.empty())
        m_paths.pop_front();
    else
        m_paths.front() = m_base_paths.back();
}

Res::BasePathScope::BasePathScope(Res& res, const std::string& base)
    : m_res(base.empty() ? nullptr : &res)
{
    if (m_res)
        m_res->push_path(base);
}

Res::BasePathScope::~BasePathScope()
{
    if (m_res)
        m_res->pop_path();
}

SharedPtr<ResImage> Res::open(std::string& name, int mode)
{
    // The check runs before any source is asked, so a refused name reaches none of them.
    if (is_writing(mode) && climbs_out(name)) {
        log() << "Refused to write outside the resource folders: " << name << t_io::endl;
        return nullptr;
    }
    // The order is source first: with sources S1 and S2 and prefixes "" and "data/", a name x is
    // tried as S1 x, S1 data/x, S2 x, then S2 data/x.
    for (const SharedPtr<ResSource>& source : m_sources) {
        for (const std::string& prefix : m_paths) {
            const std::string text = prefix + name;
            if (SharedPtr<ResImage> image = source->open(text, mode)) {
                name = text;
                return image;
            }
        }
    }
    return nullptr;
}

bool Res::resolve(std::string& name)
{
    for (const SharedPtr<ResSource>& source : m_sources) {
        for (const std::string& prefix : m_paths) {
            std::string text = prefix + name;
            // The source may rewrite text while resolving; the caller gets the rewritten text.
            if (source->resolve(text)) {
                name = text;
                return true;
            }
        }
    }
    return false;
}

bool Res::to_resource_name(std::string& path)
{
    for (const SharedPtr<ResSource>& source : m_sources) {
        if (source->to_resource_name(path))
            return true;
    }
    return false;
}

void Res::strip_path(std::string& name)
{
    std::size_t longest = 0;
    for (const std::string& prefix : m_paths) {
        // The empty prefix always matches with length 0. With prefixes "data/" and "data/gfx/",
        // "data/gfx/a.png" becomes "a.png".
        if (prefix.size() > longest && name.compare(0, prefix.size(), prefix) == 0)
            longest = prefix.size();
    }
    name = FilePath(name.substr(longest)).str();
}

void Res::collect_domains(std::map<StrCache, std::vector<StrCache>>& domains)
{
    domains.clear();
    for (const SharedPtr<ResSource>& source : m_sources) {
        // Sources are merged in order; a value already in a key's domain is skipped, so each
        // domain keeps the order in which values were first seen.
        for (const auto& [key, values] : source->keys) {
            std::vector<StrCache>& domain = domains[key];
            for (const StrCache& value : values) {
                if (std::find(domain.begin(), domain.end(), value) == domain.end())
                    domain.push_back(value);
            }
        }
    }
}

void Res::add_loader(const SharedPtr<ResLoader>& loader, const Type& type)
{
    // A multimap inserts equal keys after those already there, which is what keeps loaders in
    // registration order.
    m_loaders.emplace(type, loader);
}

void Res::remove_loader(const ResLoader* loader)
{
    // Every registration of the loader goes, whatever its type.
    for (auto it = m_loaders.begin(); it != m_loaders.end();)
        it = it->second.get() == loader ? m_loaders.erase(it) : std::next(it);
}

Res::Found Res::find_kept(const ResDesc& desc)
{
    const auto by_type = m_records.find(desc.m_type);
    if (by_type == m_records.end())
        return Found();
    const RecordMap& records = by_type->second;
    // The name is tried with each prefix in search order; the first kept non-null record wins, and
    // its prefixed id is returned so that FOUND_NAME can report it.
    for (const std::string& prefix : m_paths) {
        ResID id = desc.m_id;
        if (!prefix.empty())
            id.m_name = prefix + desc.m_id.m_name.str();
        const auto found = records.find(id);
        if (found != records.end() && found->second)
            return Found{found->second, id};
    }
    return Found();
}

SharedPtr<ResRecord> Res::find_record(const ResDesc& desc)
{
    return find_kept(desc).record;
}

ResDesc Res::find_desc(const ResRecord* record) const
{
    if (record) {
        // This is a linear scan over every kept record of every type.
        for (const auto& [type, records] : m_records) {
            for (const auto& [id, kept] : records) {
                if (kept.get() == record)
                    return ResDesc(type, id);
            }
        }
    }
    return ResDesc();
}

void Res::insert(const ResDesc& desc, const SharedPtr<ResRecord>& record)
{
    // Any record already kept under the same type and id is replaced.
    m_records[desc.m_type][desc.m_id] = record;
}

SharedPtr<ResRecord> Res::load(ResDesc& desc, int flags)
{
    // An empty description gives null without logging or raising.
    if (desc.empty())
        return nullptr;
    // A kept record returns at once: nothing is logged, no signal is emitted, and the register is
    // not touched.
    if (Found found = find_kept(desc); found.record) {
        if (flags & FOUND_NAME)
            desc.m_id = found.id;
        return found.record;
    }

    TStream& log = this->log();
    log << ((flags & TRY) ? "Trying to load (" : "Loading (") << desc << ")... ";

    SharedPtr<ResRecord> record;
    try {
        // A failure raised here and handled by an interceptor leaves nothing
        // to go on with: the load ends as if nothing was found.
        bool missing = false;
        if (m_sources.empty() && m_root_without_sources)
            missing = (flags & TRY) || raise(errors::NoResourceSourcesInRoot(m_root));
        else if (m_sources.empty())
            missing = (flags & TRY) || raise(errors::NoResourceSources());
        // The loader check runs only when the source checks have not already given up.
        if (!missing && m_loaders.find(desc.m_type) == m_loaders.end())
            missing = (flags & TRY) || raise(errors::NoResourceLoaders(desc.m_type));

        ResDesc copy;
        if (!missing) {
            // A copy of the registrations: a loader may add or remove loaders.
            std::vector<SharedPtr<ResLoader>> loaders;
            const auto range = m_loaders.equal_range(desc.m_type);
            for (auto it = range.first; it != range.second; ++it)
                loaders.push_back(it->second);
            for (const SharedPtr<ResLoader>& loader : loaders) {
                // Each loader starts from the caller's description, so changes a failed loader
                // made to its copy do not reach the next loader.
                copy = desc;
                record = loader->load(copy);
                if (record)
                    break;
            }
        }

        if (record) {
            // The record takes whatever tag is on top of the tag stack.
            record->m_tag = current_tag();
            log << "OK." << t_io::endl;
            if (Resource* resource = record->m_resource.get()) {
                // The folder of the name the loader found, which may carry a prefix, becomes the
                // base path of each dependency handle. Their loads then search that folder first,
                // so the dependencies of data/maps/a.map are looked for next to it.
                const FilePath folder(FilePath(copy.m_id.m_name).directory());
                resource->collect_dependencies(
                    [&folder](ResHandleBase& handle) { handle.set_base_path(folder); });
            }
            if (!(flags & NO_DEPENDENCIES)) {
                TabScope tab(log);
                // A dependency failure throws past the keeping below, so the record the catch
                // returns is neither kept nor registered.
                load_dependencies(copy, *record);
            }
            if (!(flags & NO_KEEP))
                m_records[copy.m_type][copy.m_id] = record;
            if (flags & FOUND_NAME)
                desc = copy;
            // The signal is emitted even under NO_KEEP.
            loaded.emit(copy, record.get());
            if (m_manage)
                m_register[copy.m_type].insert(copy.m_id);
            return record;
        }
        if (!missing && !(flags & TRY)) {
            // A damaged path in the root file shows only here, as every
            // file missing: the failure names the root and the folder.
            const auto gone = std::find_if(m_root_folders.begin(), m_root_folders.end(),
                                           [](const std::string& folder) { return !api::file_exists(folder); });
            if (gone != m_root_folders.end())
                raise(errors::NoResourceImageFoundInRoot(m_root, *gone));
            else if (m_root_missing)
                // Likely run from a folder other than the game's own.
                raise(errors::NoResourceImageFoundWithoutRoot(m_root));
            else
                raise(errors::NoResourceImageFound());
        }
    } catch (const std::exception& failure) {
        const std::string message = failure.what();
        log << "failed (" << message.c_str() << ")." << t_io::endl;
        // Anything derived from std::exception that is thrown in the try block ends here. It is
        // logged, then raised again as a load failure carrying the record made so far.
        const errors::ResourceFailedToLoad error(desc, message, record);
        raise(error);
        return record;
    }
    // This is reached when nothing was found under TRY, when a check above was handled, or when a
    // raise for a missing image returned without throwing.
    log << "absent." << t_io::endl;
    return nullptr;
}

void Res::load_dependencies(const ResDesc& desc, ResRecord& record)
{
    // m_loading holds the descriptions whose dependencies are being loaded, outermost first;
    // meeting one again means a cycle.
    for (const ResDesc& loading : m_loading) {
        if (loading == desc) {
            // When handled, the dependencies are not loaded: loading them
            // would only go round the cycle again.
            raise(errors::CircularResourceDependency(desc, m_loading));
            return;
        }
    }
    Resource* resource = record.m_resource.get();
    if (!resource)
        return;
    m_loading.push_back(desc);
    // The guard pops the entry even when a dependency load throws, so the stack never keeps a
    // finished load.
    struct Pop {
        std::list<ResDesc>& loading;
        ~Pop() { loading.pop_back(); }
    } pop{m_loading};
    resource->load_dependencies();
}

void Res::add_ref(ResRecord* record)
{
    if (record)
        ++record->m_use_count;
}

void Res::release(ResRecord* record)
{
    if (!record)
        return;
    // Nothing else happens until the count falls to zero.
    if (--record->m_use_count != 0)
        return;
    const SharedPtr<ResLoader> loader = record->m_loader.lock();
    // A record whose loader is gone stays kept; otherwise it goes only when its loader does not
    // want unused records kept.
    if (loader && !loader->keep_when_unused())
        drop(res_record_filter(record));
}

int Res::drop(const Predicate& predicate)
{
    TStream& log = this->log();
    // The dropped records die after the walk: a resource that goes may
    // release handles whose records go with it, which drops again.
    std::vector<SharedPtr<ResRecord>> doomed;
    int count = 0;
    for (auto& [type, records] : m_records) {
        for (auto it = records.begin(); it != records.end();) {
            // The predicate gets the record, so filters that need one can test it.
            if (!predicate(type, &it->first, it->second.get())) {
                ++it;
                continue;
            }
            // Listeners are told while the record is still kept.
            dropped.emit(ResDesc(type, it->first), it->second.get());
            log << "Dropped (" << it->first << ")." << t_io::endl;
            doomed.push_back(std::move(it->second));
            it = records.erase(it);
            ++count;
        }
    }
    log << "Unload complete. Dropped " << count << " files." << t_io::endl;
    doomed.clear();
    return count;
}

void Res::reload(const Predicate& predicate)
{
    // The records to look at, taken first: reloading loads, and loads add records.
    std::vector<std::pair<ResDesc, SharedPtr<ResRecord>>> matched;
    for (const auto& [type, records] : m_records) {
        for (const auto& [id, record] : records) {
            if (record && predicate(type, &id, record.get()))
                matched.emplace_back(ResDesc(type, id), record);
        }
    }
    for (const auto& [desc, record] : matched) {
        const SharedPtr<ResLoader> loader = record->m_loader.lock();
        // Records whose loader is gone, or whose loader reports them up to date, are left as they
        // are.
        if (!loader || loader->is_up_to_date(record.get(), desc))
            continue;
        ResDesc copy = desc;
        const SharedPtr<ResRecord> fresh = loader->load(copy);
        if (!fresh)
            continue;
        // The fresh record is not kept: its resource and time are moved into the existing record,
        // so the handles already holding it see the new resource.
        load_dependencies(copy, *fresh);
        record->m_resource = fresh->m_resource;
        record->m_time = fresh->m_time;
        log() << "Reloading (" << desc << ") OK." << t_io::endl;
    }
}

void Res::store(const ResDesc& desc, const SharedPtr<ResRecord>& record)
{
    const ResDesc found = find_desc(record.get());
    // An empty type means the record is not kept; the error names the caller's description.
    if (found.m_type.empty()) {
        raise(errors::ResourceRecordNotInManager(desc));
        return;
    }
    const SharedPtr<ResLoader> loader = record->m_loader.lock();
    // The loader gets the description the record is kept under, not the caller's.
    if (!loader || !loader->store(record.get(), found))
        raise(errors::ResourceUnstorable(desc));
}

void Res::for_each_record(const Type& type,
                          const boost::function<void(const ResDesc&, ResRecord*)>& f)
{
    const auto by_type = m_records.find(type);
    if (by_type == m_records.end())
        return;
    for (const auto& [id, record] : by_type->second)
        f(ResDesc(type, id), record.get());
}

void Res::for_each_record(const boost::function<void(const ResDesc&, ResRecord*)>& f)
{
    for (const auto& [type, records] : m_records) {
        for (const auto& [id, record] : records)
            f(ResDesc(type, id), record.get());
    }
}

void Res::for_each_type(const boost::function<void(const Type&)>& f)
{
    for (const auto& entry : m_records)
        f(entry.first);
}

void Res::for_each_source(const boost::function<void(ResSource*)>& f)
{
    for (const SharedPtr<ResSource>& source : m_sources)
        f(source.get());
}

bool Res::waiting(const Predicate& predicate, const Type& type, const ResID& id)
{
    // The predicate gets a null record here. Filters that need one, such as the tag, source and
    // idle filters, turn every entry down, while res_all_filter and the type filter pass them all.
    if (!predicate(type, &id, nullptr))
        return false;
    const auto by_type = m_records.find(type);
    // The entry is waiting when no record is kept under exactly its type and id.
    return by_type == m_records.end() || by_type->second.find(id) == by_type->second.end();
}

int Res::count_unloaded(const Predicate& predicate)
{
    int count = 0;
    for (const auto& [type, ids] : m_register) {
        for (const ResID& id : ids) {
            if (waiting(predicate, type, id))
                ++count;
        }
    }
    return count;
}

bool Res::has_unloaded(const Predicate& predicate)
{
    for (const auto& [type, ids] : m_register) {
        for (const ResID& id : ids) {
            if (waiting(predicate, type, id))
                return true;
        }
    }
    return false;
}

void Res::preload(const Predicate& predicate, const Progress& progress)
{
    // The entries are taken first: the progress function may run the main
    // loop, whose loads, drops and nested preloads change the register and
    // the records while this walk goes on.
    std::vector<ResDesc> pending;
    for (const auto& [type, ids] : m_register)
        for (const ResID& id : ids)
            if (waiting(predicate, type, id))
                pending.emplace_back(type, id);
    // The total shrinks as entries drop out, so the fraction is measured against what is left.
    int total = static_cast<int>(pending.size());
    int done = 0;
    for (ResDesc& desc : pending) {
        // Loaded meanwhile by someone else: no longer this walk's to count.
        if (!waiting(predicate, desc.m_type, desc.m_id)) {
            --total;
            continue;
        }
        // PRELOAD includes TRY, so a missing file gives null without an error, and its entry
        // leaves the register.
        if (load(desc, PRELOAD)) {
            ++done;
        } else {
            const auto by_type = m_register.find(desc.m_type);
            if (by_type != m_register.end())
                by_type->second.erase(desc.m_id);
            --total;
        }
        // With 4 pending entries, one absent and 2 loaded, total is 3 and the fraction is 2/3; a
        // total of 0 reports 1.
        const float fraction = total != 0 ? static_cast<float>(done) / static_cast<float>(total) : 1.0f;
        // A progress function that returns true stops the walk, and the count so far is logged.
        if (progress && progress(fraction))
            break;
    }
    log() << "Files preloaded: " << done << " of " << total << t_io::endl;
}

int Res::register_size() const
{
    int size = 0;
    for (const auto& entry : m_register)
        size += static_cast<int>(entry.second.size());
    return size;
}

void Res::list_register(const Type& type, TStream& stream)
{
    const auto found = m_register.find(type);
    if (found == m_register.end()) {
        stream << "No resources of type " << type << " found." << t_io::endl;
        return;
    }
    for (const ResID& id : found->second)
        stream << id << t_io::endl;
}

void Res::for_each_registered(const boost::function<void(const ResDesc&)>& f)
{
    for (const auto& [type, ids] : m_register) {
        for (const ResID& id : ids)
            f(ResDesc(type, id));
    }
}

void Res::push_tag(const StrCache& tag)
{
    m_tags.push_back(tag);
}

void Res::pop_tag()
{
    if (!m_tags.empty())
        m_tags.pop_back();
}

StrCache Res::current_tag() const
{
    // With no tags pushed, records get an empty tag.
    return m_tags.empty() ? StrCache() : m_tags.back();
}

void init_res_service(int flags)
{
    // If the service may not start, nothing is made and Res::instance stays null.
    if (!can_start_service("res"))
        return;
    Mainframe::instance()->register_service(SharedPtr<Service>(new Res(flags)));
}

void shutdown_res_service()
{
    Res* res = Res::instance();
    Mainframe* mainframe = Mainframe::instance();
    // This does nothing unless both the service and the Mainframe exist.
    if (res && mainframe)
        mainframe->unregister_service(SharedPtr<Service>(res));
}

int purge_idle(Res::RecordMap& records)
{
    std::vector<SharedPtr<ResRecord>> doomed;
    int count = 0;
    for (auto it = records.begin(); it != records.end();) {
        // Records in use stay; null entries and idle records are erased, and the doomed ones are
        // destroyed when the function returns, without signals or log lines.
        if (it->second && it->second->in_use()) {
            ++it;
            continue;
        }
        doomed.push_back(std::move(it->second));
        it = records.erase(it);
        ++count;
    }
    return count;
}

bool res_all_filter(const Type&, const ResID*, const ResRecord*)
{
    return true;
}

Res::Predicate res_type_filter(const Type& type)
{
    return [type](const Type& t, const ResID*, const ResRecord*) { return t == type; };
}

Res::Predicate res_record_filter(const ResRecord* record)
{
    return [record](const Type&, const ResID*, const ResRecord* r) { return r == record; };
}

Res::Predicate res_source_filter(const ResSource* source)
{
    return [source](const Type&, const ResID*, const ResRecord* r) {
        // A record whose source reference has expired never matches.
        return r && r->m_source.valid() && r->m_source.get() == source;
    };
}

Res::Predicate res_tag_filter(const StrCache& tag)
{
    return [tag](const Type&, const ResID*, const ResRecord* r) { return r && r->m_tag == tag; };
}

Res::Predicate res_idle_filter(const Res::Predicate& predicate)
{
    return [predicate](const Type& t, const ResID* id, const ResRecord* r) {
        // The wrapped predicate is asked only about kept records with no uses; a null record is
        // turned down, so in the register queries this filter is never met.
        return r && r->m_use_count == 0 && predicate(t, id, r);
    };
}

} // namespace vek

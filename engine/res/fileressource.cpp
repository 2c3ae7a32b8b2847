/*
 * Serves resources from one folder on disk. For a localized source it picks, at each folder level
 * and for the file itself, the variant whose "(...)" condition ranks highest under the global
 * configuration. index_folder lists a folder once, groups the entries by their name without the
 * condition and sorts each group by falling rank. find_variant then walks down depth first, trying
 * the variants in that order and backing out of a branch when it fails. A change to the
 * configuration, or to the watched folder, drops the index so Res can reload this source. scan
 * connects the signal and the poll task, and shutdown undoes both.
 */
#include "res/fileressource.h"

#include "res/res.h"

#include "mainframe/config.h"
#include "mainframe/mainframe.h"

#include "base/filebuffer.h"
#include "base/files.h"
#include "base/log.h"
#include "base/textio.h"

namespace vek {

namespace {

const char* const k_keys_file = "default.rinf";

// The name without its first "(...)" group.
std::string base_name(const std::string& name)
{
    // Only the first group is removed: "title(de).png" becomes "title.png" and "a(x)(y).png"
    // becomes "a(y).png". A "(" with no ")" after it leaves the name unchanged.
    const std::size_t open = name.find('(');
    if (open == std::string::npos)
        return name;
    const std::size_t close = name.find(')', open + 1);
    if (close == std::string::npos)
        return name;
    return name.substr(0, open) + name.substr(close + 1);
}

// Notes a condition that is no selection expression instead of letting it
// through: such a name is skipped, not read as a shorter expression.
class ConditionCheck : public SimpleExceptionInterceptor<errors::InvalidConfigCharacter> {
public:
    bool invalid() const { return !m_problem.empty(); }
    const std::string& problem() const { return m_problem; }

protected:
    int handle(const errors::InvalidConfigCharacter& error) override
    {
        // A parse can report several bad characters; only the first message is kept.
        if (m_problem.empty())
            m_problem = error.what();
        return 2;
    }

private:
    std::string m_problem;
};

// The ranks of Config, -1 when the condition does not hold; -2 with the
// reason when it is not a valid expression.
int rank_of(const std::string& condition, std::string& problem)
{
    // A name without a condition ranks 0 and is not parsed.
    if (condition.empty())
        return 0;
    // The check is built before the parse so that it sees the errors the parse raises.
    ConditionCheck check;
    ConfigExpression expression;
    Config::parse(condition, expression);
    if (check.invalid()) {
        problem = check.problem();
        return -2;
    }
    return global_config().rank(expression);
}

bool can_open(const std::string& path, int mode)
{
    // The file is opened and closed again only as a test, so a path that cannot be opened gives a
    // null image.
    const int fd = api::open_file(path, mode, 6);
    if (fd < 0)
        return false;
    api::close(fd);
    return true;
}

SharedPtr<ResImage> make_image(ResSource* source, const std::string& path, int mode, bool fresh)
{
    if (!can_open(path, mode))
        return nullptr;
    SharedPtr<ResImage> image(new ResImage);
    image->m_source = source;
    image->m_buffer = SharedPtr<Buffer>(new FileBuffer(mode, FilePath(path)));
    // An image opened with CREATE is stamped with the current time; the others take the file's
    // time.
    image->m_time = static_cast<int>(fresh ? current_time() : api::file_time(path));
    return image;
}

} // namespace

FileResSource::FileResSource(const std::string& folder, bool read_only, bool localized,
                             const std::string& condition)
    : m_folder(folder), m_read_only(read_only), m_localized(localized)
{
    m_root.m_condition = condition;
}

FileResSource::~FileResSource()
{
    // A source dropped without a shutdown must still leave the
    // configuration's signal.
    shutdown();
}

std::string FileResSource::full_path(const std::string& name) const
{
    return FilePath(name).is_absolute() ? name : m_folder + name;
}

void FileResSource::reset_index()
{
    m_root.m_state = Entry::UNLISTED;
    m_root.m_children.clear();
}

SharedPtr<ResImage> FileResSource::open(const std::string& name, int mode)
{
    // A read-only source refuses any mode with a bit beyond READ, for example READ|CREATE, and
    // returns null.
    if (m_read_only && (mode & ~Buffer::READ) != 0)
        return nullptr;
    const FilePath path(name);
    // Created, non-localized, absolute or already conditioned names skip the variant search and
    // open the literal path.
    if ((mode & Buffer::CREATE) || !m_localized || path.is_absolute() || has_condition(path))
        return make_image(this, full_path(path), mode, (mode & Buffer::CREATE) != 0);

    std::vector<std::string> folders;
    const std::string& text = path.str();
    std::size_t begin = 0;
    // The path "ui/menu/title.png" splits into the folders "ui/" and "menu/" and the file
    // "title.png".
    for (std::size_t slash = text.find('/'); slash != std::string::npos; slash = text.find('/', begin)) {
        folders.push_back(text.substr(begin, slash + 1 - begin));
        begin = slash + 1;
    }
    // The search appends the chosen entry names to this path, giving the real name on disk, such
    // as folder + "ui(mac)/title(de).png".
    std::string found = m_folder;
    if (!find_variant(0, folders, text.substr(begin), m_root, found))
        return nullptr;
    return make_image(this, found, mode, false);
}

void FileResSource::index_folder(const std::string& path, Entry& entry)
{
    if (entry.m_state != Entry::UNLISTED)
        return;
    // The root's own condition gates the whole source. When it does not match, the root is listed
    // with no children, so every lookup fails until the index is reset.
    if (&entry == &m_root && !global_config().matches(entry.m_condition)) {
        entry.m_state = Entry::LISTED;
        return;
    }
    std::vector<std::string> names;
    api::list_dir(FilePath(path + "*"), names, api::LIST_DIRS | api::LIST_FILES);
    for (const std::string& listed : names) {
        const std::string name = FilePath(listed).str();
        Entry child;
        // Names ending in "/" are folders. They stay unlisted until a lookup first goes into them.
        child.m_state = name.back() == '/' ? Entry::UNLISTED : Entry::FILE;
        child.m_name = name;
        child.m_condition = find_condition(name);
        std::string problem;
        child.m_rank = rank_of(child.m_condition, problem);
        if (child.m_rank == -2) {
            // One stray name must not break the lookups of its whole folder.
            log_channel("res") << "Skipped " << (path + name) << ": " << problem.c_str()
                               << t_io::endl;
            continue;
        }
        // A rank of -1 means the condition does not hold now; such a variant is left out of the
        // index.
        if (child.m_rank < 0)
            continue;
        // Variants are grouped by base name, so "ui(mac)/" and "ui/" both go under "ui/".
        std::list<Entry>& variants = entry.m_children[base_name(name)];
        auto before = variants.begin();
        // A new entry goes after every entry of equal or higher rank. This keeps the group in
        // falling rank and ties in listing order: with ranks [100, 0], a new 0 lands last.
        while (before != variants.end() && child.m_rank <= before->m_rank)
            ++before;
        variants.insert(before, std::move(child));
    }
    entry.m_state = Entry::LISTED;
}

bool FileResSource::find_variant(std::size_t level, const std::vector<std::string>& folders,
                                 const std::string& file, Entry& entry, std::string& path)
{
    // Levels below folders.size() match folders and that level matches the file, so going past it
    // means the whole path was found.
    if (level > folders.size())
        return true;
    index_folder(path, entry);
    const std::string& key = level < folders.size() ? folders[level] : file;
    const auto found = entry.m_children.find(key);
    if (found == entry.m_children.end())
        return false;
    const std::size_t length = path.size();
    for (Entry& candidate : found->second) {
        path += candidate.m_name;
        if (find_variant(level + 1, folders, file, candidate, path))
            return true;
        // When a higher-ranked folder variant does not hold the file, the path is cut back and the
        // next variant is tried.
        path.resize(length);
    }
    return false;
}

bool FileResSource::to_resource_name(std::string& path)
{
    if (path.compare(0, m_folder.size(), m_folder) != 0)
        return false;
    std::string rest = path.substr(m_folder.size());
    // Every "(...)" group is removed, not only the first: "ui(mac)/title(de).png" becomes
    // "ui/title.png". The search starts again at the same place because the text after it has
    // moved there.
    for (std::size_t open = rest.find('('); open != std::string::npos; open = rest.find('(', open)) {
        const std::size_t close = rest.find(')', open + 1);
        if (close == std::string::npos)
            break;
        rest.erase(open, close + 1 - open);
    }
    path = FilePath(rest).str();
    return true;
}

bool FileResSource::resolve(std::string& name)
{
    const std::string full = full_path(name);
    if (!api::file_exists(full))
        return false;
    name = full;
    return true;
}

void FileResSource::scan()
{
    // The connection is tagged with this, so disconnect(this) in shutdown removes it.
    global_config().changed().connect([this] { on_config_changed(); }, this);
    const std::string keys_path = m_folder + k_keys_file;
    // The keys file is optional; when it cannot be read, no keys are loaded.
    if (api::file_access(keys_path, 4)) {
        FileBuffer file(Buffer::READ, FilePath(keys_path));
        TStream stream(&file);
        read_keys(stream);
    }
    Res* res = Res::instance();
    if (res && (res->flags() & Res::WATCH)) {
        m_watch = api::watch_open(FilePath(m_folder));
        if (m_watch != -1 && Mainframe::instance())
            m_task_owner = Mainframe::instance()->add_task([this] { poll(); }, 500, TASK_PERIODIC);
    }
}

void FileResSource::read_keys(TStream& stream)
{
    while (!stream.eof()) {
        if (stream.read_token() != "KEY") {
            // An unknown token is reported and skipped, and reading goes on with the next token.
            stream.error("unknown directive");
            continue;
        }
        const StrCache key = stream.read_strcache();
        stream.expect("DOMAIN");
        stream.expect("{");
        std::vector<StrCache> values;
        while (!stream.eof() && !stream.peek_is("}"))
            values.push_back(stream.read_strcache());
        stream.expect("}");
        // A key given twice keeps only its last list.
        keys[key] = std::move(values);
    }
}

void FileResSource::shutdown()
{
    api::watch_close(m_watch);
    m_watch = -1;
    // The owner is cleared afterwards, so the destructor's second call to shutdown removes nothing
    // again.
    if (m_task_owner) {
        if (Mainframe* mainframe = Mainframe::instance())
            mainframe->remove_tasks(m_task_owner);
        m_task_owner = nullptr;
    }
    global_config().changed().disconnect(this);
}

void FileResSource::on_config_changed()
{
    // The ranks depend on the configuration, so the whole index is dropped and rebuilt on the next
    // open.
    reset_index();
    Res* res = Res::instance();
    if (res && (res->flags() & Res::WATCH))
        res->reload(res_source_filter(this));
}

void FileResSource::poll()
{
    // Without an open watch there is nothing to poll.
    if (m_watch == -1 || !api::watch_changed(m_watch))
        return;
    reset_index();
    if (Res* res = Res::instance())
        res->reload(res_source_filter(this));
}

} // namespace vek

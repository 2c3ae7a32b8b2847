// A folder of the file system as a resource source. A localized source
// resolves names through conditional variants: a file or folder whose name
// carries a selection expression in parentheses, as title(de).png or
// menu(hd)/, stands in for the plain name when the configuration holds it,
// the variant of highest rank first, folder by folder.
#pragma once

#include "res/ressource.h"

#include <list>
#include <map>
#include <string>
#include <vector>

namespace vek {

class TStream;

class FileResSource : public ResSource {
public:
    // One node of the variant index.
    struct Entry {
        enum State {
            FILE = 0,     // nothing to list
            UNLISTED = 1, // a folder not listed yet
            LISTED = 2,
        };

        int m_state = UNLISTED;
        // As listed, with its condition group; folders end with "/".
        std::string m_name;
        // The text inside the name's parentheses; empty for plain names.
        std::string m_condition;
        // The rank of the condition when the folder was listed.
        int m_rank = 0;
        // By base name (the name without its condition group), the variants
        // whose condition held, highest rank first, ties in listing order.
        std::map<std::string, std::list<Entry>> m_children;
    };

    // The folder ends with "/"; the condition switches a localized source
    // off when it does not hold.
    FileResSource(const std::string& folder, bool read_only, bool localized,
                  const std::string& condition);
    ~FileResSource() override;

    SharedPtr<ResImage> open(const std::string& name, int mode) override;
    bool to_resource_name(std::string& path) override;
    bool resolve(std::string& name) override;
    // Follows configuration changes, reads "default.rinf" and, with the
    // service's watch flag, watches the folder.
    void scan() override;
    void shutdown() override;

    // The name itself when absolute, else folder + name.
    std::string full_path(const std::string& name) const;
    // Forgets every listing; the next lookups list the folders again.
    void reset_index();

    // The "default.rinf" declarations: KEY key DOMAIN { value ... }.
    void read_keys(TStream& stream);

    const std::string& folder() const { return m_folder; }
    bool read_only() const { return m_read_only; }
    bool localized() const { return m_localized; }
    const std::string& condition() const { return m_root.m_condition; }

private:
    void index_folder(const std::string& path, Entry& entry);
    // Walks the components from level `level` down; `path` holds the folder
    // reached and, on success, the file found.
    bool find_variant(std::size_t level, const std::vector<std::string>& folders,
                      const std::string& file, Entry& entry, std::string& path);
    void on_config_changed();
    void poll();

    std::string m_folder;
    bool m_read_only;
    bool m_localized;
    const void* m_task_owner = nullptr;
    int m_watch = -1;
    Entry m_root;
};

} // namespace vek

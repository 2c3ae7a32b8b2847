// The root file, which lists the sources, and the register file, which
// lists every resource by type.
#include "res/res.h"

#include "res/fileressource.h"

#include "base/filebuffer.h"
#include "base/files.h"
#include "base/stringtstream.h"
#include "base/textio.h"

#include <stdexcept>

namespace vek {

void Res::set_root(const std::string& path)
{
    // Setting the current root again changes nothing, so the existing sources are not shut down
    // and rebuilt.
    if (path == m_root)
        return;
    for (const SharedPtr<ResSource>& source : m_sources)
        source->shutdown();
    m_sources.clear();
    m_root = path;
    m_root_without_sources = false;
    m_root_folders.clear();

    const FilePath root(path);
    const std::string folder = root.directory();
    // A missing root file leaves the folder itself as the only source: writable, not localized and
    // with no condition.
    m_root_missing = !api::file_exists(root);
    if (m_root_missing) {
        add_source(SharedPtr<ResSource>(new FileResSource(folder, false, false, std::string())));
        return;
    }

    FileBuffer file(Buffer::READ, root);
    TStream stream(&file);
    // Unknown entries are reported through stream.error, and reading then goes on with the next
    // token.
    while (!stream.eof()) {
        const std::string entry = stream.read_token();
        if (entry == "SOURCE") {
            const std::string kind = stream.read_token();
            if (kind != "FILE") {
                stream.error((kind + " unknown source type").c_str());
                continue;
            }
            const FilePath source_path = stream.read_path();
            bool read_only = false;
            bool localized = false;
            std::string condition;
            // The flags may come in any order and may repeat; the loop ends at the first other
            // token, and a repeated CONDITION keeps its last token.
            for (;;) {
                if (stream.peek_is("READ_ONLY")) {
                    stream.skip();
                    read_only = true;
                } else if (stream.peek_is("LOCALIZED")) {
                    stream.skip();
                    localized = true;
                } else if (stream.peek_is("CONDITION")) {
                    stream.skip();
                    condition = stream.read_token();
                } else {
                    break;
                }
            }
            // A relative source is joined to the root's folder, so "textures" becomes that folder
            // followed by "textures/".
            std::string source_folder =
                source_path.is_absolute() ? source_path.str() : folder + source_path.str();
            // Names are appended to the folder: without its "/" every name
            // would run into the folder's own.
            if (!source_folder.empty() && source_folder.back() != '/')
                source_folder += '/';
            m_root_folders.push_back(source_folder);
            add_source(SharedPtr<ResSource>(
                new FileResSource(source_folder, read_only, localized, condition)));
        } else if (entry == "REGISTER") {
            // The register is read as soon as its entry is met, before any SOURCE entry that comes
            // after it is added.
            read_register(stream.read_path());
            // Without MANAGE this turns management off, so the last REGISTER entry decides.
            m_manage = stream.peek_is("MANAGE");
            if (m_manage)
                stream.skip();
        } else {
            stream.error((entry + " unknown operand.").c_str());
        }
    }
    // True only when a root file exists but declares no source.
    m_root_without_sources = m_sources.empty();
}

void Res::read_register(const std::string& name)
{
    // The name is kept even when the file cannot be opened, so write_register still targets it;
    // the old contents are dropped first.
    m_register_file = name;
    m_register.clear();
    const SharedPtr<ResImage> image = open(m_register_file, Buffer::READ);
    if (!image)
        return;
    TStream stream(image->m_buffer.get());
    int total = 0;
    // RES lines before the first TYPE are skipped. The pointer stays valid because inserting into
    // a std::map does not move its elements.
    std::set<ResID>* block = nullptr;
    while (!stream.eof()) {
        const std::string token = stream.read_token();
        if (token == "TYPE") {
            block = &m_register[stream.read_type()];
        } else if (token == "RES" && block) {
            ResID id;
            id.read_text(stream);
            // A repeated id is kept once in the set but counted each time: two equal RES lines
            // give a set of 1 and a total of 2.
            block->insert(id);
            ++total;
        }
    }
    log() << "New register file: " << FilePath(m_register_file) << ", files total: " << total
          << t_io::endl;
}

// Written beside the old file and renamed over it, so that a failure part
// way leaves the old register whole; failures are logged.
void Res::write_register()
{
    TStream& log = this->log();
    std::string temp;
    bool made = false;
    try {
        // Where the existing file can be written, found without emptying it.
        std::string name = m_register_file;
        SharedPtr<ResImage> image = open(name, Buffer::WRITE);
        // Only a file-backed buffer gives a path to replace; any other buffer kind counts as not
        // writable.
        const FileBuffer* found = image ? dynamic_cast<const FileBuffer*>(image->m_buffer.get()) : nullptr;
        if (!found) {
            log << "Register file " << FilePath(m_register_file)
                << " not written: no writable file found." << t_io::endl;
            return;
        }
        const std::string path = found->path().str();
        // The opened file is let go here, so it is not held open while it is replaced.
        image = nullptr;

        StringTStream text;
        // Types come in map order and ids in ResID order (name bytes, then number), with a blank
        // line after each type block.
        for (const auto& [type, ids] : m_register) {
            text << "TYPE " << type << t_io::endl;
            for (const ResID& id : ids)
                text << "RES " << id << t_io::endl;
            text << t_io::endl;
        }

        temp = path + ".tmp";
        {
            FileBuffer out(Buffer::CREATE | Buffer::WRITE | Buffer::TRUNCATE, FilePath(temp));
            // Set only once the temporary file exists, so the catch removes only a file this call
            // made.
            made = true;
            const int size = static_cast<int>(text.str().size());
            if (out.write(text.str().data(), size) != size)
                throw std::runtime_error("short write to " + temp);
        }
        if (!api::rename_file(temp, path))
            throw std::runtime_error("cannot rename " + temp + " to " + path);
    } catch (const std::exception& failure) {
        log << "Register file " << FilePath(m_register_file) << " not written: " << failure.what()
            << t_io::endl;
        // The half-written temporary file is removed; the old register stays as it was.
        if (made)
            api::remove_file(temp);
    }
}

} // namespace vek

// The shipped skin documents: the UI documents as one text, read once, which
// targets add before their input, so that nodes can take the shipped base
// nodes; and every document, to seed the document readers. The target
// defines VEK_SKIN_FOLDER.
#pragma once

#include "skin/skin.h"

#include "base/exceptions.h"

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace vek {
namespace fuzz {

inline std::string shipped_document(const std::string& name)
{
    std::ifstream file(std::string(VEK_SKIN_FOLDER) + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

inline const std::string& shipped_ui_documents()
{
    static const std::string text = [] {
        std::string all;
        for (const char* name : {"ui/ui.sdt", "ui/controls.sdt"})
            all += shipped_document(name) + "\n";
        return all;
    }();
    return text;
}

// Every "sdt" file under the skin folder, by its name there with "_" for
// "/", as a seed is named.
inline std::map<std::string, std::string> shipped_documents()
{
    std::map<std::string, std::string> documents;
    const std::filesystem::path folder(VEK_SKIN_FOLDER);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file() && entry.path().extension() == ".sdt") {
            const std::string name = entry.path().lexically_relative(folder).generic_string();
            std::string seed = name;
            std::replace(seed.begin(), seed.end(), '/', '_');
            documents[seed] = shipped_document(name);
        }
    }
    return documents;
}

// The shipped documents, then the input's definitions below the parent
// node; false when either does not parse.
inline bool add_over_shipped_ui(Skin& skin, const char* parent, const std::uint8_t* data, std::size_t size)
{
    try {
        skin.add_text(SkinPath(), shipped_ui_documents());
        skin.add_text(SkinPath(parent), std::string(reinterpret_cast<const char*>(data), size));
    } catch (const Exception&) {
        return false;
    }
    return true;
}

} // namespace fuzz
} // namespace vek

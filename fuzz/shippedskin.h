// The shipped UI documents as one text, read once: targets add it before
// their input, so that nodes can take the shipped base nodes. The target
// defines VEK_SKIN_FOLDER.
#pragma once

#include "skin/skin.h"

#include "base/exceptions.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

namespace vek {
namespace fuzz {

inline const std::string& shipped_ui_documents()
{
    static const std::string text = [] {
        std::string all;
        for (const char* name : {"ui/ui.sdt", "ui/controls.sdt"}) {
            std::ifstream file(std::string(VEK_SKIN_FOLDER) + name, std::ios::binary);
            std::ostringstream bytes;
            bytes << file.rdbuf();
            all += bytes.str() + "\n";
        }
        return all;
    }();
    return text;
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

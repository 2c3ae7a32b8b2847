#include "skin/textpreprocessor.h"

#include "base/encoding.h"
#include "base/log.h"
#include "skin/dictionary.h"

namespace vek {

namespace {

// In kind order: a word, a name, a comment.
const wchar_t* const k_prefixes[] = {L"#", L"&", L"/"};
constexpr int k_prefix_count = 3;
constexpr int k_no_macro = 3;
constexpr std::size_t k_none = std::wstring::npos;

} // namespace

std::size_t expand_macro(std::wstring& text, std::size_t open, std::size_t body, std::size_t end,
                         int kind, const TextResolver& resolver)
{
    const std::wstring key = text.substr(body, end - 1 - body);
    std::wstring expansion;
    // The scan goes on over a value taken as written, not into it.
    bool as_written = false;
    switch (kind) {
    case 0:
        if (const std::wstring* word = dictionary_word(key))
            expansion = *word;
        else
            expansion = L"!#" + key + L"!";
        break;
    case 1: {
        std::string name;
        locale_wide_to_bytes(key, name, nullptr);
        std::string value;
        if (!resolver || !resolver(name, value))
            value = "!&" + name + "!";
        as_written = !value.empty() && value[0] == k_value_as_written;
        decode_bytes(as_written ? value.substr(1) : value, Encoding::utf8, expansion, Encoding::utf16);
        break;
    }
    case 2:
        break;
    default:
        report_assertion("engine/skin/textpreprocessor", __LINE__, "Unknown macros type");
        return end;
    }
    text.replace(open, end - open, expansion);
    return as_written ? open + expansion.size() : open;
}

void preprocess_text(const std::string& in, std::wstring& out, const TextResolver& resolver)
{
    locale_bytes_to_wide(in, out, nullptr);

    std::size_t open = k_none;
    std::size_t body = k_none;
    int kind = k_no_macro;
    int expansions = 0;
    std::size_t i = 0;
    while (i < out.size()) {
        if (open == k_none) {
            if (out[i] == L'{') {
                open = i;
                body = i + 1;
            }
            ++i;
        } else if (i == body) {
            // Once a prefix has matched, the body's first character is
            // compared again, as two characters against one: it never
            // matches and is never taken for the closing brace.
            int matched = k_no_macro;
            for (int k = 0; k < k_prefix_count; ++k) {
                if (out.compare(open + 1, body - open, k_prefixes[k]) == 0) {
                    matched = k;
                    break;
                }
            }
            if (matched != k_no_macro) {
                kind = matched;
                ++body;
            } else if (body == open + 1) {
                open = body = k_none;
                kind = k_no_macro;
            }
            ++i;
        } else if (out[i] == L'}') {
            if (kind != 2 && expansions++ == k_macro_expansion_limit)
                break;
            // The scan goes on at the expansion's start, so that macros the
            // expansion brings are expanded in turn.
            i = expand_macro(out, open, body, i + 1, kind, resolver);
            open = body = k_none;
            kind = k_no_macro;
        } else {
            ++i;
        }
    }
}

} // namespace vek

// The wide text stream and the decoding conversions, on any bytes.
//
// Checks beside the sanitizers: the wide stream's tokens, lines and errors
// are the same whatever buffer holds the bytes (memory, a string, or a
// wrapping buffer that passes each byte on); a token
// written as a quoted string reads back as the same token. Decoded text
// encodes again: UTF-8 and the current locale's one-to-one mapping give back
// the very bytes when the decoding raised no error; a code page or a locale
// table (whose undefined bytes read as blanks) gives bytes that decode to the
// same text; a recoding without error decodes to what the source decodes to.
#include "fuzz.h"
#include "transcript.h"

#include "base/encoding.h"
#include "base/membuffer.h"
#include "base/parsebuffer.h"
#include "base/wtextio.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vek {
namespace fuzz {

namespace {

std::wstring wide_transcript(Buffer& buffer, std::vector<std::wstring>* tokens)
{
    return transcript<WStream, errors::WSyntax>(buffer, tokens);
}

std::string written_units(const std::wstring& text)
{
    MemBuffer buffer(Buffer::WRITE | Buffer::CREATE);
    WStream out(&buffer);
    out << text;
    return std::string(buffer.data(), static_cast<std::size_t>(buffer.size()));
}

void check_quoted_round_trip(const std::wstring& token)
{
    // A written string ends at its first zero unit; "#EOF#" quoted still
    // reads as the end of the input.
    if (token.find(L'\0') != std::wstring::npos || token == L"#EOF#")
        return;
    expect_no_error("a quoted wide token reads back", [&] {
        const std::string bytes = written_units(token);
        MemBuffer buffer(Buffer::READ, bytes.data(), static_cast<int>(bytes.size()));
        WStream in(&buffer);
        VEK_FUZZ_CHECK(!in.eof() && in.read_token() == token);
        VEK_FUZZ_CHECK(in.eof());
    });
}

void check_stream(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::wstring> tokens;
    MemBuffer memory(Buffer::READ, data, static_cast<int>(size));
    const std::wstring expected = wide_transcript(memory, &tokens);
    StringBuffer string_buffer(std::string(reinterpret_cast<const char*>(data), size));
    VEK_FUZZ_CHECK(wide_transcript(string_buffer, nullptr) == expected);
    MemBuffer inner(Buffer::READ, data, static_cast<int>(size));
    debug::ParseBuffer wrapper(&inner, "fuzz");
    VEK_FUZZ_CHECK(wide_transcript(wrapper, nullptr) == expected);

    for (const std::wstring& token : tokens)
        check_quoted_round_trip(token);
}

std::wstring decoded(const std::string& bytes, Encoding from)
{
    std::wstring text;
    decode_bytes(bytes, from, text, Encoding::utf16);
    return text;
}

std::string encoded(const std::wstring& text, Encoding to)
{
    std::string bytes;
    encode_wide(text, Encoding::utf16, bytes, to);
    return bytes;
}

void check_decoding(const std::string& bytes, Encoding from)
{
    ErrorCount errors;
    const std::wstring text = decoded(bytes, from);
    const bool clean = errors.count == 0;
    expect_no_error("decoded text encodes again", [&] {
        const std::string again = encoded(text, from);
        if (from == Encoding::utf8 || from == Encoding::ascii_default)
            VEK_FUZZ_CHECK(!clean || again == bytes);
        VEK_FUZZ_CHECK(decoded(again, from) == text);
    });
}

void check_recoding(const std::string& bytes)
{
    ErrorCount errors;
    std::string out;
    recode_bytes(bytes, Encoding::utf8, out, Encoding::ascii_cp1252);
    if (errors.count != 0)
        return;
    expect_no_error("recoded text decodes alike", [&] {
        VEK_FUZZ_CHECK(decoded(out, Encoding::ascii_cp1252) == decoded(bytes, Encoding::utf8));
    });
}

void check_locale(const std::string& bytes, const char* locale)
{
    std::wstring text;
    locale_bytes_to_wide(bytes, text, locale);
    expect_no_error("locale text converts back", [&] {
        std::string again;
        VEK_FUZZ_CHECK(locale_wide_to_bytes(text, again, locale));
        // The current locale maps the bytes one to one.
        VEK_FUZZ_CHECK(locale || again == bytes);
        std::wstring text_again;
        locale_bytes_to_wide(again, text_again, locale);
        VEK_FUZZ_CHECK(text_again == text);
    });
}

const Encoding k_decodings[] = {Encoding::ascii_default, Encoding::ascii_cp1250, Encoding::ascii_cp1251,
                                Encoding::ascii_cp1252, Encoding::utf8};
const char* const k_locales[] = {nullptr, ".1251", ".1252"};

// Each part on its own: one that fails leaves the others to run.
template <class F>
void guarded(F&& f)
{
    try {
        f();
    } catch (const Exception&) {
    }
}

} // namespace

void run(const std::uint8_t* data, std::size_t size)
{
    guarded([&] { check_stream(data, size); });
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (Encoding from : k_decodings)
        guarded([&] { check_decoding(bytes, from); });
    guarded([&] { check_recoding(bytes); });
    for (const char* locale : k_locales)
        guarded([&] { check_locale(bytes, locale); });
}

void write_seeds(Seeds& seeds)
{
    const std::wstring cyrillic = L"\x041F\x0440\x0438\x0432\x0435\x0442";
    const std::wstring cjk = L"\x4E2D\x6587\x5B57";
    {
        MemBuffer buffer(Buffer::WRITE | Buffer::CREATE);
        WStream out(&buffer);
        out << L"section" << t_io::open_block << t_io::endl << t_io::push_tab;
        out << L"plain " << std::wstring(L"value") << t_io::endl;
        out << L"quoted " << std::wstring(L"a \"b\" \\ c\r\nnext\tline") << t_io::endl;
        out << L"empty " << std::wstring() << t_io::endl;
        out << L"group [a [b] \"]\" c]" << t_io::endl;
        out << cyrillic << L" " << std::wstring(cjk) << L" " << cjk.c_str() << t_io::endl;
        out << L"inner" << t_io::open_block << t_io::endl << t_io::push_tab;
        out << L"numbers -12.5e-3 +5 a/b" << t_io::endl;
        out << t_io::pop_tab << t_io::close_block << t_io::endl;
        out << t_io::pop_tab << t_io::close_block << t_io::endl;
        seeds.add("stream", std::string(buffer.data(), static_cast<std::size_t>(buffer.size())));
    }
    // What only hands write: comments, line continuations, units with the top bit set.
    {
        MemBuffer buffer(Buffer::WRITE | Buffer::CREATE);
        WStream out(&buffer);
        out << L"a // line comment\r\nb /* block * / comment */ c\n\"x\\\r\ny\"\n";
        out.write_char(static_cast<int>(0x80000000u));
        out << L"[line\nbreak]";
        seeds.add("hand", std::string(buffer.data(), static_cast<std::size_t>(buffer.size())));
    }
    // Texts in each byte encoding, and every byte once.
    const std::wstring latin = L"Caf\x00E9 \x20AC 5 \x0160koda \x017D";
    const struct {
        const char* name;
        std::wstring text;
        Encoding to;
    } texts[] = {
        {"cp1250", latin, Encoding::ascii_cp1250},
        {"cp1251", cyrillic + L" \x0401\x044F", Encoding::ascii_cp1251},
        {"cp1252", L"Caf\x00E9 \x20AC \x0178\x00FF", Encoding::ascii_cp1252},
        {"utf8", latin + L" " + cyrillic + L" " + cjk + L" \x1F600\x10FFFF", Encoding::utf8},
        {"default", L"Caf\x00E9 \x0080\x00FF", Encoding::ascii_default},
    };
    for (const auto& text : texts)
        seeds.add(text.name, encoded(text.text, text.to));
    std::string all;
    for (int b = 0; b < 0x100; ++b)
        all += static_cast<char>(b);
    seeds.add("bytes", all);
}

} // namespace fuzz
} // namespace vek

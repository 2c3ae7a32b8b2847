// The text stream: tokenising and the value reads over any bytes.
//
// Checks beside the sanitizers: the tokens, lines and errors are the same
// whatever buffer holds the text (a string, memory, or a wrapping buffer that
// passes each byte on); a token written as a quoted string reads back as the
// same token. (Numbers written back are checked by numbers_paths.)
#include "fuzz.h"
#include "transcript.h"

#include "base/filepath.h"
#include "base/membuffer.h"
#include "base/parsebuffer.h"
#include "base/strcache.h"
#include "base/stringtstream.h"
#include "base/type.h"
#include "base/typeregistry.h"

#include <boost/lexical_cast.hpp>

#include <string>
#include <vector>

namespace vek {
namespace fuzz {

namespace {

std::string text_transcript(Buffer& buffer, std::vector<std::string>* tokens)
{
    return transcript<TStream, errors::Syntax>(buffer, tokens);
}

// Each value reader in turn on the tokens of the text.
void read_values(const std::string& text)
{
    StringBuffer buffer(text);
    TStream stream(&buffer);
    for (int i = 0; !stream.eof(); ++i) {
        switch (i % 9) {
        case 0:
            stream.read_int();
            break;
        case 1:
            try {
                stream.read_float();
            } catch (const boost::bad_lexical_cast&) {
                // The converter's own error for a token that is no float.
            }
            break;
        case 2:
            stream.read_bool();
            break;
        case 3:
            stream.read_strcache();
            break;
        case 4:
            stream.read_type();
            break;
        case 5:
            stream.read_path();
            break;
        case 6:
            if (stream.peek_is_manip(t_io::open_block))
                stream >> t_io::open_block;
            else
                stream.expect("}");
            break;
        case 7:
            stream.peek();
            stream.skip_n(2);
            break;
        default:
            stream.reload();
            break;
        }
    }
}

void check_quoted_round_trip(const std::string& token)
{
    // "#EOF#" quoted still reads as the end of the input.
    if (token == "#EOF#")
        return;
    expect_no_error("a quoted token reads back", [&] {
        StringTStream out;
        out.write_string(token);
        // Not StringTStream's reading form: the token may hold zero bytes.
        StringBuffer quoted(out.str());
        TStream in(&quoted);
        VEK_FUZZ_CHECK(!in.eof() && in.read_token() == token);
        VEK_FUZZ_CHECK(in.eof());
    });
}

} // namespace

void run(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    std::vector<std::string> tokens;
    StringBuffer string_buffer(text);
    const std::string expected = text_transcript(string_buffer, &tokens);
    MemBuffer memory(Buffer::READ, data, static_cast<int>(size));
    VEK_FUZZ_CHECK(text_transcript(memory, nullptr) == expected);
    MemBuffer inner(Buffer::READ, data, static_cast<int>(size));
    debug::ParseBuffer wrapper(&inner, "fuzz");
    VEK_FUZZ_CHECK(text_transcript(wrapper, nullptr) == expected);

    for (const std::string& token : tokens)
        check_quoted_round_trip(token);

    read_values(text);
}

void write_seeds(Seeds& seeds)
{
    {
        StringTStream out;
        out << "section" << t_io::open_block << t_io::endl << t_io::push_tab;
        out << "name " << std::string("plain") << t_io::endl;
        out << "quoted " << std::string("a \"b\" \\ c\r\nnext\tline") << t_io::endl;
        out << "empty " << std::string() << t_io::endl;
        out << "numbers " << 0 << " " << -12 << " " << 2147483647 << " " << 4000000000u << t_io::endl;
        out << "floats " << 0.5f << " " << 0.1f << " " << -3.0f << " " << 1e10f << " " << 1e-7f << " "
            << 3.4028235e38f << " " << 1.17549435e-38f << t_io::endl;
        out << "flags " << true << " " << false << t_io::endl;
        out << "name " << StrCache("interned") << " " << Type::from_name("vek::Node") << t_io::endl;
        out << "path " << FilePath("Data\\Skins\\Main.SDT") << t_io::endl;
        out << t_io::pop_tab << t_io::close_block << t_io::endl;
        seeds.add("values", out.str());
    }
    {
        StringTStream out;
        out << "outer" << t_io::open_block << t_io::endl << t_io::push_tab;
        out << "inner" << t_io::open_block << t_io::endl << t_io::push_tab;
        out << "leaf " << 1 << t_io::endl;
        out << t_io::pop_tab << t_io::close_block << t_io::endl;
        out << t_io::pop_tab << t_io::close_block << t_io::endl;
        seeds.add("blocks", out.str());
    }
    {
        StringTStream out;
        out << "suffixes " << "101b 10h 17o -0 +5 a/b /4 x:y" << t_io::endl;
        seeds.add("tokens", out.str());
    }
    {
        std::string dump;
        TypeRegistry::dump_to_string(dump);
        seeds.add("types", dump);
    }
    // What only hands write: comments and line continuations.
    seeds.add("comments", "a // line comment\r\nb /* block * / comment */ c\n\"x\\\r\ny\"\n");
}

} // namespace fuzz
} // namespace vek

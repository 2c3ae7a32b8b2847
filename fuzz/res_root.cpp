// The root file of the resource service, "default.root", from any bytes:
// its sources are made and scanned and its register is read.
//
// The targets read only files of their own scratch folder: an input with a
// token that is an absolute path or climbs out with ".." is passed over, as
// it could name a device or a pipe that never ends or never answers.
//
// Checks beside the sanitizers: every source's folder is empty or ends with "/".
#include "fuzz.h"
#include "res_fuzz.h"

#include "res/fileressource.h"
#include "res/res.h"

#include "base/buffer.h"
#include "base/stringtstream.h"

#include <string>
#include <vector>

namespace vek {
namespace fuzz {

namespace {

const ScratchFolder& folder()
{
    static const ScratchFolder scratch("root");
    return scratch;
}

// Whether every token stays inside the scratch folder as a path.
bool stays_inside(const std::string& bytes)
{
    StringBuffer buffer(bytes);
    try {
        TStream stream(&buffer);
        while (!stream.eof()) {
            const FilePath path(stream.read_token());
            if (path.is_absolute() || path.str().find("..") != std::string::npos)
                return false;
        }
    } catch (const Exception&) {
        // The root reader stops at the same place.
    }
    return true;
}

void lay_out(const ScratchFolder& scratch)
{
    StringTStream keys;
    keys << "KEY " << StrCache("language") << " DOMAIN { " << StrCache("eng") << " " << StrCache("ger") << " }";
    scratch.put("default.rinf", keys.str());
    StringTStream entries;
    entries << "TYPE " << type_of<SeedResource>() << t_io::endl << "RES " << ResID("a.png", 0) << t_io::endl;
    scratch.put("reg.txt", entries.str());
    scratch.put("data/reg.txt", entries.str());
    scratch.put("data/default.rinf", keys.str());
}

} // namespace

void run(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (!stays_inside(bytes))
        return;
    static const bool laid_out = (lay_out(folder()), true);
    (void)laid_out;
    folder().put("fuzz.root", bytes);
    Res res(0);
    res.set_root(folder().path() + "fuzz.root");
    res.for_each_source([](ResSource* source) {
        const std::string& path = static_cast<FileResSource*>(source)->folder();
        VEK_FUZZ_CHECK(path.empty() || path.back() == '/');
    });
}

// Roots written with the text stream's own writers.
void write_seeds(Seeds& seeds)
{
    StringTStream shipped;
    shipped << "SOURCE FILE " << FilePath("") << " LOCALIZED" << t_io::endl
            << "REGISTER " << FilePath("reg.txt") << t_io::endl;
    seeds.add("shipped", shipped.str());

    StringTStream options;
    options << "// Sources with every option." << t_io::endl
            << "SOURCE FILE " << FilePath("data/") << " READ_ONLY CONDITION " << std::string("!ios")
            << " LOCALIZED" << t_io::endl
            << "SOURCE FILE " << FilePath("extra") << " CONDITION mac-desktop CONDITION " << std::string("win+mac")
            << t_io::endl
            << "REGISTER " << FilePath("reg.txt") << " MANAGE" << t_io::endl
            << "SOURCE FILE " << FilePath("") << t_io::endl
            << "REGISTER " << FilePath("data/reg.txt") << t_io::endl;
    seeds.add("options", options.str());
    seeds.add("unknown", "SOURCE FOLDER x\r\nLIST\r\n");
}

} // namespace fuzz
} // namespace vek

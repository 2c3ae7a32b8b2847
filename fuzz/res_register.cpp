// The register file of the resource service, from any bytes: read as the
// root file names it, then written back at shutdown as a managed register.
//
// Checks beside the sanitizers: a register read without an error is written
// through the temporary file, and the written file reads back the same.
#include "fuzz.h"
#include "res_fuzz.h"

#include "res/res.h"

#include <string>
#include <vector>

namespace vek {
namespace fuzz {

namespace {

const char k_managed_root[] = "SOURCE FILE \"\" REGISTER \"reg.txt\" MANAGE";

const ScratchFolder& folder()
{
    static const ScratchFolder scratch("register");
    return scratch;
}

// The register's entries as text. Type names are normalised again, as
// reading the written name does.
std::vector<std::string> entries(Res& res)
{
    std::vector<std::string> out;
    res.for_each_registered([&out](const ResDesc& desc) {
        out.push_back(std::string(Type::from_name(desc.m_type.c_str()).c_str()) + "\n" +
                      desc.m_id.m_name.str() + "\n" + std::to_string(desc.m_id.m_number));
    });
    return out;
}

} // namespace

void run(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    folder().put("default.root", k_managed_root);
    folder().put("reg.txt", bytes);
    std::vector<std::string> read;
    {
        ErrorCount errors;
        Res res(0);
        res.set_root(folder().path() + "default.root");
        read = entries(res);
        res.shutdown();
        if (errors.count != 0)
            return;
    }
    expect_no_error("a written register reads back", [&] {
        Res res(0);
        res.set_root(folder().path() + "default.root");
        VEK_FUZZ_CHECK(entries(res) == read);
    });
}

// Registers as the service writes them, of resources loaded by two loaders.
void write_seeds(Seeds& seeds)
{
    ScratchFolder scratch("register-seeds");
    scratch.put("default.root", k_managed_root);
    scratch.put("reg.txt", "");
    for (const char* file : {"a.png", "data/b.png", "sub/c(de).png", "name with \"quotes\".png"})
        scratch.put(file, "x");
    {
        Res res(0);
        res.set_root(scratch.path() + "default.root");
        res.add_loader(SharedPtr<ResLoader>(new SeedLoader<SeedResource>), type_of<SeedResource>());
        res.add_loader(SharedPtr<ResLoader>(new SeedLoader<OtherSeedResource>), type_of<OtherSeedResource>());
        const ResDesc descs[] = {
            ResDesc(type_of<SeedResource>(), ResID("a.png", 0)),
            ResDesc(type_of<SeedResource>(), ResID("data/b.png", -7)),
            ResDesc(type_of<OtherSeedResource>(), ResID("sub/c(de).png", 16)),
            ResDesc(type_of<OtherSeedResource>(), ResID("name with \"quotes\".png", 1)),
        };
        for (ResDesc desc : descs)
            res.load(desc, Res::TRY);
        res.shutdown();
    }
    seeds.add("register", scratch.read("reg.txt"));
    seeds.add("empty", std::string());
}

} // namespace fuzz
} // namespace vek

// bake <input.bake>... --out <folder>: makes every entry's files under the
// folder, writing only those whose bytes changed, and removes the files
// there that no entry makes.
#include "tools/bake/bakers.h"
#include "tools/bake/input.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    std::vector<std::string> inputs;
    std::string out;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--out" && i + 1 < argc)
            out = argv[++i];
        else
            inputs.push_back(arg);
    }
    if (out.empty() || inputs.empty()) {
        std::fprintf(stderr, "usage: bake <input.bake>... --out <folder>\n");
        return 2;
    }
    try {
        // Everything is made before anything is written: a bad entry leaves
        // the folder as it was.
        std::vector<bake::Entry> entries;
        for (const std::string& input : inputs) {
            std::vector<bake::Entry> more = bake::read_file(input);
            entries.insert(entries.end(), more.begin(), more.end());
        }
        bake::Baker baker;
        const std::vector<bake::File> files = baker.bake(entries);
        int written = 0;
        for (const bake::File& file : files)
            written += bake::write_if_changed(out + "/" + file.path, file.bytes) ? 1 : 0;
        const int removed = bake::remove_unmade(out, files);
        std::printf("bake: %zu files, %d written, %d removed\n", files.size(), written, removed);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bake: %s\n", e.what());
        return 1;
    }
    return 0;
}

// A main of our own for the fuzz targets, so that the test build (gcc, no
// libFuzzer) replays seeds and findings without building the engine a second
// time: each file named, or each file in a folder named, runs once through
// the target's entry point. Options ("-name=value") are libFuzzer's and are
// ignored, except "-write_seeds=", which the shared initialiser handles.
#include <sys/stat.h>

#include <dirent.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

bool is_folder(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The folder's files, hidden ones left out, in name order so that runs repeat.
std::vector<std::string> files_in(const std::string& folder)
{
    std::vector<std::string> files;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (!name.empty() && name[0] != '.' && !is_folder(folder + "/" + name))
                files.push_back(folder + "/" + name);
        }
        closedir(dir);
    }
    std::sort(files.begin(), files.end());
    return files;
}

bool run_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return false;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::fprintf(stderr, "Running: %s\n", path.c_str());
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    LLVMFuzzerInitialize(&argc, &argv);
    int runs = 0;
    bool ok = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.empty() || arg[0] == '-')
            continue;
        const std::vector<std::string> files = is_folder(arg) ? files_in(arg) : std::vector<std::string>{arg};
        for (const std::string& file : files) {
            ok = run_file(file) && ok;
            ++runs;
        }
    }
    std::fprintf(stderr, "Executed %d inputs\n", runs);
    return ok ? 0 : 1;
}

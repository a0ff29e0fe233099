// Runs every file of the given folders (or the given files) once through a
// fuzz target's entry point, without libFuzzer: the corpora and the crashes
// found earlier become regression inputs of the normal test suite, so a
// parser change that brings one back fails without clang. A crash or a
// sanitizer report ends the program; a file that cannot be read is an error.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

bool replay(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", file.c_str());
        return false;
    }
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int files = 0;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path path(argv[i]);
        if (std::filesystem::is_directory(path)) {
            for (const auto& entry : std::filesystem::directory_iterator(path)) {
                if (!entry.is_regular_file()) continue;
                if (!replay(entry.path())) return 1;
                ++files;
            }
        } else {
            if (!replay(path)) return 1;
            ++files;
        }
    }
    std::printf("%d inputs replayed\n", files);
    // An empty corpus would make the test pass without running anything.
    return files > 0 ? 0 : 1;
}

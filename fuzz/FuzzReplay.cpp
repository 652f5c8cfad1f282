// Replays a libFuzzer target's corpus without libFuzzer: every file of the folders and
// files named on the command line goes once through LLVMFuzzerTestOneInput. Used by the
// test build so the targets keep compiling and their corpus keeps passing.
#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

static bool FuzzReplayFile(const std::string& path) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return false;
    std::vector<uint8_t> data;
    uint8_t chunk[65536];
    for (size_t n; (n = fread(chunk, 1, sizeof(chunk), f)) > 0;) data.insert(data.end(), chunk, chunk + n);
    fclose(f);
    LLVMFuzzerTestOneInput(data.data(), data.size());
    return true;
}

int main(int argc, char** argv) {
    int files = 0;
    for (int i = 1; i < argc; ++i) {
        struct stat st;
        if (stat(argv[i], &st) != 0) {
            fprintf(stderr, "missing: %s\n", argv[i]);
            return 1;
        }
        if (!S_ISDIR(st.st_mode)) {
            files += FuzzReplayFile(argv[i]);
            continue;
        }
        DIR* dir = opendir(argv[i]);
        while (struct dirent* e = readdir(dir)) {
            if (e->d_name[0] == '.') continue;
            files += FuzzReplayFile(std::string(argv[i]) + "/" + e->d_name);
        }
        closedir(dir);
    }
    LLVMFuzzerTestOneInput(nullptr, 0);
    printf("%d passed, 0 failed\n", files + 1);
    return 0;
}

// tvstr: writes a string file of the text engine from a readable source (the format is
// in TvStrWriter.h). The file can then go into an archive with tvdat.
//   tvstr SOURCE OUT
// Exit codes: 0 done, 1 the source is wrong or a file cannot be read or written, 2 bad
// usage.
#include <cstdio>
#include <string>
#include <vector>

#include "TvStrWriter.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: tvstr SOURCE OUT\n");
        return 2;
    }
    FILE* in = fopen(argv[1], "rb");
    if (!in) {
        fprintf(stderr, "tvstr: cannot read '%s'\n", argv[1]);
        return 1;
    }
    std::string source;
    char chunk[65536];
    for (size_t n; (n = fread(chunk, 1, sizeof(chunk), in)) > 0;) source.append(chunk, n);
    fclose(in);
    TvStrSource parsed;
    std::vector<uint8_t> file;
    std::string error;
    if (!TvStrParse(source, &parsed, &error) || !TvStrWrite(parsed, &file, &error)) {
        fprintf(stderr, "tvstr: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    FILE* out = fopen(argv[2], "wb");
    if (!out || fwrite(file.data(), 1, file.size(), out) != file.size() || fclose(out) != 0) {
        fprintf(stderr, "tvstr: cannot write '%s'\n", argv[2]);
        return 1;
    }
    return 0;
}

// ShaderAsm: readable shader assembly files in the tree become token streams in one C++
// header, for test and benchmark fixtures. Used at build time only; the client never links
// the assembler.
//
//   ShaderAsm <out.h> <namespace> <file.asm>...
//
// Each file becomes `constexpr uint32_t <NAME>[]`, NAME being the file's stem in upper case
// ("vs_lit_chain.asm" gives VS_LIT_CHAIN), and the header ends with a table of all of them
// in the order given. The assembler's own comment blocks (its signature) are dropped, so a
// fixture's tokens do not change with the assembler's version. A file that does not assemble
// is reported as file:line: message and nothing is written.
#include <mojoshader/mojoshader.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr uint32_t SHADER_COMMENT_OPCODE = 0xFFFE;
constexpr uint32_t SHADER_END_TOKEN = 0x0000FFFF;

struct Fixture {
    std::string name;
    std::string path;
    std::vector<uint32_t> tokens;
};

bool ReadFile(const std::string& path, std::string* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    *out = text.str();
    return true;
}

std::string FixtureName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    std::string stem = path.substr(slash == std::string::npos ? 0 : slash + 1);
    const size_t dot = stem.find('.');
    if (dot != std::string::npos)
        stem.resize(dot);
    std::string name;
    for (char c : stem)
        name += std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : '_';
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0])))
        name.insert(0, "S_");
    return name;
}

// Token words of the assembled bytes (little-endian, as the token format is), without
// comment blocks. False when the bytes are not whole instructions.
bool TokensOf(const unsigned char* bytes, size_t size, std::vector<uint32_t>* out) {
    if (size % 4 != 0 || size < 8)
        return false;
    std::vector<uint32_t> words(size / 4);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = static_cast<uint32_t>(bytes[4 * i]) | static_cast<uint32_t>(bytes[4 * i + 1]) << 8 |
                   static_cast<uint32_t>(bytes[4 * i + 2]) << 16 | static_cast<uint32_t>(bytes[4 * i + 3]) << 24;
    out->clear();
    out->push_back(words[0]);
    size_t i = 1;
    while (i < words.size()) {
        const uint32_t token = words[i];
        if ((token & 0xFFFF) == SHADER_COMMENT_OPCODE) {
            i += 1 + ((token >> 16) & 0x7FFF);
            continue;
        }
        // The rest is instructions: copy them whole.
        out->insert(out->end(), words.begin() + static_cast<std::ptrdiff_t>(i), words.end());
        break;
    }
    return i <= words.size() && out->back() == SHADER_END_TOKEN;
}

bool Assemble(const std::string& path, Fixture* fixture) {
    std::string source;
    if (!ReadFile(path, &source)) {
        std::fprintf(stderr, "%s: cannot read\n", path.c_str());
        return false;
    }
    const MOJOSHADER_parseData* data = MOJOSHADER_assemble(path.c_str(), source.data(),
        static_cast<unsigned int>(source.size()), nullptr, 0, nullptr, 0, nullptr, 0, nullptr, nullptr, nullptr,
        nullptr, nullptr);
    bool ok = data->error_count == 0 && data->output != nullptr;
    for (int i = 0; i < data->error_count; ++i)
        std::fprintf(stderr, "%s:%d: %s\n", path.c_str(), data->errors[i].error_position, data->errors[i].error);
    if (ok && !TokensOf(reinterpret_cast<const unsigned char*>(data->output), static_cast<size_t>(data->output_len),
                  &fixture->tokens)) {
        std::fprintf(stderr, "%s: the assembler gave no whole token stream\n", path.c_str());
        ok = false;
    }
    MOJOSHADER_freeParseData(data);
    fixture->name = FixtureName(path);
    fixture->path = path;
    return ok;
}

std::string HeaderText(const std::string& space, const std::vector<Fixture>& fixtures) {
    std::string out = "// Made by tools/ShaderAsm from the assembly files named below; do not edit.\n"
                      "#pragma once\n\n#include <cstdint>\n\nnamespace " + space + " {\n\n";
    char word[16];
    for (const Fixture& f : fixtures) {
        const size_t slash = f.path.find_last_of('/');
        out += "// " + f.path.substr(slash == std::string::npos ? 0 : slash + 1) + "\n";
        out += "constexpr uint32_t " + f.name + "[] = {";
        for (size_t i = 0; i < f.tokens.size(); ++i) {
            std::snprintf(word, sizeof word, "0x%08X", f.tokens[i]);
            out += (i % 8 == 0) ? "\n    " : " ";
            out += word;
            out += ',';
        }
        out += "\n};\n\n";
    }
    out += "struct Fixture {\n    const char* name;\n    const uint32_t* tokens;\n    uint32_t count;\n};\n\n";
    out += "constexpr Fixture FIXTURES[] = {\n";
    for (const Fixture& f : fixtures)
        out += "    {\"" + f.name + "\", " + f.name + ", " + std::to_string(f.tokens.size()) + "},\n";
    out += "};\n\n}  // namespace " + space + "\n";
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: ShaderAsm <out.h> <namespace> <file.asm>...\n");
        return 2;
    }
    std::vector<Fixture> fixtures(static_cast<size_t>(argc - 3));
    bool ok = true;
    for (int i = 3; i < argc; ++i)
        ok = Assemble(argv[i], &fixtures[static_cast<size_t>(i - 3)]) && ok;
    if (!ok)
        return 1;
    const std::string text = HeaderText(argv[2], fixtures);
    // Rewrite only a changed header, so the tests that include it are not rebuilt for nothing.
    std::string old;
    if (ReadFile(argv[1], &old) && old == text)
        return 0;
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        std::fprintf(stderr, "%s: cannot write\n", argv[1]);
        return 1;
    }
    return 0;
}

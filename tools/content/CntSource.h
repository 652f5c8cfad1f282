// The readable sources of the content: lines of "key value value ..." with "#" comments,
// where a line ending in "{" opens a block of child lines closed by a "}" line. Values are
// words, numbers (decimal, 0x hexadecimal, floats) or "quoted strings"; "key v { child }"
// is a block of one child line on one line. Errors throw
// CntSourceError naming the file and line. Any thread.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

struct CntSourceError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct CntNode {
    std::string key;
    std::vector<std::string> values;
    std::vector<CntNode> children;
    std::string where;  // "file:line" for messages

    // The first child with that key, or null; Need throws when there is none.
    const CntNode* Find(const std::string& child) const;
    const CntNode& Need(const std::string& child) const;
    std::vector<const CntNode*> All(const std::string& child) const;
    // Value i as a number or a string; throws when it is missing or not a number.
    double Num(size_t i) const;
    uint32_t U32(size_t i) const;
    int32_t I32(size_t i) const;
    float F32(size_t i) const { return (float)Num(i); }
    const std::string& Str(size_t i) const;
    size_t Count() const { return values.size(); }
    // Every value as floats; throws unless there are exactly N of them.
    template <size_t N>
    std::array<float, N> Floats() const {
        if (values.size() != N) Fail("expects " + std::to_string(N) + " values");
        std::array<float, N> out{};
        for (size_t i = 0; i < N; ++i) out[i] = F32(i);
        return out;
    }
    // Child value helpers: the first value of child `key`, or a default when absent.
    double NumOr(const std::string& child, double fallback) const;
    uint32_t U32Or(const std::string& child, uint32_t fallback) const;
    // Values read as "name value" pairs: the value after `name`, or a default when absent.
    double Pair(const std::string& name, double fallback) const;
    [[noreturn]] void Fail(const std::string& message) const;
};

// Parses a whole source text; the root's children are its top-level lines.
CntNode CntSourceParse(const std::string& text, const std::string& name);
// Reads and parses a file.
CntNode CntSourceLoad(const std::string& path);
// A file's bytes; throws CntSourceError when it cannot be read.
std::vector<uint8_t> CntReadFile(const std::string& path);

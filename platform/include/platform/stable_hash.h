#pragma once
// A hash that stays the same from one run, build or version to the next
// (FNV-1a, 64 bits), for names made from texts that names cannot hold as they
// are: a bus name or a file name made from a path.

#include <cstdint>
#include <string_view>

namespace platform {

constexpr std::uint64_t StableHash(std::string_view text) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    return hash;
}

}  // namespace platform

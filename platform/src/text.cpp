/*
 * Compares, upper-cases and trims text byte by byte, whatever the locale: only a to z change case,
 * so other bytes, such as those of UTF-8 letters, stay as they are.
 */
#include "platform/text.h"

#include <algorithm>

namespace platform {
namespace {

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return Upper(x) == Upper(y); });
}

std::string AsciiUpper(std::string_view text) {
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(), Upper);
    return upper;
}

std::string_view Trimmed(std::string_view text, std::string_view blanks) {
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    // The result points into `text`'s storage and must not outlive it.
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace platform

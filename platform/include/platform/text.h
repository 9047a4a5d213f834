#pragma once
// Small text rules both programs share: letter case and blanks, ASCII only,
// so that a byte of a UTF-8 character never changes or matches a letter.

#include <string>
#include <string_view>

namespace platform {

/// Whether `a` and `b` are the same text with ASCII letters compared without
/// regard to case.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

/// `text` with its ASCII letters in upper case.
std::string AsciiUpper(std::string_view text);

/// `text` without the characters of `blanks` at either end.
std::string_view Trimmed(std::string_view text, std::string_view blanks = " \t");

}  // namespace platform

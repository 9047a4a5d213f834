/*
 * Keeps one desktop entry per file in a folder, so that the session starts the program with that
 * file. The entry's name is worked out from the program's stem and a hash of the file's full name,
 * so Has, Add and Remove reach the same entry with no list of their own to maintain. Add's command
 * line sets a variable through env; TakeStartedBySession reads and clears it in the started
 * process.
 */
#include "platform/session_start.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/stable_hash.h"

namespace platform {
namespace {

/// Escapes of a string value: a backslash, and the characters a line of the
/// file cannot hold.
std::string StringValue(std::string_view text) {
    std::string value;
    for (const char c : text) {
        switch (c) {
            case '\\':
                value += "\\\\";
                break;
            case '\n':
                value += "\\n";
                break;
            case '\r':
                value += "\\r";
                break;
            case '\t':
                value += "\\t";
                break;
            default:
                value += c;
        }
    }
    return value;
}

// Purely lexical, so "/a/../b" and "/b" share one entry while a symbolic link and its target do
// not. When no absolute name can be made, the name is used as given.
std::filesystem::path FullName(const std::filesystem::path& file) {
    std::error_code error;
    const auto full = std::filesystem::absolute(file, error);
    return error ? file : full.lexically_normal();
}

}  // namespace

SessionStart::SessionStart(std::filesystem::path folder, std::filesystem::path program)
    : m_folder(std::move(folder)), m_program(std::move(program)) {}

std::filesystem::path SessionStart::DefaultFolder() {
    return ConfigFolder("autostart");
}

std::filesystem::path SessionStart::EntryFor(const std::filesystem::path& file) const {
    char name[40];
    std::snprintf(name, sizeof name, "-%016" PRIx64 ".desktop",
                  StableHash(FullName(file).string()));
    return m_folder / (m_program.stem().string() + name);
}

bool SessionStart::Has(const std::filesystem::path& file) const {
    std::error_code error;
    return std::filesystem::is_regular_file(EntryFor(file), error);
}

bool SessionStart::Add(const std::filesystem::path& file, std::string_view name) const {
    const std::string exec = "env " + std::string(kStartedBySession) + "=1 " +
                             ExecArgument(m_program.string()) + " " +
                             ExecArgument(FullName(file).string());
    const std::string entry =
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=" +
        StringValue(name) +
        "\n"
        "Exec=" +
        exec +
        "\n"
        "Icon=" +
        StringValue(m_program.stem().string()) + "\n";
    const auto where = EntryFor(file);
    // The folder is made (private to the user) where it is missing.
    return OpenOwnFolder({.base = m_folder, .below = {}}) && WriteWholeFile(where, entry);
}

bool SessionStart::Remove(const std::filesystem::path& file) const {
    std::error_code error;
    std::filesystem::remove(EntryFor(file), error);
    // Passes the reason on through errno. An entry that is already missing is no error, so
    // removing twice gives true both times.
    if (error) errno = error.value();
    return !error;
}

// Escapes twice, in this order: first the quoting of Exec, where "%" is doubled because it starts
// a field code, then the escapes of any string value. The argument a$5% becomes "a\$5%%" and then
// "a\\$5%%".
std::string ExecArgument(std::string_view argument) {
    std::string quoted = "\"";
    for (const char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
        if (c == '%') quoted += '%';
    }
    quoted += '"';
    return StringValue(quoted);
}

bool TakeStartedBySession() {
    const char* value = std::getenv(kStartedBySession);
    const bool started = value && std::string_view(value) == "1";
    // Cleared so that programs started from here do not inherit the mark; a second call therefore
    // gives false.
    unsetenv(kStartedBySession);
    return started;
}

}  // namespace platform

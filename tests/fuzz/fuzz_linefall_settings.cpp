// Reads arbitrary bytes as linefall's switches and, after the first zero byte,
// as its settings file.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

#include "linefall/core/countdown.h"

// Splits the input at its first zero byte, runs the front through the switch parsers and the rest
// through the settings reader by way of a file on disk, and traps if either dialog text comes out
// longer than 39 characters.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string folder = [] {
        std::string pattern = "/tmp/fuzz-linefall-XXXXXX";
        return std::string(mkdtemp(pattern.data()));
    }();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto zero = std::min(bytes.find('\0'), bytes.size());
    const std::string_view args = bytes.substr(0, zero);
    // With no zero byte in the input, zero equals the size and zero + 1 is clamped back to it;
    // substr throws for a start beyond the end.
    const std::string_view ini = bytes.substr(std::min(zero + 1, bytes.size()));
    const std::string iniFile = folder + "/LINEFALL.INI";
    std::ofstream(iniFile, std::ios::binary | std::ios::trunc)
        .write(ini.data(), static_cast<std::streamsize>(ini.size()));

    auto settings = linefall::ReadSettings(iniFile);
    settings.bExitWhenDone = linefall::ExitSwitch(args, settings.bExitWhenDone);
    settings.nTimeTotal = linefall::TimeSwitches(args, settings.nTimeTotal);
    (void)linefall::HasLogSwitch(args);
    if (settings.szConnectedTo.size() > 39 || settings.szDisconnect.size() > 39) __builtin_trap();
    return 0;
}

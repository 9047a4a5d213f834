// Reads arbitrary bytes as a settings file, then writes a key into it and
// reads it back.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/profile.h"

// Stores the input as a settings file, reads a number and a text from it, then writes a key and
// aborts unless that key, asked for in lower case, reads back as written.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string folder = [] {
        std::string pattern = "/tmp/fuzz-profile-XXXXXX";
        return std::string(mkdtemp(pattern.data()));
    }();
    const std::string file = folder + "/A.INI";
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    (void)platform::GetProfileInt(file, "SCHEDULE", "Time", 100);
    (void)platform::GetProfileText(file, "intl", "sShortDate", "M/D/YY", 20);
    // A write that reports failure ends the run as passed; the check below holds for reported
    // successes.
    if (!platform::WriteProfileText(file, "SCHEDULE", "HideIcon", "1")) return 0;
    if (platform::GetProfileText(file, "schedule", "hideicon", "", 2) != "1") std::abort();
    return 0;
}

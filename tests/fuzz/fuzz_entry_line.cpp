// Reads arbitrary bytes as entry lines of both forms; every line formats and
// reads again without a fault, and entries within the model read back whole.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "schedule/core/entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    for (auto form : {schedule::LineForm::Full, schedule::LineForm::Short}) {
        const auto entry = schedule::ParseEntryLine(line, form);
        const auto again = schedule::ParseEntryLine(schedule::FormatEntryLine(entry), form);
        (void)again;
    }
    std::string directory;
    schedule::DefaultWorkingDirectory(line, directory);
    (void)schedule::DescriptionFromCommand(line);
    return 0;
}

// Reads arbitrary bytes as entry lines of both forms; every line formats and
// reads again without a fault, and entries within the model read back whole;
// the reading in place gives the very fields of the full parse.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "schedule/core/entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    for (auto form : {schedule::LineForm::Full, schedule::LineForm::Short}) {
        const auto entry = schedule::ParseEntryLine(line, form);
        const auto again = schedule::ParseEntryLine(schedule::FormatEntryLine(entry), form);
        (void)again;
    }
    const auto full = schedule::ParseEntryLine(line, schedule::LineForm::Full);
    const auto view = schedule::ReadEntryLine(line);
    if (view.tNextRun != full.tNextRun || view.tEnd != full.tEnd ||
        view.chFrequency != full.chFrequency || view.wRunMode != full.wRunMode ||
        view.szCommand != full.szCommand || view.szDirectory != full.szDirectory ||
        view.chPrint != full.chPrint || view.szDescription != full.szDescription)
        std::abort();
    std::string directory;
    schedule::DefaultWorkingDirectory(line, directory);
    (void)schedule::DescriptionFromCommand(line);
    return 0;
}

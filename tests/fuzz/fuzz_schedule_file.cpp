// Loads arbitrary bytes as a schedule file, then saves and loads the result.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "platform/clock.h"
#include "platform/wait_cursor.h"
#include "schedule/core/run_list.h"
#include "schedule/files/locale_text.h"
#include "schedule/files/schedule_file.h"

namespace {

// Feeds the input to the schedule loader and, when it loads, saves the result under a second name
// and loads that too, so the writer's own output also goes through the reader. Nothing is
// compared: a run fails by crashing or hanging. The files live in one temporary folder, made on
// first use and shared by the later runs of the process.
const std::string& Folder() {
    static const std::string folder = [] {
        std::string pattern = "/tmp/fuzz-schedule-XXXXXX";
        return std::string(mkdtemp(pattern.data()));
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string name = Folder() + "/in.plx";
    std::ofstream(name, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    schedule::VectorDisplayList display;
    schedule::LocaleText text(Folder() + "/WIN.INI");
    platform::SilentBoxes boxes;
    schedule::RunList runList(display, text, boxes);
    platform::SetClock clock(1000000000);
    platform::NoCursors cursors;
    schedule::NoTitle title;
    platform::NoFileLocks locks;
    schedule::ScheduleFile file(runList, clock, boxes, cursors, title, locks);
    file.ReadVersion();
    if (file.LoadScheduleFile(name) == schedule::LoadResult::Loaded) {
        // The save is given no name, so the new one is set beforehand.
        file.szFileName = Folder() + "/out.plx";
        file.SaveScheduleFile(nullptr);
        file.LoadScheduleFile(file.szFileName);
    }
    return 0;
}

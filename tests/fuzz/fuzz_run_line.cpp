// Splits arbitrary bytes as a command line into program and parameters, the
// way a launch does, then splits the parameters into arguments. Which names
// are programs is decided from the bytes themselves, so both the marker and
// the lookup paths are taken.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gio_cups/desktop_shell.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/wait_cursor.h"
#include "schedule/core/launcher.h"

namespace {

/// A name is a program when its length and its last byte agree, a file when
/// its first byte is '/': arbitrary but fixed for each name.
class ArbitraryFiles final : public platform::FileLookup {
  public:
    platform::FileKind Kind(std::string_view name, std::string_view) const override {
        if (name.empty()) return platform::FileKind::Missing;
        if (name.size() % 7 == static_cast<unsigned char>(name.back()) % 7)
            return platform::FileKind::Program;
        return name.front() == '/' ? platform::FileKind::Document : platform::FileKind::Missing;
    }
};

class NoShell final : public platform::Shell {
  public:
    platform::ShellResult Execute(platform::WindowHandle, const platform::LaunchRequest&) override {
        return {platform::kShellSuccess, {}};
    }
    int FindExecutable(const std::string&, const std::string&, std::string&) override {
        return platform::kShellFileNotFound;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view command(reinterpret_cast<const char*>(data), size);
    NoShell shell;
    platform::SilentBoxes boxes;
    platform::NoCursors cursors;
    ArbitraryFiles files;
    schedule::Launcher launcher(shell, boxes, cursors, files);
    const auto parts = launcher.SplitRunLine(command);
    if (launcher.ProgramFromRunLine(command, schedule::Quiet::Yes) != parts.program)
        __builtin_trap();
    if (parts.program.size() + parts.parameters.size() > command.size()) __builtin_trap();
    std::vector<std::string> arguments;
    if (platform::SplitParameters(parts.parameters, arguments))
        for (const auto& argument : arguments)
            if (argument.size() > parts.parameters.size()) __builtin_trap();
    return 0;
}

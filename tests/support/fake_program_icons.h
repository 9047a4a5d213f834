#pragma once
// The desktop's program icons from a table, for tests of the logic.

#include <map>
#include <string>

#include "platform/program_icons.h"

namespace testing_support {

class FakeProgramIcons final : public platform::ProgramIcons {
  public:
    std::string IconFor(const std::string& executable) const override {
        ++asked;
        const auto it = icons.find(executable);
        return it == icons.end() ? std::string() : it->second;
    }
    /// Icon by program file.
    std::map<std::string, std::string> icons;
    mutable int asked = 0;
};

}  // namespace testing_support

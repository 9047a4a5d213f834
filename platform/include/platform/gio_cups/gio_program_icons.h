#pragma once
// The program icons of platform/program_icons.h as GIO knows them. Library
// platform_gio_cups.

#include <string>

#include "platform/program_icons.h"

namespace platform {

/// The applications GIO knows: the desktop entries under $XDG_DATA_HOME and
/// $XDG_DATA_DIRS, the first folder winning for an entry of the same name,
/// hidden ones left out. GIO reads the folders once per process and keeps
/// its list up to date itself.
class GioProgramIcons final : public ProgramIcons {
  public:
    std::string IconFor(const std::string& executable) const override;
};

}  // namespace platform

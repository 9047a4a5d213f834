#pragma once
// The boxes that say a launch failed, one open at a time.
//
// A box runs a loop in which the check timer goes on firing entries, so a
// failure while a box is open would open its box inside that one: thousands
// of entries failing together made thousands of boxes, each nested in the
// loop of the one before, until the stack ran out. Here a failure while a box
// is open waits instead (its entry is already removed and logged); the ones
// waiting are shown once the open box closes: one by one when there are a
// few, else in one box that says how many failed and where to read about
// them. It does not make the texts: see FailureMessage in launcher.h.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/message_box.h"

namespace schedule {

struct LaunchMessage {
    std::string text;
    std::string caption;  ///< "Unable to Print" for a print entry, else "Error"
};

class FailureBoxes {
  public:
    /// More failures than this waiting are told in one box.
    static constexpr std::size_t kShownOneByOne = 3;

    explicit FailureBoxes(platform::MessageBoxes& boxes);

    /// Shows the failure's box (an error box with OK, modal for the
    /// application, owned by `owner`), and then the boxes of the failures that
    /// came while it was open. While another failure box is open, keeps the
    /// failure for that one's caller and returns at once.
    void Show(platform::WindowHandle owner, LaunchMessage message);

    /// The end of the box that tells of many failures: where to read them.
    void SetWhereToRead(std::string whereToRead) { m_whereToRead = std::move(whereToRead); }

  private:
    /// The box that tells of `count` failures at once.
    LaunchMessage ManyFailed(std::size_t count) const;

    platform::MessageBoxes& m_boxes;
    std::string m_whereToRead;
    std::vector<LaunchMessage> m_waiting;
    bool m_open = false;
};

}  // namespace schedule

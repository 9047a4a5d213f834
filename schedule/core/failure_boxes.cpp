/*
 * Queues launch failures and shows them from a single loop, so that boxes never nest. The
 * outermost Show call runs the loop; calls that arrive while a box is open only add to m_waiting.
 */
#include "schedule/core/failure_boxes.h"

#include <utility>

namespace schedule {

FailureBoxes::FailureBoxes(platform::MessageBoxes& boxes) : m_boxes(boxes) {}

LaunchMessage FailureBoxes::ManyFailed(std::size_t count) const {
    std::string text = std::to_string(count) +
                       " more launches failed while a failure message was open. Their entries "
                       "have been removed from the schedule.";
    if (!m_whereToRead.empty()) text += "\n\n" + m_whereToRead;
    return {std::move(text), "Error"};
}

void FailureBoxes::Show(platform::WindowHandle owner, LaunchMessage message) {
    m_waiting.push_back(std::move(message));
    if (m_open) return;  // the open box's caller shows it after that box
    m_open = true;
    // Failures keep coming while each box is open: each pass takes what
    // waits at that moment.
    while (!m_waiting.empty()) {
        LaunchMessage next;
        // The count is taken afresh on each pass: if three wait and two more arrive during the
        // first one's box, the next pass finds four and tells them in one box.
        if (m_waiting.size() > kShownOneByOne) {
            next = ManyFailed(m_waiting.size());
            m_waiting.clear();
        } else {
            // Moved out before the box opens, since a nested Show may grow m_waiting and
            // invalidate references into it.
            next = std::move(m_waiting.front());
            m_waiting.erase(m_waiting.begin());
        }
        m_boxes.Show({.text = std::move(next.text),
                      .caption = std::move(next.caption),
                      .buttons = platform::MbButtons::Ok,
                      .icon = platform::MbIcon::Error,
                      .modality = platform::MbModality::Application,
                      .owner = owner});
    }
    m_open = false;
}

}  // namespace schedule

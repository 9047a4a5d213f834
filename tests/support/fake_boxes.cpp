/*
 * Records the box, runs the hook, then picks the answer.
 */
#include "tests/support/fake_boxes.h"

namespace testing_support {

platform::MbResult FakeBoxes::Show(const platform::MessageBoxRequest& request) {
    shown.push_back(request);
    if (whileOpen) whileOpen(request);
    // Checked after the hook, so a reply queued there answers this box.
    if (replies.empty()) return platform::DefaultButton(request.buttons);
    const auto reply = replies.front();
    replies.pop_front();
    return reply;
}

}  // namespace testing_support

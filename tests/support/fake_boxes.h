#pragma once
// A message-box service for tests: records every box and answers from a
// queue of replies (the default button when the queue is empty). A hook runs
// while the box is "open", standing in for the timer ticks a real modal loop
// delivers.

#include <deque>
#include <functional>
#include <vector>

#include "platform/message_box.h"

namespace testing_support {

class FakeBoxes final : public platform::MessageBoxes {
  public:
    platform::MbResult Show(const platform::MessageBoxRequest& request) override;
    void Beep() override { ++beeps; }

    std::vector<platform::MessageBoxRequest> shown;
    std::deque<platform::MbResult> replies;
    std::function<void(const platform::MessageBoxRequest&)> whileOpen;
    int beeps = 0;
};

}  // namespace testing_support

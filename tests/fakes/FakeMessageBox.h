#pragma once

#include "ui/IMessageBox.h"

#include <deque>
#include <functional>
#include <vector>

// Records every message shown and answers from a queue (the first button's
// answer when the queue is empty).
class FakeMessageBox : public platform::IMessageBox {
public:
    platform::MsgAnswer show(const platform::MessageRequest& request, QWidget* owner) override;

    std::vector<platform::MessageRequest> shown;
    std::deque<platform::MsgAnswer> answers;
    // Runs while a box is up, as the box's own event loop delivers what is
    // pending (a stream's start, a queued click).
    std::function<void()> whileShown;
};

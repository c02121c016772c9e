/*
 * Records each request, runs the hook, then answers with the next queued answer or a default.
 */
#include "FakeMessageBox.h"

using platform::MsgAnswer;
using platform::MsgButtons;

MsgAnswer FakeMessageBox::show(const platform::MessageRequest& request, QWidget*) {
    shown.push_back(request);
    // The hook runs before the queue is read, so an answer it queues is used for this same box.
    if (whileShown)
        whileShown();
    if (!answers.empty()) {
        MsgAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    // With the queue empty, a Yes/No box answers Yes and any other box answers Ok.
    return request.buttons == MsgButtons::YesNo ? MsgAnswer::Yes : MsgAnswer::Ok;
}

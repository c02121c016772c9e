#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace platform {

// One thread that runs sound jobs one after another, in the order given, so
// that a sound played without waiting never blocks the window thread and
// two sounds never play over each other. The thread starts with the first
// job; ending the worker drops the jobs not started and waits for the one
// playing (a play gives up by itself when the server stalls).
class SoundWorker {
public:
    SoundWorker() = default;
    ~SoundWorker();
    SoundWorker(const SoundWorker&) = delete;
    SoundWorker& operator=(const SoundWorker&) = delete;

    void post(std::function<void()> job);

private:
    void run();

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_ending = false;
    std::thread m_thread;
};

} // namespace platform

/*
 * Runs posted jobs one at a time on a single thread that the first post starts; the destructor
 * empties the queue under the lock, wakes run and joins it.
 */
#include "sound/SoundWorker.h"

namespace platform {

SoundWorker::~SoundWorker() {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_ending = true;
        // run checks m_ending before taking a job, so nothing queued starts after this.
        m_jobs.clear();
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void SoundWorker::post(std::function<void()> job) {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_jobs.push_back(std::move(job));
        // Started under the lock, so two posts cannot both start a thread.
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
    }
    m_wake.notify_one();
}

void SoundWorker::run() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> hold(m_lock);
            m_wake.wait(hold, [this] { return m_ending || !m_jobs.empty(); });
            if (m_ending)
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        job();
    }
}

} // namespace platform

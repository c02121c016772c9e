#pragma once

#include "PlatformError.h"
#include "sound/ISound.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

// A sound card with a chosen number of devices, or one whose query fails.
class FakeSound : public platform::ISound {
public:
    int waveOutDeviceCount() override {
        ++deviceQueries;
        if (onQuery)
            onQuery();
        if (queryFails)
            throw platform::PlatformError("no sound server");
        return devices;
    }
    bool playWaveSync(const QString& path) override {
        played << path;
        if (onPlay)
            onPlay();
        return true;
    }
    // A sound played without waiting ends at once, before the call returns,
    // unless `holdPlays`: then it plays until finishPlays().
    void playWave(const QString& path, QObject* receiver,
                  std::function<void(bool played)> ended) override {
        played << path;
        if (onPlay)
            onPlay();
        if (!holdPlays) {
            ended(true);
            return;
        }
        m_playing.push_back({QPointer<QObject>(receiver), std::move(ended)});
    }
    // Every held sound ends, as their notices reach the window thread.
    void finishPlays() {
        auto playing = std::move(m_playing);
        m_playing.clear();
        for (auto& [receiver, ended] : playing)
            if (receiver)
                ended(true);
    }
    bool playing() const { return !m_playing.empty(); }

    int devices = 1;
    bool queryFails = false;
    int deviceQueries = 0;
    std::function<void()> onQuery; // runs at every query
    QStringList played;
    bool holdPlays = false;
    std::function<void()> onPlay; // runs as each sound starts

private:
    std::vector<std::pair<QPointer<QObject>, std::function<void(bool)>>> m_playing;
};

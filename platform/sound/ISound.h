#pragma once

#include <QString>

#include <functional>

class QObject;

namespace platform {

// Wave output: how many output devices there are, and the simple synchronous player.
class ISound {
public:
    virtual ~ISound() = default;
    // Number of wave output devices; raises PlatformError when the query fails.
    virtual int waveOutDeviceCount() = 0;
    // Plays the wave file and returns when it has finished; false when it could not play.
    virtual bool playWaveSync(const QString& path) = 0;
    // Plays the wave file without waiting: `ended` runs later on the window
    // thread, through its event loop, with whether the file could be played,
    // unless `receiver` is gone by then. Sounds asked for this way play one
    // after another.
    virtual void playWave(const QString& path, QObject* receiver,
                          std::function<void(bool played)> ended) = 0;
};

} // namespace platform

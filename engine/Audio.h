#pragma once
// Sound playback. Clips are resources by path without extension ("Audio/merge1").
#include <memory>
#include <string>
#include <vector>

namespace eng {

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // Plays a clip once; several clips may overlap.
    virtual void Play(const std::string& clip, float volume = 1) = 0;
    virtual void StopAll() = 0;
};

// No device (headless): remembers what was asked so tests can see it.
class RecordingAudio : public AudioDevice {
public:
    void Play(const std::string& clip, float volume) override { played.push_back({clip, volume}); }
    void StopAll() override { ++stops; }
    std::vector<std::pair<std::string, float>> played;
    int stops = 0;
};

}  // namespace eng

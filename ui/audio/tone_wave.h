// The beep's wave, shared by the beeper and the sound module that plays it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace rz47 {

// The kernel's beep accepted tones of up to about half a minute; nothing in
// the machine asks for more than a fraction of a second.
inline constexpr int kMaxToneMs = 30000;

// A sine tone of `hz` lasting `ms` at `sampleRate`, as samples in [-1, 1],
// with a short fade at both ends so it does not click. Non-positive or absurd
// arguments give no samples.
inline std::vector<float> toneWave(int hz, int ms, int sampleRate)
{
    // Long enough to take the edge off the start and end of the wave, short
    // enough to leave a 10 ms beep audible.
    constexpr double kFadeMs = 4.0;
    constexpr double kAmplitude = 0.45;
    std::vector<float> wave;
    if (hz <= 0 || ms <= 0 || sampleRate <= 0 || ms > kMaxToneMs || hz * 2 >= sampleRate)
        return wave;
    const auto count = static_cast<std::size_t>(static_cast<long long>(sampleRate) * ms / 1000);
    const double fade = std::min(kFadeMs * sampleRate / 1000.0, count / 2.0);
    wave.resize(count);
    const double step = 2.0 * std::numbers::pi * hz / sampleRate;
    for (std::size_t i = 0; i < count; ++i) {
        const double fromEdge = std::min<double>(static_cast<double>(i), static_cast<double>(count - 1 - i));
        // A raised-cosine ramp: no step in the wave and none in its slope.
        const double gain = fromEdge >= fade ? 1.0 : 0.5 - 0.5 * std::cos(std::numbers::pi * fromEdge / fade);
        wave[i] = static_cast<float>(kAmplitude * gain * std::sin(step * static_cast<double>(i)));
    }
    return wave;
}

// What the beeper asks of the sound module. The module makes one with
// rz47CreateTonePlayer() and the beeper uses it on its sound thread only.
class TonePlayer {
public:
    virtual ~TonePlayer() = default;
    // Plays the tone on the default output, cutting off the one sounding.
    // Returns whether it reached a device.
    virtual bool play(int hz, int ms) = 0;
};

}  // namespace rz47

// The sound module's one entry point, looked up by name after loading it.
extern "C" {
using Rz47CreateTonePlayer = rz47::TonePlayer* (*)();
}

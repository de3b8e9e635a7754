// Signal power of a sampled tone at one frequency (the Goertzel filter), for
// checking a tone's pitch against its neighbours in the same samples.
#pragma once

#include <cmath>
#include <vector>

namespace rz47::test {

template <typename Sample>
double powerAt(const std::vector<Sample>& samples, double hz, int sampleRate)
{
    const double k = 2 * std::cos(2 * M_PI * hz / sampleRate);
    double a = 0, b = 0;
    for (Sample v : samples) {
        const double c = double(v) + k * a - b;
        b = a;
        a = c;
    }
    return a * a + b * b - k * a * b;
}

}  // namespace rz47::test

// The program's own clock and random generator.
#pragma once

#include <random>

#include "model/ports.h"

namespace rz47 {

// The local time as "HH:MM:SS".
class SystemClock : public Clock {
public:
    std::string localTimeText() override;
};

// Uniform numbers in [0, 1) from a generator that is never seeded, so every
// run of the program draws the same sequence.
class DefaultRandom : public RandomSource {
public:
    double next() override;

private:
    std::mt19937 m_engine;  // default state
};

}  // namespace rz47

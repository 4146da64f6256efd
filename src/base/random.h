// The process-wide pseudo-random generator. It is the engine's own, so that a host's use of rand() cannot disturb a
// seeded sequence.
#pragma once

#include <cstdint>

void SeedRandom(uint32_t seed);
void SeedRandomFromClock();

// The next number from 0 to 32767.
uint32_t NextRandom();

// The lock keys, such as Caps Lock.
#pragma once

#include <cstdint>

bool IsToggledOn(uint8_t key);

// Presses and releases the key.
void FlipToggle(uint8_t key);

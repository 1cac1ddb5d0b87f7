// Start-up: the banner and the engine name.
#pragma once

#include <cstdint>
#include <string>

// The banner is kept in the program in scrambled form. Each byte is
// recovered from the stored byte and the two bytes recovered before it:
//   out[i] = (stored[i] + (out[i-2] & 15)) ^ (out[i-1] & 15)   (8-bit)
// with 0x5A and 0xA5 standing before the first byte. A zero byte ends it.
std::string unscramble_banner(const uint8_t* stored);
// The stored banner of this build.
extern const uint8_t STORED_BANNER[];

// Writes the banner to standard output and returns its first 12 characters,
// the engine name.
std::string show_banner();

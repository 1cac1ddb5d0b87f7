/*
 * Checks that the stored banner decodes to text beginning with the engine's name, that the stored
 * bytes do not show this name, and that decoding stops at a zero byte.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "driver/startup.h"

namespace {

TEST(Banner, UnscramblesToTheEngineNameFirst) {
  const std::string banner = unscramble_banner(STORED_BANNER);
  EXPECT_EQ(banner, "Trevask 0.01, a chess engine for xboard-compatible interfaces\n");
  EXPECT_EQ(banner.substr(0, 12), "Trevask 0.01");
  // The stored form does not hold the name in the clear.
  const char* stored = reinterpret_cast<const char*>(STORED_BANNER);
  EXPECT_EQ(std::strstr(stored, "Trevask"), nullptr);
}

TEST(Banner, ZeroByteEndsTheText) {
  // The byte behind the zero must add nothing to the text.
  const uint8_t stored[] = {STORED_BANNER[0], STORED_BANNER[1], 0, STORED_BANNER[3]};
  EXPECT_EQ(unscramble_banner(stored), "Tr");
}

}  // namespace

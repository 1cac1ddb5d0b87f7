#include "driver/startup.h"

#include "platform/output.h"

namespace {
constexpr uint8_t BANNER_LOW_BITS = 0x0F;
constexpr uint8_t BANNER_START_BEFORE_PREVIOUS = 0x5A;
constexpr uint8_t BANNER_START_PREVIOUS = 0xA5;
constexpr size_t BANNER_MAX_BYTES = 255;
constexpr size_t ENGINE_NAME_LENGTH = 12;
}  // namespace

const uint8_t STORED_BANNER[] = {
    0x47, 0x71, 0x63, 0x71, 0x62, 0x6C, 0x67, 0x28, 0x25, 0x2E, 0x3E, 0x23, 0x2D, 0x2B, 0x55, 0x21,
    0x62, 0x6B, 0x6A, 0x6E, 0x6B, 0x20, 0x62, 0x6B, 0x64, 0x60, 0x60, 0x62, 0x17, 0x61, 0x69, 0x77,
    0x13, 0x76, 0x6A, 0x65, 0x6C, 0x64, 0x65, 0x27, 0x6A, 0x5F, 0x5F, 0x6E, 0x54, 0x75, 0x6C, 0x67,
    0x65, 0x67, 0x19, 0x64, 0x67, 0x71, 0x53, 0x73, 0x5F, 0x65, 0x5C, 0x65, 0x73, 0x04, 0x00};

std::string unscramble_banner(const uint8_t* stored) {
  std::string text;
  uint8_t before_previous = BANNER_START_BEFORE_PREVIOUS;
  uint8_t previous = BANNER_START_PREVIOUS;
  for (size_t i = 0; i < BANNER_MAX_BYTES && stored[i] != 0; ++i) {
    const uint8_t sum = static_cast<uint8_t>(stored[i] + (before_previous & BANNER_LOW_BITS));
    const uint8_t byte = static_cast<uint8_t>(sum ^ (previous & BANNER_LOW_BITS));
    text.push_back(static_cast<char>(byte));
    before_previous = previous;
    previous = byte;
  }
  return text;
}

std::string show_banner() {
  const std::string banner = unscramble_banner(STORED_BANNER);
  output_text(banner);
  return banner.substr(0, ENGINE_NAME_LENGTH);
}

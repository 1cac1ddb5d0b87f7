// The options of the UCI front end: their "option" lines, their values
// (with the defaults that trevask.cfg and start-up gave), and setoption,
// which applies a value to the engine at once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/configuration.h"

class Engine;

constexpr int32_t SMALLEST_HASH_MB = 1;
// The largest table, 2^31 entries of 16 bytes; on a machine with less
// memory, its memory is the largest Hash offered.
constexpr int32_t LARGEST_TABLE_HASH_MB = 32768;
constexpr int32_t SMALLEST_TB_CACHE_MB = 1;
constexpr int32_t LARGEST_TB_CACHE_MB = 64;
constexpr int32_t DEFAULT_MOVE_OVERHEAD_MS = 50;
constexpr int32_t LARGEST_MOVE_OVERHEAD_MS = 5000;

struct UciSettings {
  int32_t hash_mb = 0;
  int32_t threads = 1;
  bool ponder = false;
  // Interfaces bring their own books and openings: the engine's book is off
  // unless UCI_OWNBOOK or setoption turns it on.
  bool own_book = false;
  std::string book_file;
  std::string tb_path;  // empty: no tablebases
  int32_t tb_cache_mb = 0;
  int32_t move_overhead_ms = DEFAULT_MOVE_OVERHEAD_MS;
  int32_t pv_lines = 1;  // MultiPV
  bool chess960 = false;  // UCI_Chess960
};

// The values start-up left: the table and the threads allocated, the book
// in use, the tablebase directories and cache of the settings.
UciSettings uci_settings_at_start(const Engine& engine, const StartupSettings& settings);

// The "option name ... type ..." lines, with `defaults` as the defaults.
std::string uci_option_lines(const UciSettings& defaults);

// The largest table of 2^n entries of 16 bytes that fits in mb megabytes.
int32_t hash_exponent_for_megabytes(int32_t mb);

// The largest Hash of the option line on a machine with that much physical
// memory (0: unknown): its memory in megabytes, at most the largest table.
int32_t largest_hash_megabytes(uint64_t physical_memory_bytes);

// setoption: the option of that name (names compare without regard to
// case, as UCI asks) takes the value, held to its bounds, and the engine
// follows at once (no search may be running). What was refused, held to
// its bounds or could not be done goes to `notes`, one info string each.
void set_uci_option(Engine& engine, UciSettings& settings, std::string_view name,
                    const std::optional<std::string>& value, std::vector<std::string>& notes);

/*
 * Holds the engine's UCI options: it prints their option lines and carries out setoption. A name
 * is looked up in one table, whose kind and range decide how the value text is checked; an
 * accepted value then goes into UciSettings and, where the engine, the book or the tablebases need
 * it, to them at once. Refusals and adjustments are reported as notes for the caller to print. The
 * caller stops a running search before setting an option, since tables and threads may be replaced
 * here.
 */
#include "driver/uci_options.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "driver/book.h"
#include "driver/engine.h"
#include "driver/startup.h"
#include "platform/system_memory.h"
#include "platform/tablebase.h"
#include "search/transposition.h"

namespace {

constexpr int32_t MEGABYTE_SHIFT = 20;
// Stands for an empty string in both directions: printed as the default of an empty setting, and
// read back as an empty value.
constexpr char EMPTY_STRING[] = "<empty>";

enum class OptionKind { SPIN, CHECK, STRING, BUTTON };

struct OptionSpec {
  std::string_view name;
  OptionKind kind;
  int32_t min, max;  // spin only
};

// The machine's memory bounds Hash: read once, so that the option line
// and the values it accepts agree for the whole run.
const int32_t LARGEST_HASH_MB = largest_hash_megabytes(physical_memory_bytes());

// Must stay below LARGEST_HASH_MB: both are set at program start in the order they are defined,
// and the Hash range would otherwise copy a zero. A new option also needs its line in
// uci_option_lines and its branch in set_uci_option.
const OptionSpec OPTIONS[] = {
    {"Hash", OptionKind::SPIN, SMALLEST_HASH_MB, LARGEST_HASH_MB},
    {"Threads", OptionKind::SPIN, FEWEST_THREADS, MOST_THREADS},
    {"Ponder", OptionKind::CHECK, 0, 0},
    {"OwnBook", OptionKind::CHECK, 0, 0},
    {"BookFile", OptionKind::STRING, 0, 0},
    {"GaviotaTbPath", OptionKind::STRING, 0, 0},
    {"GaviotaTbCache", OptionKind::SPIN, SMALLEST_TB_CACHE_MB, LARGEST_TB_CACHE_MB},
    {"Clear Hash", OptionKind::BUTTON, 0, 0},
    {"Move Overhead", OptionKind::SPIN, 0, LARGEST_MOVE_OVERHEAD_MS},
    {"MultiPV", OptionKind::SPIN, 1, MOST_PV_LINES},
    {"UCI_Chess960", OptionKind::CHECK, 0, 0},
};

// Compares without regard to case, for option names and for true and false. The casts matter
// because tolower is undefined for a negative char.
bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

const OptionSpec* find_option(std::string_view name) {
  for (const OptionSpec& option : OPTIONS)
    if (same_name(option.name, name)) return &option;
  return nullptr;
}

// A whole-word decimal integer, held to the ends of 32 bits.
bool read_spin(std::string_view text, int64_t& value) {
  size_t at = 0;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  if (at >= text.size()) return false;
  int64_t magnitude = 0;
  for (; at < text.size(); ++at) {
    if (!std::isdigit(static_cast<unsigned char>(text[at]))) return false;
    // The cap is applied after each digit, so the next step, at most ten times 2^40 plus 9, cannot
    // overflow. It lies beyond every 32-bit bound, so a huge number still clamps to the right end
    // of its option's range.
    magnitude = std::min<int64_t>(magnitude * 10 + (text[at] - '0'), int64_t{1} << 40);
  }
  value = negative ? -magnitude : magnitude;
  return true;
}

std::string spin_line(std::string_view name, int32_t value, int32_t min, int32_t max) {
  char text[160];
  // The name is printed with its length because a string_view need not end in a zero. Text beyond
  // the buffer would be cut, the newline first, so names must stay short.
  std::snprintf(text, sizeof text, "option name %.*s type spin default %d min %d max %d\n",
                static_cast<int>(name.size()), name.data(), value, min, max);
  return text;
}

std::string check_line(std::string_view name, bool value) {
  return "option name " + std::string(name) + " type check default " + (value ? "true" : "false") + "\n";
}

std::string string_line(std::string_view name, const std::string& value) {
  return "option name " + std::string(name) + " type string default " + (value.empty() ? EMPTY_STRING : value) +
         "\n";
}

// Applies path and cache size together, whichever of the two changed, so the caller must store the
// new value in the settings first.
void use_tablebases(const UciSettings& settings) {
  tb_init_paths(settings.tb_path.c_str());
  tb_init_cache(static_cast<size_t>(settings.tb_cache_mb) << MEGABYTE_SHIFT);
  tb_ready = 1;
}

// A table's size as the notes give it: megabytes, or kilobytes below one.
std::string table_size_text(int32_t exponent) {
  const uint64_t bytes = tt_table_bytes(exponent);
  if (bytes >= (uint64_t{1} << MEGABYTE_SHIFT)) return std::to_string(bytes >> MEGABYTE_SHIFT) + " MB";
  return std::to_string(bytes >> 10) + " KB";
}

// Asks for the largest table that fits in mb and records what came of it. A negative result from
// the engine means that no table could be had; the Hash setting then keeps its old value.
void resize_table(Engine& engine, UciSettings& settings, int32_t mb, std::vector<std::string>& notes) {
  const int32_t wanted = hash_exponent_for_megabytes(mb);
  const int32_t used = engine.allocate_tables_exactly(wanted);
  const std::string asked = "Hash " + std::to_string(mb) + " MB: ";
  if (used == wanted) {
    // The setting keeps the number asked for, even where the table is smaller.
    settings.hash_mb = mb;
    // Interfaces offer any number: say what a size between two tables gives.
    if (tt_table_bytes(used) != static_cast<uint64_t>(mb) << MEGABYTE_SHIFT)
      notes.push_back(asked + table_size_text(used) + " used (the table holds a power of two of entries)");
    return;
  }
  if (used >= 0) {
    // Here the setting follows the table really obtained; one below a megabyte would shift down to
    // 0, hence the floor of 1.
    settings.hash_mb = std::max(1, static_cast<int32_t>(tt_table_bytes(used) >> MEGABYTE_SHIFT));
    notes.push_back(asked + "memory is short, " + table_size_text(used) + " used");
    return;
  }
  notes.push_back(asked + "no memory for even the smallest table");
}

}  // namespace

int32_t largest_hash_megabytes(uint64_t physical_memory_bytes) {
  const uint64_t mb = physical_memory_bytes >> MEGABYTE_SHIFT;
  // Zero bytes sets no bound of its own, so the table's limit applies. The comparison is made in
  // 64 bits, before the cast to 32 could lose anything.
  if (physical_memory_bytes == 0 || mb > static_cast<uint64_t>(LARGEST_TABLE_HASH_MB)) return LARGEST_TABLE_HASH_MB;
  return std::max(SMALLEST_HASH_MB, static_cast<int32_t>(mb));
}

// Tries the next larger table until it would exceed mb. If tables came in 64 and 128 MB, 100 would
// give the 64 MB one. The smallest exponent is returned even when its table is larger than mb, and
// a negative mb counts as 0.
int32_t hash_exponent_for_megabytes(int32_t mb) {
  int32_t exponent = TT_SMALLEST_EXPONENT;
  while (exponent < TT_LARGEST_EXPONENT &&
         tt_table_bytes(exponent + 1) <= static_cast<uint64_t>(std::max(mb, 0)) << MEGABYTE_SHIFT)
    ++exponent;
  return exponent;
}

// Takes the hash size and thread count from the engine as it stands, so the defaults shown are
// those in use. A refused tablebase path is left out.
UciSettings uci_settings_at_start(const Engine& engine, const StartupSettings& settings) {
  UciSettings uci;
  const uint64_t table_bytes = tt_table_bytes(engine.shared.tt.exponent());
  uci.hash_mb = std::max(SMALLEST_HASH_MB, static_cast<int32_t>(table_bytes >> MEGABYTE_SHIFT));
  uci.threads = engine.threads();
  uci.book_file = book_path();
  uci.own_book = settings.uci_own_book;
  if (settings.tb_path_refusal.empty()) uci.tb_path = settings.tb_path;
  uci.tb_cache_mb = tablebase_cache_size(settings.tb_cache_bytes) >> MEGABYTE_SHIFT;
  return uci;
}

// The defaults printed are the values in d, so a repeated uci command shows what setoption has
// changed since.
std::string uci_option_lines(const UciSettings& d) {
  std::string lines;
  lines += spin_line("Hash", d.hash_mb, SMALLEST_HASH_MB, LARGEST_HASH_MB);
  lines += spin_line("Threads", d.threads, FEWEST_THREADS, MOST_THREADS);
  lines += check_line("Ponder", d.ponder);
  lines += check_line("OwnBook", d.own_book);
  lines += string_line("BookFile", d.book_file);
  lines += string_line("GaviotaTbPath", d.tb_path);
  lines += spin_line("GaviotaTbCache", d.tb_cache_mb, SMALLEST_TB_CACHE_MB, LARGEST_TB_CACHE_MB);
  lines += "option name Clear Hash type button\n";
  lines += spin_line("Move Overhead", d.move_overhead_ms, 0, LARGEST_MOVE_OVERHEAD_MS);
  lines += spin_line("MultiPV", d.pv_lines, 1, MOST_PV_LINES);
  lines += check_line("UCI_Chess960", d.chess960);
  return lines;
}

void set_uci_option(Engine& engine, UciSettings& settings, std::string_view name,
                    const std::optional<std::string>& value, std::vector<std::string>& notes) {
  const OptionSpec* option = find_option(name);
  if (option == nullptr) {
    notes.push_back("no option named '" + std::string(name) + "'");
    return;
  }
  // The table's own spelling, so notes read alike and the exact name comparisons below hold even
  // when "hash" was typed.
  const std::string shown(option->name);
  // Handled before the check for a value, because a button has none.
  if (option->kind == OptionKind::BUTTON) {
    engine.shared.tt.clear();  // Clear Hash, the only button
    return;
  }
  // Only a missing value stops here. An empty one goes on: it clears a string option, and is
  // refused as a number or a check.
  if (!value) {
    notes.push_back(shown + ": no value given");
    return;
  }
  if (option->kind == OptionKind::CHECK) {
    bool on;
    if (same_name(*value, "true")) {
      on = true;
    } else if (same_name(*value, "false")) {
      on = false;
    } else {
      notes.push_back(shown + ": '" + *value + "' is neither true nor false");
      return;
    }
    if (option->name == "UCI_Chess960") {
      // The Game reads the next position's castling rights, and the moves,
      // as the variant writes them.
      settings.chess960 = on;
      // The flag is held twice, and both must agree: the session compares the one in the settings
      // to see that the variant changed and drops its held position.
      engine.game.chess960 = on;
      return;
    }
    (option->name == "Ponder" ? settings.ponder : settings.own_book) = on;
    return;
  }
  if (option->kind == OptionKind::STRING) {
    const std::string text = *value == EMPTY_STRING ? std::string() : *value;
    if (option->name == "BookFile") {
      settings.book_file = text;
      // Set before the examination, which looks at the current book. The path stays set even if
      // the book is then found missing or refused.
      set_book_path(text);
      if (text.empty()) return;
      // The file is examined now: the interface hears at once why it is no
      // book, and a large book is checked before any clock runs.
      const BookExamination examination = examine_current_book();
      if (examination.kind == BookKind::MISSING || examination.kind == BookKind::REFUSED)
        notes.push_back("BookFile " + text + (examination.kind == BookKind::MISSING ? " not found: " : " refused: ") +
                        examination.reason + "; the engine plays without a book");
      return;
    }
    // Checked before anything is stored, so a refused path leaves the earlier one in force.
    if (text.size() > TB_PATH_LIMIT) {
      notes.push_back("GaviotaTbPath longer than " + std::to_string(TB_PATH_LIMIT) + " characters: refused");
      return;
    }
    settings.tb_path = text;
    use_tablebases(settings);
    return;
  }
  int64_t number = 0;
  if (!read_spin(*value, number)) {
    notes.push_back(shown + ": '" + *value + "' is not a number");
    return;
  }
  // Clamped in 64 bits before the cast. A Move Overhead of -5 becomes 0, and the note tells the
  // interface so.
  const int32_t n = static_cast<int32_t>(std::clamp<int64_t>(number, option->min, option->max));
  if (n != number)
    notes.push_back(shown + " " + *value + " is out of range " + std::to_string(option->min) + ".." +
                    std::to_string(option->max) + ": " + std::to_string(n) + " used");
  if (option->name == "Hash") {
    resize_table(engine, settings, n, notes);
  } else if (option->name == "Threads") {
    // Keeps the count the engine reports, which may be below n.
    settings.threads = engine.set_threads(n);
    if (settings.threads != n) notes.push_back("Threads: only " + std::to_string(settings.threads) + " could start");
  } else if (option->name == "GaviotaTbCache") {
    settings.tb_cache_mb = n;
    use_tablebases(settings);
  } else if (option->name == "Move Overhead") {
    settings.move_overhead_ms = n;
  } else {
    // MultiPV, the one spin option left; a new one needs its own branch above.
    settings.pv_lines = n;
  }
}

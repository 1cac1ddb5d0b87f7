// The configuration file and the command line.
#include "driver/configuration.h"

#include <strings.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/game.h"
#include "board/setup.h"
#include "driver/engine.h"
#include "platform/output.h"

namespace {

// A configuration line is read with room for this many characters; a
// longer line arrives in pieces, each handled as a line of its own.
constexpr int CONFIG_PIECE_LENGTH = 126;
constexpr double SCORE_UNITS_PER_PAWN = 400.0;
constexpr int64_t BYTES_PER_MEGABYTE = 1048576;
constexpr int32_t TENTHS_PER_SECOND = 10;

const char* const CONFIG_PIECE_REFUSAL =
    "TABLEBASE line of trevask.cfg longer than 126 characters: tablebases not used\n";
const char* const OPTION_D_REFUSAL =
    "-d directory longer than 259 characters: tablebases not used\n";

int32_t saturate(int64_t v) {
  return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
}

int32_t saturate(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);  // truncates toward zero
}

const char* skip_white_space(const char* text) {
  while (*text != '\0' && std::isspace(static_cast<unsigned char>(*text))) ++text;
  return text;
}

bool is_digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Decimal integer text: leading white space, an optional sign, the digits up
// to the first other character; no digits gives 0. A number too large for
// 32 bits saturates.
int32_t read_integer(const char* text) {
  const char* p = skip_white_space(text);
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  int64_t magnitude = 0;
  for (; is_digit(*p); ++p)
    if (magnitude <= INT32_MAX) magnitude = magnitude * 10 + (*p - '0');
  return saturate(negative ? -magnitude : magnitude);
}

// Decimal number text with a fraction and an exponent: as read_integer,
// then an optional '.' and digits, then 'e' or 'E', an optional sign and
// digits. Only this decimal form is read (no hexadecimal, infinity or NaN
// forms).
double read_number(const char* text) {
  const char* start = skip_white_space(text);
  const char* p = start;
  if (*p == '+' || *p == '-') ++p;
  int32_t digits = 0;
  for (; is_digit(*p); ++p) ++digits;
  if (*p == '.')
    for (++p; is_digit(*p); ++p) ++digits;
  if (digits == 0) return 0.0;
  const char* exponent = p;
  if (*exponent == 'e' || *exponent == 'E') {
    const char* q = exponent + 1;
    if (*q == '+' || *q == '-') ++q;
    if (is_digit(*q)) {
      while (is_digit(*q)) ++q;
      p = q;
    }
  }
  const std::string number(start, p);
  return std::strtod(number.c_str(), nullptr);
}

bool key_matches(const char* line, const char* key) {
  return strncasecmp(line, key, std::strlen(key)) == 0;
}

// TABLEBASE: blanks and tabs after the '=' are skipped and one newline at
// the very end is removed; the rest, trailing characters included, is the
// directory text.
void set_tablebase_path(const char* value, bool cut, StartupSettings& settings) {
  while (*value == ' ' || *value == '\t') ++value;
  std::string path = value;
  if (!path.empty() && path.back() == '\n') path.pop_back();
  if (cut || path.size() > TB_PATH_LIMIT) {
    // A cut directory would name the wrong place.
    settings.tb_path.clear();
    settings.tb_path_refusal = CONFIG_PIECE_REFUSAL;
    return;
  }
  settings.tb_path = path;
  settings.tb_path_refusal.clear();
}

// One piece of the configuration; cut is true when the line goes on past it.
void read_configuration_line(const char* piece, bool cut, StartupSettings& settings) {
  const char* line = piece;
  while (*line == ' ' || *line == '\t') ++line;
  if (*line == ';') return;
  const char* equals = std::strchr(line, '=');
  if (equals == nullptr) return;
  const char* value = equals + 1;
  if (key_matches(line, "HASHTABLE")) {
    settings.table_exponent = read_integer(value);
  } else if (key_matches(line, "TABLEBASE")) {
    set_tablebase_path(value, cut, settings);
  } else if (key_matches(line, "NULLEVAL")) {
    settings.draw_score = saturate(read_number(value) * SCORE_UNITS_PER_PAWN);
  } else if (key_matches(line, "TB_CACHE_SIZE")) {
    // Megabytes to bytes cannot overflow here: the product saturates, and
    // the kit's bounds are applied later anyway.
    settings.tb_cache_bytes = saturate(int64_t{read_integer(value)} * BYTES_PER_MEGABYTE);
  } else if (key_matches(line, "THREADS")) {
    settings.threads = clamp_threads(read_integer(value));
  }
}

CommandLineOutcome end_with(int32_t status) {
  CommandLineOutcome outcome;
  outcome.exit_status = status;
  return outcome;
}

}  // namespace

void read_configuration(std::FILE* file, StartupSettings& settings) {
  char piece[CONFIG_PIECE_LENGTH + 1];
  while (std::fgets(piece, sizeof piece, file) != nullptr) {
    const size_t length = std::strlen(piece);
    bool cut = false;
    if (length == CONFIG_PIECE_LENGTH && piece[length - 1] != '\n') {
      const int next = std::fgetc(file);
      if (next != EOF) std::ungetc(next, file);
      cut = next != EOF && next != '\n';
    }
    read_configuration_line(piece, cut, settings);
  }
}

bool read_configuration_file(const char* path, StartupSettings& settings) {
  std::FILE* file = std::fopen(path, "r");
  if (file == nullptr) return false;
  read_configuration(file, settings);
  std::fclose(file);
  return true;
}

CommandLineOutcome read_command_line(int argc, char** argv, StartupSettings& settings, Engine& engine) {
  Game& game = engine.game;
  CommandLineOutcome outcome;
  bool table_allocated = false;
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    if (argument[0] != '-' || argument[1] == '\0') continue;
    const char* value = argument + 2;
    switch (argument[1]) {
      case 'd':
        if (std::strlen(value) > TB_PATH_LIMIT) {
          settings.tb_path.clear();
          settings.tb_path_refusal = OPTION_D_REFUSAL;
        } else {
          settings.tb_path = value;
          settings.tb_path_refusal.clear();
        }
        break;
      case 'f':
        // The table is made at once (a -h after -f has no effect), and
        // without it the program cannot go on.
        if (engine.allocate_tables(settings.table_exponent) < 0) return end_with(1);
        table_allocated = true;
        if (load_game_file(game, value) < 0) {
          output_text("fichier??\n");
          return end_with(1);
        }
        outcome.analyse = true;
        break;
      case 'h':
        settings.table_exponent = read_integer(value);
        break;
      case 'p':
        if (load_position_file(game, value) < 0) {
          output_text("fichier??\n");
          return end_with(1);
        }
        outcome.analyse = true;
        break;
      case 't': {
        const int32_t seconds = read_integer(value);
        if (seconds > 0) {
          game.target_time = game.max_time = saturate(int64_t{seconds} * TENTHS_PER_SECOND);
        } else {
          output_text("temps??\n");
        }
        break;
      }
      default:
        break;
    }
  }
  // After -f the table stands, and a -h that followed it has no effect.
  if (!table_allocated && engine.allocate_tables(settings.table_exponent) == -1) return end_with(1);
  return outcome;
}

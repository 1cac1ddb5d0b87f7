// The configuration file and the command line.
#include "driver/configuration.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "board/game.h"
#include "board/setup.h"
#include "driver/engine.h"
#include "platform/console_input.h"
#include "platform/output.h"
#include "platform/regular_file.h"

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

// Where a piece of the configuration stands: its line in the file, and
// whether the line goes on past it.
struct ConfigurationPiece {
  int32_t line;
  bool cut;
};

void note_problem(StartupSettings& settings, const ConfigurationPiece& piece, const std::string& problem) {
  settings.configuration_problems.push_back("line " + std::to_string(piece.line) + ": " + problem);
}

// Text of the file as a problem may quote it: without the blanks around it
// and the line end, control bytes written as \xNN.
std::string quoted(const char* begin, const char* end) {
  while (begin < end && std::isspace(static_cast<unsigned char>(*begin))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(end[-1]))) --end;
  std::string text = "'";
  text.append(printable_echo(std::string_view(begin, static_cast<size_t>(end - begin))));
  text.push_back('\'');
  return text;
}
std::string quoted(const char* text) { return quoted(text, text + std::strlen(text)); }

// A value with no digits where the key wants a number reads as 0, as a
// number does that stops at once; the file says so to whoever asks.
bool has_digits(const char* text, bool fraction) {
  const char* p = skip_white_space(text);
  if (*p == '+' || *p == '-') ++p;
  if (fraction && *p == '.') ++p;
  return is_digit(*p);
}

void check_number(const char* key, const char* value, bool fraction, const ConfigurationPiece& piece,
                  StartupSettings& settings) {
  if (!has_digits(value, fraction))
    note_problem(settings, piece, std::string(key) + ": " + quoted(value) + " is not a number: 0 taken");
}

// TABLEBASE: blanks and tabs after the '=' are skipped and one newline at
// the very end is removed; the rest, trailing characters included, is the
// directory text.
void set_tablebase_path(const char* value, const ConfigurationPiece& piece, StartupSettings& settings) {
  while (*value == ' ' || *value == '\t') ++value;
  std::string path = value;
  if (!path.empty() && path.back() == '\n') path.pop_back();
  if (piece.cut || path.size() > TB_PATH_LIMIT) {
    // A cut directory would name the wrong place.
    settings.tb_path.clear();
    settings.tb_path_refusal = CONFIG_PIECE_REFUSAL;
    note_problem(settings, piece, "TABLEBASE line longer than 126 characters: tablebases not used");
    return;
  }
  settings.tb_path = path;
  settings.tb_path_refusal.clear();
}

void set_table_exponent(const char* value, const ConfigurationPiece& piece, StartupSettings& settings) {
  check_number("HASHTABLE", value, false, piece, settings);
  settings.table_exponent = read_integer(value);
}

void set_draw_score(const char* value, const ConfigurationPiece& piece, StartupSettings& settings) {
  check_number("NULLEVAL", value, true, piece, settings);
  settings.draw_score = saturate(read_number(value) * SCORE_UNITS_PER_PAWN);
}

void set_tablebase_cache(const char* value, const ConfigurationPiece& piece, StartupSettings& settings) {
  check_number("TB_CACHE_SIZE", value, false, piece, settings);
  // Megabytes to bytes cannot overflow here: the product saturates, and
  // the kit's bounds are applied later anyway.
  settings.tb_cache_bytes = saturate(int64_t{read_integer(value)} * BYTES_PER_MEGABYTE);
}

void set_threads(const char* value, const ConfigurationPiece& piece, StartupSettings& settings) {
  const int32_t threads = read_integer(value);
  settings.threads = std::clamp(threads, FEWEST_THREADS, MOST_THREADS);
  const std::string taken = ": " + std::to_string(settings.threads) + " taken";
  if (!has_digits(value, false)) {
    note_problem(settings, piece, "THREADS: " + quoted(value) + " is not a number" + taken);
  } else if (threads != settings.threads) {
    note_problem(settings, piece,
                 "THREADS " + std::to_string(threads) + " outside " + std::to_string(FEWEST_THREADS) + ".." +
                     std::to_string(MOST_THREADS) + taken);
  }
}

// BOOK: blanks and tabs after the '=' and white space at the end (a
// carriage return included) are not part of the name. A cut line would name
// the wrong file.
void set_book(const char* value, const ConfigurationPiece& piece, StartupSettings& settings) {
  if (piece.cut) {
    note_problem(settings, piece, "BOOK line longer than 126 characters: ignored");
    return;
  }
  while (*value == ' ' || *value == '\t') ++value;
  std::string name = value;
  while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.pop_back();
  settings.book_given = true;
  settings.book = name;
  settings.book_given_by = "BOOK";
}

void set_uci_own_book(const char* value, const ConfigurationPiece& piece, StartupSettings& settings) {
  const int32_t on = read_integer(value);
  if (!has_digits(value, false) || (on != 0 && on != 1)) {
    note_problem(settings, piece, "UCI_OWNBOOK: " + quoted(value) + " is neither 0 nor 1: ignored");
    return;
  }
  settings.uci_own_book = on == 1;
}

// The keys in the order they are compared; the first that matches decides.
struct ConfigurationKey {
  const char* name;
  void (*set)(const char* value, const ConfigurationPiece& piece, StartupSettings& settings);
};
constexpr ConfigurationKey CONFIGURATION_KEYS[] = {
    {"HASHTABLE", set_table_exponent}, {"TABLEBASE", set_tablebase_path}, {"NULLEVAL", set_draw_score},
    {"TB_CACHE_SIZE", set_tablebase_cache}, {"THREADS", set_threads}, {"BOOK", set_book},
    {"UCI_OWNBOOK", set_uci_own_book},
};

// One piece of the configuration.
void read_configuration_line(const char* text, const ConfigurationPiece& piece, StartupSettings& settings) {
  const char* line = text;
  while (*line == ' ' || *line == '\t') ++line;
  if (*line == ';') return;
  const char* equals = std::strchr(line, '=');
  if (equals == nullptr) {
    if (*skip_white_space(line) != '\0') note_problem(settings, piece, quoted(line) + " has no '=': ignored");
    return;
  }
  for (const ConfigurationKey& key : CONFIGURATION_KEYS) {
    if (!key_matches(line, key.name)) continue;
    key.set(equals + 1, piece, settings);
    return;
  }
  note_problem(settings, piece, "unknown key " + quoted(line, equals) + ": ignored");
}

CommandLineOutcome end_with(int32_t status) {
  CommandLineOutcome outcome;
  outcome.exit_status = status;
  return outcome;
}

}  // namespace

void read_configuration(std::FILE* file, StartupSettings& settings) {
  char text[CONFIG_PIECE_LENGTH + 1];
  ConfigurationPiece piece = {1, false};
  bool continues_line = false;  // the piece before this one was cut
  while (std::fgets(text, sizeof text, file) != nullptr) {
    const size_t length = std::strlen(text);
    piece.cut = false;
    if (length == CONFIG_PIECE_LENGTH && text[length - 1] != '\n') {
      const int next = std::fgetc(file);
      if (next != EOF) std::ungetc(next, file);
      piece.cut = next != EOF && next != '\n';
    }
    if (piece.cut && !continues_line)
      note_problem(settings, piece, "longer than 126 characters: each piece of 126 is read as a line of its own");
    read_configuration_line(text, piece, settings);
    continues_line = piece.cut;
    if (length > 0 && text[length - 1] == '\n') ++piece.line;
  }
}

bool read_configuration_file(const char* path, StartupSettings& settings, std::string* reason) {
  std::FILE* file = open_regular_file_for_reading(path, reason);
  if (file == nullptr) return false;
  read_configuration(file, settings);
  std::fclose(file);
  return true;
}

bool read_setting_option(const char* argument, StartupSettings& settings) {
  if (argument[0] != '-' || argument[1] == '\0') return false;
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
      return true;
    case 'h':
      settings.table_exponent = read_integer(value);
      return true;
    case 'b':
      settings.book_given = true;
      settings.book = value;
      settings.book_given_by = "-b";
      return true;
    default:
      return false;
  }
}

LongOption find_long_option(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) return LongOption::HELP;
    if (std::strcmp(argv[i], "--version") == 0) return LongOption::VERSION;
  }
  return LongOption::NO_LONG_OPTION;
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
      case 'b':
      case 'd':
      case 'h':
        read_setting_option(argument, settings);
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

#include "driver/game_log.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "board/notation.h"
#include "driver/file_locations.h"
#include "platform/held_file.h"
#include "search/search_limits.h"
#include "search/search_worker.h"

namespace {

std::FILE* game_log = nullptr;

// The display variation as it stood when it was last written to the log.
PvLine last_logged_variation = {};

constexpr int32_t INFINITE_SCORE = 32767;
constexpr int32_t MATE_SCORE = 32700;  // a side mated at ply p scores p - 32700
constexpr int32_t MATE_BAND = 32000;   // magnitudes above it are mate scores
// Score units to a pawn: 400, written as its single-precision reciprocal.
constexpr float PAWNS_PER_SCORE_UNIT = 0.0025f;

void write(const std::string& text) {
  if (game_log != nullptr) std::fwrite(text.data(), 1, text.size(), game_log);
}

// The comment of an engine move, read under the lock because iterative
// deepening replaces the variation under it.
std::string engine_comment(const SearchWorker& search) {
  LockGuard guard(search.pv_lock);
  const PvLine& display_pv = search.display_pv;
  if (display_pv == last_logged_variation) return "";
  std::string comment = score_text(search.root_score.load());
  for (int32_t i = 0; i < PV_LENGTH && display_pv[static_cast<size_t>(i)] != 0; ++i) {
    comment.append(format_move(display_pv[static_cast<size_t>(i)]));
    comment.push_back(' ');
  }
  last_logged_variation = display_pv;
  return comment;
}

// Tries a log's name in its directory ("" for the working directory).
using LogAttempt = std::function<HoldOutcome(const std::string& directory, const std::string& path)>;

// The first name, directory after directory, for which the attempt answers
// HELD; a directory that cannot take a file at all is left at once.
std::string first_free_log(const std::vector<std::string>& directories, const LogAttempt& try_name) {
  for (const std::string& directory : directories) {
    for (int32_t number = 1; number <= MOST_GAME_LOGS; ++number) {
      const std::string name = numbered_game_log(number);
      const std::string path = directory.empty() ? name : (std::filesystem::path(directory) / name).string();
      const HoldOutcome outcome = try_name(directory, path);
      if (outcome == HoldOutcome::HELD) return path;
      if (outcome == HoldOutcome::CANNOT_CREATE) break;
    }
  }
  return {};
}

}  // namespace

bool open_game_log(const std::string& file_name) {
  close_game_log();
  last_logged_variation = {};
  const HeldFile held = hold_file(file_name);
  game_log = held.stream;
  return game_log != nullptr;
}

std::string open_session_log(const std::vector<std::string>& directories) {
  close_game_log();
  last_logged_variation = {};
  return first_free_log(directories, [](const std::string& directory, const std::string& path) {
    if (!directory.empty() && !make_private_directories(directory)) return HoldOutcome::CANNOT_CREATE;
    const HeldFile held = hold_file(path);
    game_log = held.stream;
    return held.outcome;
  });
}

std::string expected_session_log(const std::vector<std::string>& directories) {
  return first_free_log(directories, [](const std::string& directory, const std::string& path) {
    // A directory still to be made would take the log at its first name.
    std::error_code error;
    if (!directory.empty() && !std::filesystem::exists(directory, error))
      return private_directories_possible(directory) ? HoldOutcome::HELD : HoldOutcome::CANNOT_CREATE;
    return probe_file(path);
  });
}

void close_game_log() {
  if (game_log == nullptr) return;
  std::fclose(game_log);
  game_log = nullptr;
}

void flush_game_log() {
  if (game_log != nullptr) std::fflush(game_log);
}

void log_move(const Game& game, Move move, int32_t engine_flag, const SearchWorker* search) {
  if (game_log == nullptr) return;
  const int32_t move_number = (game_last_ply(game) + 1) / 2 + 1;
  std::string line = std::to_string(move_number);
  line.append(game.side_to_move == WHITE ? ".  " : "...");
  line.push_back(' ');
  // The notation ends with a blank of its own; it is empty for a move that
  // is not among the Game's moves.
  append_san(line, move, game.root_moves, game.search_position);
  line.append("({");
  if (engine_flag == 1 && search != nullptr) line.append(engine_comment(*search));
  line.append("})\n");
  write(line);
  flush_game_log();
}

void log_game_header() { write("[Event \"Computer chess game\"]\n"); }

std::string score_text(int32_t score) {
  if (score == NO_SCORE) return " ";
  const char sign = score > 0 ? '+' : '-';
  const int64_t magnitude = std::llabs(int64_t{score});
  char text[32];
  // Magnitudes above the deepest mate would give a mate distance of zero or
  // less; no search produces them, and they read as infinite.
  if (magnitude == INFINITE_SCORE || magnitude > MATE_SCORE) {
    std::snprintf(text, sizeof text, "%cINF ", sign);
  } else if (magnitude > MATE_BAND) {
    // The mate score counts plies; the text counts moves, the half rounded up.
    const int32_t plies = MATE_SCORE - static_cast<int32_t>(magnitude);
    std::snprintf(text, sizeof text, "%cMAT%d ", sign, plies / 2 + plies % 2);
  } else {
    const float pawns = static_cast<float>(score) * PAWNS_PER_SCORE_UNIT;
    std::snprintf(text, sizeof text, "%+4.2f ", static_cast<double>(pawns));
  }
  return text;
}

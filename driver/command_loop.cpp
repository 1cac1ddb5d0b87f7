#include "driver/command_loop.h"

#include <array>
#include <cctype>
#include <climits>
#include <cstdint>
#include <utility>

#include <unistd.h>

#include "board/castling_notation.h"
#include "board/fen_reader.h"
#include "board/game.h"
#include "board/notation.h"
#include "board/setup.h"
#include "driver/book.h"
#include "driver/claims.h"
#include "driver/engine.h"
#include "driver/game_log.h"
#include "driver/search_thread.h"
#include "driver/startup.h"
#include "driver/thinking_output.h"
#include "platform/clock.h"
#include "platform/console_input.h"
#include "platform/output.h"
#include "search/node_search.h"

namespace {

// Draw score, in score units, against opponents known to play for draws.
constexpr int32_t OPPONENT_DRAW_SCORE = 100;
constexpr std::array<std::string_view, 4> DRAWISH_OPPONENTS = {"CRAFTY", "ANMON", "YACE",
                                                               "RUFFIAN"};

// ---- Number reading -------------------------------------------------------
// These follow the C library's %d and atoi, except that a number too large
// for 32 bits saturates instead of being undefined.

bool is_blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

void skip_whitespace(std::string_view text, size_t& at) {
  while (at < text.size() && is_blank(text[at])) ++at;
}

// %d: skips white space, reads an optional sign and at least one digit.
bool scan_int(std::string_view text, size_t& at, int32_t& value) {
  size_t p = at;
  skip_whitespace(text, p);
  bool negative = false;
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) negative = text[p++] == '-';
  if (p >= text.size() || !std::isdigit(static_cast<unsigned char>(text[p]))) return false;
  int64_t magnitude = 0;
  while (p < text.size() && std::isdigit(static_cast<unsigned char>(text[p]))) {
    if (magnitude <= INT32_MAX) magnitude = magnitude * 10 + (text[p] - '0');
    ++p;
  }
  int64_t signed_value = negative ? -magnitude : magnitude;
  if (signed_value > INT32_MAX) signed_value = INT32_MAX;
  if (signed_value < INT32_MIN) signed_value = INT32_MIN;
  value = static_cast<int32_t>(signed_value);
  at = p;
  return true;
}

// atoi: like %d, but no digits gives 0.
int32_t read_decimal(std::string_view text) {
  size_t at = 0;
  int32_t value = 0;
  return scan_int(text, at, value) ? value : 0;
}

int32_t saturate(int64_t v) {
  return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
}

// ---- Commands -------------------------------------------------------------

// After an action: read the next line, run GO, or end the program.
enum class Next { READ, GO, QUIT };

// GO in a position the engine accepts. An analysis of a position whose side
// to move has no legal move runs no search: the interface is told the
// finished game's score once (mated, or 0 for a stalemate), and the status
// line describes that position from then on, until the next GO or EXIT.
void search_or_show_finished_game(Engine& engine, XboardState& state) {
  start_search(engine, state);
  state.finished_analysis_since.reset();
  if (engine.searching() || state.analyze_mode.load() == 0 || state.illegal_position) return;
  const int32_t outcome = no_move_outcome(engine.game);
  if (outcome == PLAY_OK) return;
  state.finished_analysis_since = tick_ms();
  state.reporter.finished_game(outcome == PLAY_MATE ? -MATE_SCORE : 0);
}

// Whether the status line is that of an analysis of a position without a
// legal move: one has begun, and the position is still such a one (WHITE
// and BLACK may have changed the side to move since).
bool analysing_finished_game(const Engine& engine, const XboardState& state) {
  return state.finished_analysis_since.has_value() && state.analyze_mode.load() != 0 && !engine.searching() &&
         no_move_outcome(engine.game) != PLAY_OK;
}

// What every action works on: the engine, the front end's state, and the
// input the loop reads (edit mode reads its own lines from it).
struct Session {
  Engine& engine;
  XboardState& state;
  std::FILE* input;
};

struct CommandLine {
  std::string_view upper;     // the line, upper-cased
  std::string_view original;  // the line as typed
};

using Action = Next (*)(Session&, const CommandLine&);

// A keyword either matches the whole line (prefix_length 0) or only the
// first prefix_length characters of it.
struct Command {
  std::string_view keyword;
  size_t prefix_length;
  Action action;
};

Next do_force(Session& s, const CommandLine&) {
  stop_search(s.engine);
  s.state.force_mode = 1;
  return Next::READ;
}

Next do_move_now(Session& s, const CommandLine&) {
  stop_search(s.engine);  // a thinking search still sends the move it has found
  return Next::READ;
}

Next do_undo(Session& s, const CommandLine&) {
  stop_search(s.engine);
  if (s.engine.undo() != 0) {
    output_text("Error (command not legal now): undo\n");
    return Next::READ;
  }
  return s.state.analyze_mode.load() != 0 ? Next::GO : Next::READ;
}

// Only the second take-back is looked at: after a single half-move, that one
// is taken back and the error is still reported.
Next do_remove(Session& s, const CommandLine&) {
  stop_search(s.engine);
  s.engine.undo();
  if (s.engine.undo() != 0) output_text("Error (command not legal now): remove\n");
  return Next::READ;
}

Next do_level(Session& s, const CommandLine& line) {
  if (!set_level(s.state.clock, line.upper.substr(5))) output_text("Error (command not legal)\n");
  return Next::READ;
}

Next do_seconds_per_move(Session& s, const CommandLine& line) {
  if (!set_seconds_per_move(s.state.clock, line.upper.substr(3))) output_text("Error (command not legal)\n");
  return Next::READ;
}

Next do_depth_limit(Session& s, const CommandLine& line) {
  if (!set_depth_limit(s.state.clock, line.upper.substr(3))) output_text("Error (command not legal)\n");
  return Next::READ;
}

Next do_clock(Session& s, const CommandLine& line) {
  set_clock(s.state.clock, line.upper);
  return Next::READ;
}

Next do_exit(Session& s, const CommandLine&) {
  stop_search(s.engine);
  s.state.analyze_mode.exchange(0);
  s.state.finished_analysis_since.reset();
  return Next::READ;
}

// WHITE and BLACK name the side to move as well as the engine's colour:
// an interface that sets up a position with Black to move sends BLACK
// before EDIT. The side to move changes only while no move has been played
// since the game or the set-up began; later they set the engine's colour
// alone.
//
// A position given by SETBOARD names its side to move itself; the colour
// commands that interfaces send around GO then give the engine its colour
// alone (a side to move changed there and back would lose the en passant
// capture that the FEN allowed).
Next set_side_and_colour(Session& s, int32_t side) {
  s.state.engine_side = side ^ 1;
  if (s.state.side_from_fen) return Next::READ;
  if (s.engine.searching()) {
    // A thinking or pondering search may be playing a move, so the Game is
    // left alone; an analysis (which never plays) starts again on the new
    // side to move.
    if (s.state.analyze_mode.load() == 0 || s.engine.game.last_ply != -1 || s.engine.game.side_to_move == side) return Next::READ;
    stop_search(s.engine);
    set_side_to_move(s.engine.game, side);
    return Next::GO;
  }
  set_side_to_move(s.engine.game, side);
  return Next::READ;
}

Next do_white(Session& s, const CommandLine&) { return set_side_and_colour(s, WHITE); }

Next do_black(Session& s, const CommandLine&) { return set_side_and_colour(s, BLACK); }

Next do_post(Session& s, const CommandLine&) {
  s.state.reporter.post_enabled.exchange(1);
  return Next::READ;
}

Next do_nopost(Session& s, const CommandLine&) {
  s.state.reporter.post_enabled.exchange(0);
  return Next::READ;
}

Next do_hard(Session& s, const CommandLine&) {
  s.state.ponder_enabled.exchange(1);
  return Next::READ;
}

Next do_easy(Session& s, const CommandLine&) {
  s.state.ponder_enabled.exchange(0);
  return Next::READ;
}

Next do_quit(Session& s, const CommandLine&) {
  stop_search(s.engine);
  close_game_log();
  return Next::QUIT;
}

Next do_nothing(Session&, const CommandLine&) { return Next::READ; }

// NEW also ends a time per move and a depth limit, whatever the last set-up
// left, and a variant: the interface names the variant of each game after
// NEW.
Next do_new(Session& s, const CommandLine&) {
  stop_search(s.engine);
  s.engine.game.chess960 = false;
  s.state.force_mode = 0;
  s.state.engine_side = 0;
  s.state.clock.seconds_per_move = 0;
  s.state.clock.depth_limit = NO_DEPTH_LIMIT;
  s.state.illegal_position = false;
  s.state.illegal_reason.clear();
  s.state.side_from_fen = false;
  s.engine.new_game();
  refresh_root_moves(s.engine.game);
  log_game_header();
  return s.state.analyze_mode.load() != 0 ? Next::GO : Next::READ;
}

// VARIANT NAME, after NEW: fischerandom plays Chess960 from the position
// that SETBOARD gives next (the interface sends it: a search started by NEW
// for the standard position ends and the next search waits for it), normal
// standard chess; the engine plays no other.
Next do_variant(Session& s, const CommandLine& line) {
  const std::string_view name = line.upper.substr(8);
  if (name != "FISCHERANDOM" && name != "NORMAL") {
    output_text("Error (unsupported variant): " + printable_echo(line.original.substr(8)) + "\n");
    return Next::READ;
  }
  stop_search(s.engine);
  s.engine.game.chess960 = name == "FISCHERANDOM";
  return Next::READ;
}

Next do_analyze(Session& s, const CommandLine&) {
  stop_search(s.engine);
  s.state.analyze_mode.exchange(1);
  return Next::GO;
}

Next do_stat01(Session& s, const CommandLine&) {
  if (analysing_finished_game(s.engine, s.state))
    print_finished_stat01(*s.state.finished_analysis_since);
  else
    print_stat01(s.engine);
  return Next::READ;
}

void tell_illegal_position(const Session& s) {
  output_text("tellusererror Illegal position: " + s.state.illegal_reason + "\n");
}

// A position the engine refused or cannot play (an illegal position, or not
// the position the interface shows) is reported to the user, and the engine
// then neither searches it nor takes moves in it until the next set-up or
// NEW. Left alone, it would never move and the interface's clock would run
// out.
void refuse_position(Session& s, std::string reason) {
  s.state.illegal_position = true;
  s.state.illegal_reason = std::move(reason);
  tell_illegal_position(s);
}

// After a set-up the position is judged; refusal is why the set-up left a
// man out (empty when it did not).
void judge_setup(Session& s, const std::string& refusal) {
  s.state.side_from_fen = false;
  s.state.finished_analysis_since.reset();
  s.state.illegal_position = false;
  s.state.illegal_reason.clear();
  if (!refusal.empty())
    refuse_position(s, refusal);
  else if (const char* problem = position_problem(s.engine.game))
    refuse_position(s, problem);
}

// GO, and every command that ends in it. In a refused position the user is
// told again: the interface waits for a move that cannot come.
void go(Session& s) {
  if (s.state.illegal_position)
    tell_illegal_position(s);
  else
    search_or_show_finished_game(s.engine, s.state);
}

// PLAYOTHER: the engine leaves force mode and plays the side not to move; it
// waits for the opponent's move.
Next do_playother(Session& s, const CommandLine&) {
  if (s.state.illegal_position) {
    tell_illegal_position(s);
    return Next::READ;
  }
  stop_search(s.engine);
  s.state.force_mode = 0;
  s.state.engine_side = s.engine.game.side_to_move ^ 1;
  return Next::READ;
}

Next do_edit(Session& s, const CommandLine&) {
  stop_search(s.engine);
  std::string refusal;
  edit_mode(s.engine.game, s.input, s.engine.game.side_to_move, &refusal);
  judge_setup(s, refusal);
  return Next::READ;
}

// SETBOARD FEN: all six fields. A FEN that cannot be read or an illegal
// position leaves the position as it was, and the engine plays nothing
// until the next set-up: the interface shows the position it sent.
Next do_setboard(Session& s, const CommandLine& line) {
  stop_search(s.engine);
  // The FEN's letters say the colours: it is read as typed.
  std::string reason;
  if (setup_from_full_fen(s.engine.game, line.original.substr(9), &reason) != 0) {
    refuse_position(s, reason);
    return Next::READ;
  }
  judge_setup(s, {});
  s.state.side_from_fen = true;
  return s.state.analyze_mode.load() != 0 ? Next::GO : Next::READ;
}

// The line reaches the commands upper-cased, but file names are
// case-sensitive here: a name is opened as typed, and upper-cased only when
// no file has the typed name.
std::string file_name_argument(const CommandLine& line, size_t keyword_length) {
  std::string typed(line.original.substr(keyword_length));
  if (access(typed.c_str(), F_OK) == 0) return typed;
  return std::string(line.upper.substr(keyword_length));
}

Next do_position(Session& s, const CommandLine& line) {
  stop_search(s.engine);
  const int32_t result = load_position_file(s.engine.game, file_name_argument(line, 9).c_str());
  // These two replies go out with the next flushed line.
  if (result == -1) output_text_unflushed("Quel Fichier?!\n");
  if (result == -2) output_text_unflushed("Erreur\n");
  if (result == 0) judge_setup(s, {});
  return Next::READ;
}

Next do_print(Session& s, const CommandLine&) {
  print_board(s.engine.game);
  return Next::READ;
}

Next do_partie(Session& s, const CommandLine& line) {
  stop_search(s.engine);
  // A file that was read starts a new game; one that could not be opened
  // leaves everything as it was.
  const uint32_t games_before = s.engine.game.new_games;
  s.engine.load_game_file(file_name_argument(line, 7).c_str());
  if (s.engine.game.new_games != games_before) judge_setup(s, {});
  return Next::READ;
}

Next do_fritz(Session& s, const CommandLine&) {
  s.engine.game.keep_table = 1;
  return Next::READ;
}

Next do_reset(Session& s, const CommandLine&) {
  stop_search(s.engine);
  if (s.engine.game.keep_table != 0) s.engine.shared.tt.clear();
  return Next::READ;
}

Next do_protover(Session& s, const CommandLine&) {
  output_format(
      "feature myname=\"%s\" setboard=1 memory=1 smp=1 egt=\"gaviota\" sigint=0 ping=1 name=1 analyze=1 ics=1 "
      "variants=\"normal,fischerandom\" done=1\n",
      name_and_version(s.state.engine_name).c_str());
  return Next::READ;
}

Next do_name(Session& s, const CommandLine& line) {
  if (opponent_wants_draw_score(line.upper.substr(4))) s.engine.draw_score.store(OPPONENT_DRAW_SCORE);
  return Next::READ;
}

// The result is learned from the text after the first blank; a line without
// one learns nothing.
Next do_result(Session& s, const CommandLine& line) {
  stop_search(s.engine);
  const size_t blank = line.upper.find(' ');
  if (blank == std::string_view::npos) return Next::READ;
  learn_from_result(s.engine.game, result_code(line.upper.substr(blank + 1), s.state.engine_side),
                    s.state.engine_side);
  return Next::READ;
}

// The pong carries the whole argument, however long: the interface matches
// it against its ping.
Next do_ping(Session&, const CommandLine& line) {
  std::string pending_pong = "pong";
  pending_pong.append(printable_echo(line.upper.substr(4)));
  pending_pong.push_back('\n');
  output_text(pending_pong);
  return Next::READ;
}

// MEMORY N: the transposition table becomes the largest that fits in N
// megabytes. The pawn tables of the search threads (an eighth of its
// entries each, at most 18 MB) and the tablebase cache come on top: with
// table sizes in powers of two, counting them would halve the table for
// most sizes asked. A size between two tables gets the smaller without a
// word (the interface gives a limit, not a size); a table that memory keeps
// smaller than that is told of.
Next do_memory(Session& s, const CommandLine& line) {
  const int32_t megabytes = read_decimal(line.upper.substr(6));
  if (megabytes < 1) {
    output_text("Error (command not legal)\n");
    return Next::READ;
  }
  if (megabytes == s.state.memory_megabytes) return Next::READ;
  s.state.memory_megabytes = megabytes;
  const int32_t exponent = TranspositionTable::exponent_for_megabytes(megabytes);
  // An unchanged table is kept, and a search under way.
  if (exponent == s.engine.shared.tt.exponent()) return Next::READ;
  stop_search(s.engine);
  const int32_t used = s.engine.allocate_tables_exactly(exponent);
  if (used != exponent)
    output_text("telluser memory " + std::to_string(megabytes) + " MB: memory is short, " +
                (used < 0 ? std::string("no table could be made") :
                            std::to_string(tt_table_bytes(used) >> 20) + " MB used") +
                "\n");
  return Next::READ;
}

// CORES N: the search threads, 1 to 64.
Next do_cores(Session& s, const CommandLine& line) {
  const int32_t threads = clamp_threads(read_decimal(line.upper.substr(5)));
  if (threads == s.engine.threads()) return Next::READ;
  stop_search(s.engine);
  s.engine.set_threads(threads);
  return Next::READ;
}

// EGTPATH TYPE DIRECTORIES: the Gaviota tables' directories, as TABLEBASE
// gives them; other kinds of tables are not read.
Next do_egtpath(Session& s, const CommandLine& line) {
  constexpr size_t KEYWORD_LENGTH = 8;
  size_t at = KEYWORD_LENGTH;
  skip_whitespace(line.upper, at);
  const size_t type_start = at;
  while (at < line.upper.size() && !is_blank(line.upper[at])) ++at;
  if (line.upper.substr(type_start, at - type_start) != "GAVIOTA") return Next::READ;
  skip_whitespace(line.upper, at);
  stop_search(s.engine);
  // Directory names are read as typed.
  use_tablebase_directories(std::string(line.original.substr(at)));
  return Next::READ;
}

// A move typed in a position the engine refused.
bool refuse_move_in_illegal_position(Session& s, const std::string& upper) {
  if (!s.state.illegal_position) return false;
  report_outcome(s.engine.game, PLAY_NOT_LISTED, printable_echo(upper));
  return true;
}

// The order of this table is the order in which the commands are tried.
constexpr Command COMMANDS[] = {
    {"FORCE", 0, do_force},
    {"?", 0, do_move_now},
    {"UNDO", 0, do_undo},
    {"REMOVE", 0, do_remove},
    {"LEVEL", 5, do_level},
    {"TIME", 4, do_clock},
    {"OTIM", 4, do_clock},
    {"ST ", 3, do_seconds_per_move},
    {"SD ", 3, do_depth_limit},
    {"EXIT", 0, do_exit},
    {"WHITE", 0, do_white},
    {"BLACK", 0, do_black},
    {".", 0, do_stat01},
    {"POST", 0, do_post},
    {"NOPOST", 0, do_nopost},
    {"HARD", 0, do_hard},
    {"EASY", 0, do_easy},
    {"QUIT", 0, do_quit},
    {"NEW", 0, do_new},
    {"ANALYZE", 0, do_analyze},
    {"PLAYOTHER", 0, do_playother},
    {"VARIANT ", 8, do_variant},
    {"EDIT", 0, do_edit},
    {"SETBOARD ", 9, do_setboard},
    {"POSITION ", 9, do_position},
    {"PRINT", 0, do_print},
    {"PARTIE ", 7, do_partie},
    {"XBOARD", 6, do_nothing},
    {"FRITZ", 5, do_fritz},
    {"RESET", 5, do_reset},
    {"PROTOVER 2", 10, do_protover},
    {"MEMORY ", 7, do_memory},
    {"CORES ", 6, do_cores},
    {"EGTPATH ", 8, do_egtpath},
    {"NAME", 4, do_name},
    {"ACCEPTED", 8, do_nothing},
    {"RESULT", 6, do_result},
    {"PING", 4, do_ping},
    // Sent by interfaces at the start of games, or on the user's request;
    // nothing to do: random play is not offered, the opponent's kind and
    // rating and the server change nothing, a draw offer is declined by
    // saying nothing, and neither a hint nor the book's moves are shown.
    {"RANDOM", 0, do_nothing},
    {"COMPUTER", 0, do_nothing},
    {"ICS", 0, do_nothing},
    {"ICS ", 4, do_nothing},
    {"RATING", 6, do_nothing},
    {"DRAW", 0, do_nothing},
    {"HINT", 0, do_nothing},
    {"BK", 0, do_nothing},
};

bool matches(const Command& command, std::string_view line) {
  if (command.prefix_length == 0) return line == command.keyword;
  return line.substr(0, command.prefix_length) == command.keyword.substr(0, command.prefix_length);
}

void report_unknown(std::string_view upper) {
  std::string text = "Error (unknown command): ";
  text.append(printable_echo(upper));
  text.push_back('\n');
  output_text(text);
}

std::string upper_case(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

// A line that is no command may be the opponent's move.
void handle_typed_move(Session& s, const std::string& upper) {
  Game& game = s.engine.game;
  // Whether the line is a move does not depend on the side to move (only
  // which castling O-O names does), and a search thread may still be playing
  // its own move and changing the side to move: the side is read only after
  // stop_search, and a line that is no move leaves the search alone.
  std::string text = upper;
  if (parse_move(text, WHITE) == 0) {
    report_unknown(upper);
    return;
  }
  if (refuse_move_in_illegal_position(s, upper)) return;
  stop_search(s.engine);
  text = upper;
  // In Chess960 castling comes as O-O, O-O-O or the king taking its rook.
  const Move move = castling_as_typed(game, parse_move(text, game.side_to_move));
  // Logged before it is played, so that its number and notation come from
  // the position before it; a move that turns out illegal is logged too.
  log_move(game, move, 0);
  const int32_t code = play_move(game, move);
  if (code != 0) report_outcome(game, code, printable_echo(upper));
  // Illegal moves end here, and so do mate and stalemate, except in an
  // analysis, which shows the finished game; after a draw claim the game
  // goes on.
  const bool finished = code == PLAY_MATE || code == PLAY_STALEMATE;
  if (code >= 0 && code != PLAY_NEEDS_PROMOTION_PIECE && s.state.force_mode == 0 &&
      (!finished || s.state.analyze_mode.load() != 0))
    search_or_show_finished_game(s.engine, s.state);
}

}  // namespace

bool set_level(ClockSettings& clock, std::string_view arguments) {
  clock.level_increment = 0;
  if (arguments.find(':') != std::string_view::npos) {
    // "%d %d:%d %d": moves, minutes, seconds, increment.
    size_t at = 0;
    int32_t minutes = 0;
    int32_t converted = 0;
    if (scan_int(arguments, at, clock.level_moves)) {
      ++converted;
      if (scan_int(arguments, at, minutes)) {
        ++converted;
        if (at < arguments.size() && arguments[at] == ':') {
          ++at;
          if (scan_int(arguments, at, clock.level_base)) {
            ++converted;
            if (scan_int(arguments, at, clock.level_increment)) ++converted;
          }
        }
      }
    }
    if (converted >= 3) {
      clock.level_base = saturate(int64_t{clock.level_base} + int64_t{minutes} * 60);
      clock.seconds_per_move = 0;
      return true;
    }
  }
  // "%d %d %d": moves, minutes, increment.
  size_t at = 0;
  int32_t minutes = 0;
  int32_t converted = 0;
  if (scan_int(arguments, at, clock.level_moves)) {
    ++converted;
    if (scan_int(arguments, at, minutes)) {
      ++converted;
      if (scan_int(arguments, at, clock.level_increment)) ++converted;
    }
  }
  if (converted >= 2) {
    clock.level_base = saturate(int64_t{minutes} * 60);
    clock.seconds_per_move = 0;
    return true;
  }
  return false;
}

bool set_seconds_per_move(ClockSettings& clock, std::string_view arguments) {
  size_t at = 0;
  int32_t seconds = 0;
  if (!scan_int(arguments, at, seconds) || seconds < 1) return false;
  clock.seconds_per_move = seconds;
  return true;
}

bool set_depth_limit(ClockSettings& clock, std::string_view arguments) {
  size_t at = 0;
  int32_t depth = 0;
  if (!scan_int(arguments, at, depth) || depth < 1) return false;
  clock.depth_limit = depth < NO_DEPTH_LIMIT ? depth : NO_DEPTH_LIMIT;
  return true;
}

void set_clock(ClockSettings& clock, std::string_view line) {
  const int32_t value = read_decimal(line.substr(4));
  if (value == 0) return;
  if (line[0] == 'T') clock.own_clock = value / 10;
  if (line[0] == 'O') clock.opponent_clock = value / 10;
}

bool opponent_wants_draw_score(std::string_view name_upper) {
  for (std::string_view opponent : DRAWISH_OPPONENTS)
    if (name_upper.find(opponent) != std::string_view::npos) return true;
  return false;
}

int32_t result_code(std::string_view result, int32_t engine_side) {
  if (result.substr(0, 7) == "1/2-1/2") return BOOK_DRAW;
  const bool white_won = result.substr(0, 3) == "1-0";
  // Anything else, "0-1" or not, counts as a win for Black.
  return (engine_side == 0) == white_won ? BOOK_WIN : BOOK_LOSS;
}

int run_command_loop(Engine& engine, XboardState& state, std::FILE* input, const ConsoleLine* first_line) {
  Session session{engine, state, input};
  std::string original;
  bool too_long = false;
  bool line_given = first_line != nullptr;
  if (line_given) {
    original = first_line->text;
    too_long = first_line->too_long;
  }
  // The end of input ends the program as QUIT does.
  while (std::exchange(line_given, false) || read_console_line(input, original, COMMAND_LINE_LIMIT, too_long)) {
    const std::string upper = upper_case(original);
    if (too_long) {
      report_unknown(upper);
      continue;
    }
    if (upper == "GO") {
      go(session);
      continue;
    }
    const CommandLine line{upper, original};
    const Command* found = nullptr;
    for (const Command& command : COMMANDS)
      if (matches(command, upper)) {
        found = &command;
        break;
      }
    if (found == nullptr) {
      handle_typed_move(session, upper);
      continue;
    }
    const Next next = found->action(session, line);
    if (next == Next::QUIT) return 0;
    if (next == Next::GO) go(session);
  }
  stop_search(engine);
  return 0;
}

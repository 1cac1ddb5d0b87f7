#include "driver/uci_loop.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <string>
#include <vector>

#include "board/apply.h"
#include "board/castling_notation.h"
#include "board/game.h"
#include "board/notation.h"
#include "driver/book.h"
#include "driver/engine.h"
#include "driver/startup.h"
#include "driver/uci_go.h"
#include "driver/uci_position.h"
#include "driver/uci_reporter.h"
#include "platform/clock.h"
#include "platform/console_input.h"
#include "platform/output.h"

namespace {

// An info string shows this much of a text the interface sent.
constexpr size_t SHOWN_TEXT_LIMIT = 200;
constexpr uint32_t ANSWER_POLL_MS = 1;
constexpr int64_t MOST_MATE_MOVES = 1000;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// The words of a line, separated by any white space, as views into it.
std::vector<std::string_view> words_of(std::string_view line) {
  std::vector<std::string_view> words;
  size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && is_blank(line[at])) ++at;
    const size_t start = at;
    while (at < line.size() && !is_blank(line[at])) ++at;
    if (at > start) words.push_back(line.substr(start, at - start));
  }
  return words;
}

void info_string(std::string_view text) {
  std::string shown = printable_echo(text.substr(0, SHOWN_TEXT_LIMIT));
  if (text.size() > SHOWN_TEXT_LIMIT) shown += "...";
  output_text("info string " + shown + "\n");
}

void info_strings(const std::vector<std::string>& notes) {
  for (const std::string& note : notes) info_string(note);
}

// The score of a position whose side to move has no move, for the
// interface to show the result: mated, or stalemated. A null move of the
// side not to move lists the moves of the side to move and tells which.
void report_no_move_score(const Game& game) {
  Position position = game.search_position;
  MoveList replies;
  const Move result = game.side_to_move == WHITE ? apply_black_move(&replies, 0, position)
                                                 : apply_white_move(&replies, 0, position);
  if (result & MATE)
    output_text("info depth 0 score mate 0\n");
  else if (result & STALEMATE)
    output_text("info depth 0 score cp 0\n");
}

bool listed_legal(const MoveList& list, Move move) {
  for (int32_t i = 0; list[i] != 0; ++i)
    if ((list[i] & ILLEGAL) == 0 && (list[i] & MOVE_MASK) == (move & MOVE_MASK)) return true;
  return false;
}

Move first_legal(const MoveList& list) {
  for (int32_t i = 0; list[i] != 0; ++i)
    if ((list[i] & ILLEGAL) == 0) return list[i] & MOVE_MASK;
  return 0;
}

// The listed legal move that a UCI move text names (0: none).
Move legal_move_named(const Game& game, std::string_view text) {
  const Move typed = castling_as_typed(game, parse_uci_move(text));
  if (typed == 0) return 0;
  for (int32_t i = 0; game.root_moves[i] != 0; ++i) {
    const Move m = game.root_moves[i];
    if ((m & ILLEGAL) == 0 && names_listed_move(game, typed, m) &&
        is_promotion(m) == is_promotion(typed) && (!is_promotion(m) || move_kind(m) == move_kind(typed)))
      return m & MOVE_MASK;
  }
  return 0;
}

// The reply is a legal move after `best` in the Game's position.
bool legal_reply(const Game& game, Move best, Move reply) {
  if (reply == 0) return false;
  Position after = game.search_position;
  MoveList replies;
  const Move result = game.side_to_move == WHITE ? apply_white_move(&replies, best, after)
                                                 : apply_black_move(&replies, best, after);
  return (result & ILLEGAL) == 0 && listed_legal(replies, reply);
}

class UciSession {
 public:
  UciSession(Engine& engine, const UciSettings& settings, std::FILE* input)
      : engine_(engine), settings_(settings), input_(input) {}

  int run(std::string_view first_line) {
    if (!handle(first_line)) return finish();
    std::string line;
    bool too_long = false;
    // The end of input ends the session as quit does.
    while (read_console_line(input_, line, UCI_LINE_LIMIT, too_long)) {
      if (too_long) {
        info_string("line longer than " + std::to_string(UCI_LINE_LIMIT) + " characters: ignored");
        continue;
      }
      if (!handle(line)) break;
    }
    return finish();
  }

 private:
  using Words = std::vector<std::string_view>;
  // A command's action, given the whole line and the words after the
  // command word; false ends the session.
  using Action = bool (UciSession::*)(std::string_view line, const Words& words);
  struct Command {
    std::string_view word;
    Action action;
  };
  static const std::array<Command, 11> COMMANDS;

  // Handles one line: the first command word in it, with the words after
  // it; false after quit.
  bool handle(std::string_view line);

  bool ready(std::string_view, const Words&) {
    output_text("readyok\n");
    return true;
  }

  bool stop(std::string_view, const Words&) {
    engine_.stop();
    return true;
  }

  bool quit(std::string_view, const Words&) { return false; }

  bool ignore(std::string_view, const Words&) { return true; }

  int finish() {
    // Nothing is written after quit: the interface may be gone.
    quitting_.store(1);
    engine_.stop();
    return 0;
  }

  bool identify(std::string_view, const Words&) {
    output_text("id name " + name_and_version(engine_name()) + "\nid author the Trevask authors\n" +
                uci_option_lines(settings_) + "uciok\n");
    return true;
  }

  // setoption name <id> [value <x>]: the name is the words between name
  // and value, the value the rest of the line as it stands.
  bool set_option(std::string_view line, const Words& words) {
    engine_.stop();
    size_t i = 0;
    while (i < words.size() && words[i] != "name") ++i;
    if (i == words.size()) {
      info_string("setoption without a name");
      return true;
    }
    std::string name;
    for (++i; i < words.size() && words[i] != "value"; ++i) {
      if (!name.empty()) name.push_back(' ');
      name.append(words[i]);
    }
    std::optional<std::string> value;
    if (i < words.size()) {
      const size_t from = static_cast<size_t>(words[i].data() + words[i].size() - line.data());
      std::string_view text = line.substr(from);
      while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
      while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
      value = std::string(text);
    }
    std::vector<std::string> notes;
    const bool chess960 = settings_.chess960;
    set_uci_option(engine_, settings_, name, value, notes);
    // The position held was read in the other variant: the next position
    // command sets its start up afresh (no command continues a position
    // without a start).
    if (settings_.chess960 != chess960) held_ = UciPosition{"", {}};
    info_strings(notes);
    return true;
  }

  bool new_game(std::string_view, const Words&) {
    engine_.stop();
    engine_.new_game();
    refresh_root_moves(engine_.game);
    held_ = UciPosition{};
    return true;
  }

  // A refused position leaves none to search: the interface believes the
  // one it sent is set up, and a move of the one before would be a move of
  // another game, perhaps of the other side. The Game keeps the last good
  // position all the same, so that a later position command that continues
  // it needs only its new moves.
  bool set_position(std::string_view, const Words& words) {
    engine_.stop();
    UciPosition wanted;
    std::string reason;
    if (!read_position_command(words, wanted, reason) ||
        !set_up_uci_position(engine_.game, held_, wanted, reason)) {
      info_string("position refused, " + reason + "; no position to search until one is accepted");
      position_refused_ = true;
      return true;
    }
    held_ = std::move(wanted);
    position_refused_ = false;
    return true;
  }

  bool go(std::string_view, const Words& words) {
    engine_.stop();  // a search under way gives its bestmove first
    std::vector<std::string> notes;
    const GoCommand go = read_go_command(words, notes);
    if (position_refused_) {
      // Answered at once, a ponder or infinite go too: there is nothing to
      // wait for, and a later stop or ponderhit finds no search.
      info_strings(notes);
      info_string("no position: the last position command was refused");
      pondering_.store(0);
      infinite_.store(0);
      output_text("bestmove 0000\n");
      return true;
    }
    const uint32_t origin = tick_ms();
    Game& game = engine_.game;

    SearchLimits limits;
    limits.deadline_clock = true;
    limits.pv_lines = settings_.pv_lines;
    limits.analysis = go.infinite;
    if (go.depth != 0) limits.depth_limit = static_cast<int32_t>(std::clamp<int64_t>(go.depth, 1, NO_DEPTH_LIMIT));
    if (go.nodes != 0) limits.max_nodes = static_cast<uint64_t>(std::max<int64_t>(go.nodes, 1));
    if (go.mate > 0) limits.mate_moves = static_cast<int32_t>(std::min(go.mate, MOST_MATE_MOVES));
    if (go.mate < 0) notes.push_back("go: mate " + std::to_string(go.mate) + " ignored");
    for (const std::string& text : go.search_moves) {
      const Move move = legal_move_named(game, text);
      if (move != 0)
        limits.search_moves.push_back(move);
      else
        notes.push_back("searchmoves: '" + text + "' is not a legal move here: ignored");
    }
    // The book answers the moves of a game, not an analysis.
    const bool analysis = go.infinite || go.depth != 0 || go.nodes != 0 || go.mate != 0;
    if (settings_.own_book && !analysis && plays_standard_arrangement(game))
      limits.book = [&game](MoveList& list, const Position& position) { return book_probe(game, list, position); };

    // The clocks and the move time give deadlines; an infinite search has
    // none, and a ponder search gets them only at the ponder hit.
    GoDeadlines deadlines = go_deadlines(go, game.side_to_move, settings_.move_overhead_ms);
    if (go.infinite) deadlines = GoDeadlines{};
    origin_ = origin;
    ponder_deadlines_ = deadlines;
    if (go.ponder)
      engine_.set_deadlines(origin, NO_DEADLINE, NO_DEADLINE);
    else
      engine_.set_deadlines(origin, deadlines.target_ms, deadlines.max_ms);
    pondering_.store(go.ponder ? 1 : 0);
    infinite_.store(go.infinite ? 1 : 0);
    info_strings(notes);
    load_search_position(game);
    if (game.game_over != 0 || first_legal(game.root_moves) == 0) {
      info_string("no legal move in this position");
      report_no_move_score(game);
    }

    engine_.shared.search_abort.store(0);
    if (!engine_.start([this, limits] { search(limits); })) {
      info_string("the search thread could not start");
      answer(SearchResult{});
    }
    return true;
  }

  bool ponder_hit(std::string_view, const Words&) {
    if (!engine_.searching() || pondering_.load() == 0) {
      info_string("ponderhit without a ponder search: ignored");
      return true;
    }
    const int32_t pondered = static_cast<int32_t>(tick_ms() - origin_);
    if (ponder_deadlines_.target_ms != NO_DEADLINE && pondered >= ponder_deadlines_.target_ms) {
      // The pondering took the whole target time: the answer goes at once.
      engine_.shared.search_abort.store(1);
    } else {
      // The search goes on with the time pondered counted as spent.
      engine_.set_deadlines(origin_, ponder_deadlines_.target_ms, ponder_deadlines_.max_ms);
    }
    pondering_.store(0);
    return true;
  }

  // The search thread's job: the search, then (for an infinite or a ponder
  // search) the wait for stop or ponderhit, then the answer.
  void search(const SearchLimits& limits) {
    Game& game = engine_.game;
    SearchResult found;
    if (game.game_over == 0 && first_legal(game.root_moves) != 0) {
      MoveList list = game.root_moves;
      Position position = game.search_position;
      reporter_.start_search(uci_castling_of(game));
      found = engine_.search(game.side_to_move, list, limits, position, game.repetitions.data(), reporter_);
    }
    while ((infinite_.load() != 0 || pondering_.load() != 0) && !engine_.stop_requested()) sleep_ms(ANSWER_POLL_MS);
    if (quitting_.load() != 0) return;
    answer(found);
  }

  // "bestmove M [ponder P]": always a legal move of the position given
  // (0000 when there is none), the ponder move only when it is legal after it.
  void answer(const SearchResult& found) {
    const Game& game = engine_.game;
    Move best = found.best & MOVE_MASK;
    if (!listed_legal(game.root_moves, best)) best = first_legal(game.root_moves);
    if (best == 0) {
      output_text("bestmove 0000\n");
      return;
    }
    const UciCastling castling = uci_castling_of(game);
    std::string text = "bestmove " + format_uci_move(best, castling);
    if (best == (found.best & MOVE_MASK) && legal_reply(game, best, found.reply))
      text += " ponder " + format_uci_move(found.reply, castling);
    output_text(text + "\n");
  }

  Engine& engine_;
  UciSettings settings_;
  std::FILE* input_;
  // The position the Game holds, as the interface gave it.
  UciPosition held_;
  // The last position command was refused: every go answers bestmove 0000
  // until one is accepted (ucinewgame does not end this).
  bool position_refused_ = false;
  UciReporter reporter_;

  // The search under way: when its go arrived, the deadlines that a ponder
  // hit gives it, and whether it waits for ponderhit or stop.
  uint32_t origin_ = 0;
  GoDeadlines ponder_deadlines_;
  std::atomic<int32_t> pondering_{0};
  std::atomic<int32_t> infinite_{0};
  std::atomic<int32_t> quitting_{0};
};

const std::array<UciSession::Command, 11> UciSession::COMMANDS = {{
    {"uci", &UciSession::identify},
    {"isready", &UciSession::ready},
    {"setoption", &UciSession::set_option},
    {"ucinewgame", &UciSession::new_game},
    {"position", &UciSession::set_position},
    {"go", &UciSession::go},
    {"stop", &UciSession::stop},
    {"ponderhit", &UciSession::ponder_hit},
    {"quit", &UciSession::quit},
    {"debug", &UciSession::ignore},
    {"register", &UciSession::ignore},
}};

bool UciSession::handle(std::string_view line) {
  const Words words = words_of(line);
  for (size_t i = 0; i < words.size(); ++i)
    for (const Command& command : COMMANDS)
      if (command.word == words[i])
        return (this->*command.action)(line, Words(words.begin() + static_cast<std::ptrdiff_t>(i) + 1, words.end()));
  if (!words.empty()) info_string("unknown command: " + std::string(words.front()));
  return true;
}

}  // namespace

int run_uci_loop(Engine& engine, const UciSettings& settings, std::FILE* input, std::string_view first_line) {
  // Whatever the engine says in a UCI session is an info string, the book's
  // messages too.
  set_book_messages_as_info_strings(true);
  UciSession session(engine, settings, input);
  const int status = session.run(first_line);
  set_book_messages_as_info_strings(false);
  return status;
}

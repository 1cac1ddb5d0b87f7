#include "fuzz/fuzz_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "board/game.h"
#include "board/notation.h"
#include "board/setup.h"
#include "driver/book.h"
#include "driver/command_loop.h"
#include "driver/engine.h"
#include "driver/file_locations.h"
#include "driver/game_log.h"
#include "driver/search_thread.h"
#include "driver/startup.h"
#include "search/transposition.h"

Engine& fuzz_engine() {
  static Engine engine;
  return engine;
}

XboardState& fuzz_state() {
  static XboardState state;
  return state;
}

Game& game = fuzz_engine().game;

namespace {

std::string scratch_directory;

// The files a command stream can name. The seed inputs of the command loop
// use these names; the fuzzer finds them there and in the dictionary.
struct ScratchFile {
  const char* name;
  std::string_view text;
};

constexpr ScratchFile SCRATCH_FILES[] = {
    // A position file: White's king, queen, rooks and two pawns, Black's
    // king, a rook and a pawn; the last colour line is "n": White to move.
    {"pos1", "b\nre1\ndd1\nta1\nth1\npe2\npd4\nn\nre8\ntd8\npe7\n"},
    // A king and pawn ending with Black to move (no "n" line last).
    {"pos2", "n\nre8\nb\nre6\npe5\n"},
    // A bad line: "Erreur".
    {"bad.pos", "b\nre1\nrz9\n"},
    // A game in coordinate moves with move numbers and castling.
    {"game1", "[Event \"x\"]\n1. e2e4 e7e5 2. g1f3 b8c6\n3. f1c4 g8f6 4. O-O f8c5 5. d2d4 *\n"},
    // A set-up position and moves after it.
    {"game2", "[FEN 8/8/8/4k3/8/8/4KQ2/8 b - -]\n1... e5d5 2. f2f5 d5d4\n"},
    // A game that ends in mate while it is loaded.
    {"mate.pgn", "1. f2f3 e7e5 2. g2g4 d8h4\n"},
};

// The scratch directory's opening book: a few positions a couple of moves
// in, with played and unplayed entries and the counters at their limits, so
// that a search there plays a book move and RESULT learns into it. The
// start position is left out on purpose: the engine pauses 300 ms before it
// sends a book move, and a book hit on every NEW and GO would make most
// inputs that slow.
struct BookLine {
  std::vector<const char*> moves_before;  // from the start position
  std::vector<BookEntry> entries;          // the move fields given as text below
  std::vector<const char*> entry_moves;
};

std::vector<uint8_t> scratch_book;

// The listed word of a move typed in coordinates, in the Game's position.
uint16_t listed_move(const char* text) {
  std::string typed = text;
  const Move move = parse_move(typed, game.side_to_move);
  for (int32_t i = 0; game.root_moves[i] != 0; ++i)
    if ((game.root_moves[i] & FROM_TO_MASK) == (move & FROM_TO_MASK))
      return static_cast<uint16_t>(game.root_moves[i] & MOVE_MASK);
  return 0;
}

void build_scratch_book() {
  const BookLine lines[] = {
      {{"E2E4", "E7E5"}, {{0, 0, 0}, {2, 4, 0}, {4, 0, 0}}, {"G1F3", "F1C4", "B1C3"}},
      {{"E2E4", "E7E5", "G1F3"}, {{0, 0, 0}, {10, 9, 0}}, {"B8C6", "G8F6"}},
      {{"D2D4", "D7D5"}, {{65535, 65534, 0}, {65534, 65535, 0}}, {"C2C4", "G1F3"}},
  };
  for (const BookLine& line : lines) {
    new_game(game);
    refresh_root_moves(game);
    for (const char* text : line.moves_before) {
      std::string typed = text;
      play_move(game, parse_move(typed, game.side_to_move));
    }
    BookRecord record = make_book_record(write_fen(game));
    for (size_t i = 0; i < line.entries.size(); ++i) {
      record.entries[i] = line.entries[i];
      record.entries[i].move = listed_move(line.entry_moves[i]);
    }
    const BookRecordBytes bytes = encode_book_record(record);
    scratch_book.insert(scratch_book.end(), bytes.begin(), bytes.end());
  }
  new_game(game);
  refresh_root_moves(game);
}

constexpr const char* TABLEBASE_DIRECTORY = "/usr/share/gaviotatb/gtb4";
constexpr uint64_t FUZZ_TABLE_CEILING_BYTES = uint64_t{256} << 20;

// What MEMORY, CORES and EGTPATH in an input may change, as start-up left it.
int32_t start_table_exponent = 0;
std::string start_tablebase_directories;

void remove_scratch_directory() {
  if (scratch_directory.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(scratch_directory, ignored);
}

void redirect(int descriptor, int flags) {
  const int null_device = open("/dev/null", flags);
  if (null_device < 0) return;
  dup2(null_device, descriptor);
  close(null_device);
}

// libFuzzer's flags whose values are paths.
constexpr std::string_view PATH_FLAGS[] = {"-artifact_prefix=", "-exact_artifact_path=", "-dict=",
                                           "-merge_control_file=", "-features_dir=", "-mutation_graph_file=",
                                           "-data_flow_trace=", "-focus_function_file="};

std::string absolute(const std::filesystem::path& start, std::string_view path) {
  if (path.empty() || path.front() == '/') return std::string(path);
  std::string joined = (start / std::string(path)).string();
  // A prefix ending in '/' names a directory; keep the slash.
  if (path.back() == '/' && joined.back() != '/') joined.push_back('/');
  return joined;
}

std::vector<std::string> rewritten_arguments;
std::vector<char*> rewritten_argv;

void rewrite_paths(int* argc, char*** argv, const std::filesystem::path& start) {
  bool has_artifact_prefix = false;
  for (int i = 0; i < *argc; ++i) {
    std::string_view argument((*argv)[i]);
    if (i == 0) {
      rewritten_arguments.emplace_back(argument);
      continue;
    }
    if (argument.empty() || argument.front() != '-') {
      rewritten_arguments.push_back(absolute(start, argument));
      continue;
    }
    std::string rewritten(argument);
    for (std::string_view flag : PATH_FLAGS)
      if (argument.starts_with(flag)) rewritten = std::string(flag) + absolute(start, argument.substr(flag.size()));
    if (argument.starts_with("-artifact_prefix=")) has_artifact_prefix = true;
    rewritten_arguments.push_back(rewritten);
  }
  if (!has_artifact_prefix) rewritten_arguments.push_back("-artifact_prefix=" + start.string() + "/");
  for (std::string& argument : rewritten_arguments) rewritten_argv.push_back(argument.data());
  rewritten_argv.push_back(nullptr);
  *argc = static_cast<int>(rewritten_arguments.size());
  *argv = rewritten_argv.data();
}

void write_scratch_files() {
  for (const ScratchFile& file : SCRATCH_FILES)
    fuzz_write_file(file.name, reinterpret_cast<const uint8_t*>(file.text.data()), file.text.size());
  if (!scratch_book.empty()) fuzz_write_file(DEFAULT_BOOK_FILE, scratch_book.data(), scratch_book.size());
}

}  // namespace

void fuzz_require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz property broken: %s\n", what);
  std::abort();
}

const std::string& fuzz_scratch_directory() { return scratch_directory; }

void fuzz_write_file(const char* name, const uint8_t* data, size_t size) {
  std::FILE* file = std::fopen(name, "wb");
  fuzz_require(file != nullptr, "a scratch file can be written");
  if (size > 0) std::fwrite(data, 1, size, file);
  std::fclose(file);
}

std::FILE* fuzz_open_bytes(const uint8_t* data, size_t size) {
  // fmemopen refuses an empty buffer on some C libraries.
  std::FILE* stream = size == 0 ? std::fopen("/dev/null", "r")
                                : fmemopen(const_cast<uint8_t*>(data), size, "r");
  fuzz_require(stream != nullptr, "the input can be read as a stream");
  return stream;
}

void fuzz_start_engine(int* argc, char*** argv) {
  static bool started = false;
  if (started) return;
  started = true;
  rewrite_paths(argc, argv, std::filesystem::current_path());

  std::string pattern = (std::filesystem::temp_directory_path() / "trevask-fuzz-XXXXXX").string();
  fuzz_require(mkdtemp(pattern.data()) != nullptr, "a scratch directory can be made");
  scratch_directory = pattern;
  fuzz_require(chdir(scratch_directory.c_str()) == 0, "the scratch directory can be entered");
  std::atexit(remove_scratch_directory);
  write_scratch_files();

  // No controlling terminal, and standard input at its end: a file name such
  // as /dev/tty or /dev/stdin in an input must not wait for a person.
  setsid();
  redirect(STDIN_FILENO, O_RDONLY);
  const char* show = std::getenv("TREVASK_FUZZ_SHOW_OUTPUT");
  if (show == nullptr || std::strcmp(show, "1") != 0) redirect(STDOUT_FILENO, O_WRONLY);

  // An input may ask for a table as large as the machine (Hash, MEMORY):
  // the tables stay within what the fuzzer's memory limit leaves.
  tt_set_memory_ceiling(FUZZ_TABLE_CEILING_BYTES);
  std::string program = "trevask";
  std::string tablebases = std::string("-d") + TABLEBASE_DIRECTORY;
  char* arguments[] = {program.data(), tablebases.data(), nullptr};
  const int argument_count = std::filesystem::is_directory(TABLEBASE_DIRECTORY) ? 2 : 1;
  fuzz_require(start_engine(fuzz_engine(), fuzz_state(), argument_count, arguments) == ENGINE_STARTED,
               "the engine starts");
  start_table_exponent = fuzz_engine().shared.tt.exponent();
  start_tablebase_directories = argument_count == 2 ? TABLEBASE_DIRECTORY : "";
  build_scratch_book();
  write_scratch_files();
}

void fuzz_reset_engine() {
  Engine& engine = fuzz_engine();
  stop_search(engine);
  engine.main_worker().node_limit = FUZZ_NODE_LIMIT;
  engine.main_worker().on_node_limit = nullptr;
  engine.shared.search_abort.store(0);

  XboardState& state = fuzz_state();
  state.force_mode = 0;
  state.engine_side = 1;
  state.clock = ClockSettings{};
  state.analyze_mode.store(0);
  state.reporter.post_enabled.store(0);
  state.ponder_enabled.store(0);
  state.illegal_position = false;
  state.illegal_reason.clear();
  state.side_from_fen = false;
  state.memory_megabytes = 0;
  engine.draw_score.store(0);
  // Tables, threads and tablebases as at start (each is left alone when an
  // input did not change it).
  if (engine.shared.tt.exponent() != start_table_exponent) engine.allocate_tables(start_table_exponent);
  if (engine.threads() != 1) engine.set_threads(1);
  use_tablebase_directories(start_tablebase_directories);

  game.keep_table = 0;
  game.target_time = game.max_time = 60;
  // A new game keeps the variant, which an input may have changed.
  game.chess960 = false;
  new_game(game);
  refresh_root_moves(game);

  open_game_log(GAME_LOG_FILE);
  write_scratch_files();
}

void fuzz_search_briefly() {
  if (game.game_over != 0) return;
  Engine& engine = fuzz_engine();
  engine.main_worker().node_limit = FUZZ_NODE_LIMIT;
  engine.shared.search_abort.store(0);
  // The node limit ends it first; the clock is only a backstop.
  game.target_time = game.max_time = 5;
  think(engine, fuzz_state().reporter);
}

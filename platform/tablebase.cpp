#include "platform/tablebase.h"

#include <gtb-probe.h>

#include <array>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>


// What the library does behind this kit (its source and its Debian build):
// - It starts no thread of its own and takes its own lock around the cache
//   while probing, so one probing thread needs nothing more.
// - It prints only when initialised with a verbosity above 0 (the kit uses
//   0) or in its self-tests, which the kit never calls; nothing of it may
//   reach standard output, where the interface reads engine output.
// - It does not check its inputs: a square outside the board, a pawn on
//   the first or last rank or an en passant square off the third and sixth
//   ranks reach table indexing unchecked. The kit checks them first.
// - Releasing the cache frees both of its parts, one for distance-to-mate
//   blocks and one for win-draw-loss blocks, and is unsafe when either part
//   was never allocated. The kit asks for both and releases only a cache
//   that got both.
// - A probe of compressed tables without a cache is an error in the
//   library, so the kit answers no probe before it has a cache.
// - It keeps pointers to the directory strings it is given until it is
//   released, so the kit owns them for that long.

namespace {

// The kit probes distances to mate only: the win-draw-loss part of the
// library's cache serves the library's win-draw-loss probes, which the
// search never makes. It gets the smallest share the library offers (one
// part in 128), which still allocates it as the library's release expects.
constexpr int WDL_FRACTION = 1;

// The library's compression schemes and the file names they use.
constexpr int SCHEME_COUNT = 5;  // tb_UNCOMPRESSED, tb_CP1 .. tb_CP4
constexpr std::array<std::string_view, SCHEME_COUNT> SCHEME_SUFFIX = {
    ".gtb", ".gtb.cp1", ".gtb.cp2", ".gtb.cp3", ".gtb.cp4"};
// Among equally complete sets the library's recommended scheme 4 is
// taken first, then the others from the highest down.
constexpr std::array<int, SCHEME_COUNT> SCHEME_PREFERENCE = {tb_CP4, tb_CP3, tb_CP2, tb_CP1,
                                                             tb_UNCOMPRESSED};

// The library builds file names in a buffer of 4096 bytes; its documented
// limit for a directory is tb_MAXPATHLEN, and longer ones are skipped.
constexpr size_t MAX_DIRECTORY_LENGTH = tb_MAXPATHLEN - 1;

// Largest tables the library knows: five men.
constexpr int32_t MAX_MEN = 5;

// Kinds in the order of tb_counts, with their library piece and the start
// and size of their group in tb_squares.
struct KindGroup {
  unsigned char piece;
  int32_t first;
  int32_t size;
};
constexpr std::array<KindGroup, TB_COUNTS_PER_SIDE> KIND_GROUPS = {{
    {tb_PAWN, 13, 4},
    {tb_KNIGHT, 10, 3},
    {tb_BISHOP, 7, 3},
    {tb_ROOK, 4, 3},
    {tb_QUEEN, 1, 3},
}};

struct KitState {
  bool tables_ready = false;  // the library is initialised with tables
  bool cache_ready = false;   // the library holds a cache with both parts
  int32_t men = 0;
  // Owned here because the library points into them until tb_done.
  std::vector<std::string> directories;
  std::vector<const char*> directory_list;
};
KitState kit;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::vector<std::string> split_directories(const char* paths) {
  std::vector<std::string> out;
  if (paths == nullptr) return out;
  const std::string_view text(paths);
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find_first_of(";,", start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view piece = text.substr(start, end - start);
    while (!piece.empty() && is_blank(piece.front())) piece.remove_prefix(1);
    while (!piece.empty() && is_blank(piece.back())) piece.remove_suffix(1);
    if (!piece.empty() && piece.size() <= MAX_DIRECTORY_LENGTH) out.emplace_back(piece);
    start = end + 1;
  }
  return out;
}

// The tables one directory holds, by compression scheme: the names of its
// table files without their suffixes. A missing or unreadable directory
// holds none.
using SchemeTables = std::array<std::set<std::string>, SCHEME_COUNT>;

void collect_tables(const std::string& directory, SchemeTables& tables) {
  std::error_code error;
  std::filesystem::directory_iterator it(directory, error);
  if (error) return;
  for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
    if (error) break;
    const std::string name = it->path().filename().string();
    for (int scheme = 0; scheme < SCHEME_COUNT; ++scheme) {
      const std::string_view suffix = SCHEME_SUFFIX[static_cast<size_t>(scheme)];
      if (name.size() > suffix.size() && name.ends_with(suffix)) {
        tables[static_cast<size_t>(scheme)].insert(name.substr(0, name.size() - suffix.size()));
      }
    }
  }
}

// The scheme whose table files the directories hold most of (each table
// counted once), or -1 when they hold none.
int detect_scheme(const std::vector<std::string>& directories) {
  SchemeTables tables;
  for (const std::string& directory : directories) collect_tables(directory, tables);
  int best = -1;
  size_t best_count = 0;
  for (const int scheme : SCHEME_PREFERENCE) {
    const size_t count = tables[static_cast<size_t>(scheme)].size();
    if (count > best_count) {
      best = scheme;
      best_count = count;
    }
  }
  return best;
}

// Men of the largest tables present, from the library's availability bits
// (two per size from three men up: some present, all present).
int32_t men_available(unsigned availability) {
  for (int32_t men = MAX_MEN; men >= 3; --men) {
    if (availability & (3u << (2 * (men - 3)))) return men;
  }
  return 0;
}

void release_tables() {
  if (kit.tables_ready) tb_done();
  kit.tables_ready = false;
  kit.men = 0;
  kit.directory_list.clear();
  kit.directories.clear();
}

bool valid_square(int32_t square) { return square >= 0 && square < 64; }

// One side's lists in the library's form, king first, each ended by the
// library's terminator. False when the inputs describe no position.
struct SideLists {
  std::array<unsigned, MAX_MEN + 1> squares;
  std::array<unsigned char, MAX_MEN + 1> pieces;
  int32_t count = 0;
};

bool build_side(const TablebaseInputs& inputs, int32_t side, SideLists& lists, int32_t men_limit) {
  const int32_t* counts = &inputs.counts[side * TB_COUNTS_PER_SIDE];
  const int32_t* squares = inputs.squares[side];
  if (!valid_square(squares[0])) return false;
  lists.squares[0] = static_cast<unsigned>(squares[0]);
  lists.pieces[0] = tb_KING;
  lists.count = 1;
  for (size_t kind = 0; kind < KIND_GROUPS.size(); ++kind) {
    const KindGroup& group = KIND_GROUPS[kind];
    const int32_t count = counts[kind];
    if (count < 0 || count > group.size) return false;
    for (int32_t i = 0; i < count; ++i) {
      const int32_t square = squares[group.first + i];
      if (!valid_square(square)) return false;
      if (group.piece == tb_PAWN && (square < 8 || square >= 56)) return false;
      if (lists.count >= men_limit) return false;
      lists.squares[static_cast<size_t>(lists.count)] = static_cast<unsigned>(square);
      lists.pieces[static_cast<size_t>(lists.count)] = group.piece;
      ++lists.count;
    }
  }
  lists.squares[static_cast<size_t>(lists.count)] = tb_NOSQUARE;
  lists.pieces[static_cast<size_t>(lists.count)] = tb_NOPIECE;
  return true;
}

// Probes from several search threads take turns. The library's own notes
// (its readme) call it multithreading friendly, its shared regions guarded
// by a lock; a lock of ours as well costs little, since only positions of
// three men are probed, and spares relying on that.
std::mutex probe_mutex;

}  // namespace

int32_t tb_init_paths(const char* paths) {
  release_tables();
  std::vector<std::string> directories = split_directories(paths);
  const int scheme = detect_scheme(directories);
  if (scheme < 0) return 0;

  kit.directories = std::move(directories);
  for (const std::string& directory : kit.directories) {
    kit.directory_list.push_back(directory.c_str());
  }
  kit.directory_list.push_back(nullptr);
  // Verbosity 0: the library then writes nothing and returns no report.
  tb_init(0, scheme, kit.directory_list.data());
  kit.tables_ready = tb_is_initialized() != 0;
  kit.men = kit.tables_ready ? men_available(tb_availability()) : 0;
  if (kit.men == 0) {
    release_tables();
    return 0;
  }
  // Blocks cached from the previous tables must not answer for these.
  if (kit.cache_ready) tbcache_flush();
  return kit.men;
}

std::vector<TbDirectoryTables> tb_directory_tables(const char* paths) {
  const std::vector<std::string> directories = split_directories(paths);
  const int scheme = detect_scheme(directories);
  std::vector<TbDirectoryTables> survey;
  for (const std::string& directory : directories) {
    SchemeTables tables;
    if (scheme >= 0) collect_tables(directory, tables);
    const size_t count = scheme >= 0 ? tables[static_cast<size_t>(scheme)].size() : 0;
    survey.push_back({directory, static_cast<int32_t>(count)});
  }
  return survey;
}

void tb_init_cache(size_t bytes) {
  if (bytes < TB_CACHE_MIN_BYTES) bytes = TB_CACHE_MIN_BYTES;
  // The library releases any cache it had before building the new one.
  tbcache_init(bytes, WDL_FRACTION);
  TB_STATS stats{};
  tbstats_get(&stats);
  // With one part missing the library's release is unsafe: such a cache
  // (only after an allocation failure) is neither used nor released.
  kit.cache_ready = stats.dtm_cachesize > 0 && stats.wdl_cachesize > 0;
}

void tb_release() {
  release_tables();
  if (kit.cache_ready) tbcache_done();
  kit.cache_ready = false;
}

int32_t tb_probe(int32_t side, int32_t ep_square, const TablebaseInputs& inputs) {
  if (!kit.tables_ready || !kit.cache_ready) return TB_UNKNOWN;
  if (side != 0 && side != 1) return TB_UNKNOWN;
  unsigned ep = tb_NOSQUARE;
  if (ep_square != -1) {
    // White to move takes en passant on the sixth rank, Black on the third.
    const int32_t ep_rank = side == 0 ? 5 : 2;
    if (!valid_square(ep_square) || ep_square / 8 != ep_rank) return TB_UNKNOWN;
    ep = static_cast<unsigned>(ep_square);
  }

  SideLists white;
  SideLists black;
  if (!build_side(inputs, 0, white, kit.men) || !build_side(inputs, 1, black, kit.men)) return TB_UNKNOWN;
  if (white.count + black.count > kit.men) return TB_UNKNOWN;

  unsigned info = tb_UNKNOWN;
  unsigned plies = 0;
  std::lock_guard<std::mutex> guard(probe_mutex);
  const bool ok = tb_probe_hard(static_cast<unsigned>(side), ep, tb_NOCASTLE, white.squares.data(),
                                black.squares.data(), white.pieces.data(), black.pieces.data(),
                                &info, &plies) != 0;
  if (!ok) return TB_UNKNOWN;
  if (info == tb_DRAW) return 0;
  if (info != tb_WMATE && info != tb_BMATE) return TB_UNKNOWN;  // illegal or not known

  // plies counts half-moves until the loser is mated: odd for a win of the
  // side to move (its n-th move mates: 2n - 1), even for its loss (the
  // opponent's n-th move mates: 2n; 0 when it is mated already).
  const bool side_wins = (info == tb_WMATE) == (side == 0);
  unsigned moves = side_wins ? (plies + 1) / 2 : plies / 2;
  if (moves > static_cast<unsigned>(TB_MAX_MOVES)) moves = TB_MAX_MOVES;
  const int32_t n = static_cast<int32_t>(moves);
  return side_wins ? TB_WIN - n : n - TB_LOSS;
}

// The complete FEN reader. Everything is read and checked on a scratch board
// first; the Game changes only once the whole text has been accepted.
#include "board/fen_reader.h"

#include <array>
#include <cctype>
#include <cstring>
#include <utility>
#include <vector>

#include "board/apply.h"
#include "board/castling.h"
#include "board/game.h"
#include "board/man_placement.h"
#include "board/setup_board.h"

namespace {

// The men of a board as FEN letters by square (capitals White), 0 where the
// square is empty.
using Men = std::array<char, 64>;

constexpr const char* NO_WHITE_KING = "no white king";
constexpr const char* NO_BLACK_KING = "no black king";
constexpr const char* WHITE_KINGS = "more than one white king";
constexpr const char* BLACK_KINGS = "more than one black king";
constexpr const char* PAWN_ON_END_RANK = "pawn on first or last rank";
constexpr const char* NOT_TO_MOVE_IN_CHECK = "side not to move is in check";

// A move number far above that of any game; it keeps the ply numbers well
// inside 32 bits.
constexpr int32_t MAX_MOVE_NUMBER = 1000000;
// The game and the search see the fifty-move rule when the clock reaches
// exactly one hundred half-moves.
constexpr int32_t FIFTY_MOVE_PLIES = 100;

int32_t failure(std::string* reason, int32_t code, std::string text) {
  if (reason != nullptr) *reason = std::move(text);
  return code;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::vector<std::string_view> split_fields(std::string_view text) {
  std::vector<std::string_view> fields;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && is_blank(text[i])) ++i;
    const size_t start = i;
    while (i < text.size() && !is_blank(text[i])) ++i;
    if (i > start) fields.push_back(text.substr(start, i - start));
  }
  return fields;
}

bool is_piece_letter(char c) { return c != '\0' && std::strchr("KQRBNPkqrbnp", c) != nullptr; }


int32_t colour_of_letter(char c) { return std::isupper(static_cast<unsigned char>(c)) ? WHITE : BLACK; }

// Ranks 8 to 1 separated by '/', each of exactly eight squares: a digit 1-8
// for a run of empty squares, a letter for a man. One '/' after rank 1 is
// allowed, as the engine's own key text (write_fen) ends every rank with it.
bool read_board(std::string_view field, Men& men) {
  men.fill('\0');
  std::vector<std::string_view> ranks;
  size_t start = 0;
  for (size_t slash; (slash = field.find('/', start)) != std::string_view::npos; start = slash + 1)
    ranks.push_back(field.substr(start, slash - start));
  ranks.push_back(field.substr(start));
  if (ranks.size() == 9 && ranks.back().empty()) ranks.pop_back();
  if (ranks.size() != 8) return false;
  for (int32_t k = 0; k < 8; ++k) {
    const int32_t rank = 7 - k;
    int32_t file = 0;
    for (char c : ranks[static_cast<size_t>(k)]) {
      if (c >= '1' && c <= '8') {
        file += c - '0';
        if (file > 8) return false;
      } else if (is_piece_letter(c)) {
        if (file >= 8) return false;
        men[static_cast<size_t>(rank * 8 + file)] = c;
        ++file;
      } else {
        return false;
      }
    }
    if (file != 8) return false;
  }
  return true;
}

// The part of the legality test that the men alone decide.
const char* men_problem(const Men& men) {
  int32_t kings[2] = {0, 0};
  for (size_t sq = 0; sq < 64; ++sq) {
    const char c = men[sq];
    if (c == 'K' || c == 'k') ++kings[colour_of_letter(c)];
    if ((c == 'P' || c == 'p') && (rank_of(static_cast<int32_t>(sq)) == 0 || rank_of(static_cast<int32_t>(sq)) == 7))
      return PAWN_ON_END_RANK;
  }
  if (kings[WHITE] == 0) return NO_WHITE_KING;
  if (kings[WHITE] > 1) return WHITE_KINGS;
  if (kings[BLACK] == 0) return NO_BLACK_KING;
  if (kings[BLACK] > 1) return BLACK_KINGS;
  return nullptr;
}

Men men_of(const Position& p) {
  Men men;
  men.fill('\0');
  for (int32_t sq = 0; sq < 64; ++sq) {
    const int32_t slot = p.board[sq];
    if (slot == EMPTY) continue;
    const char letter = ENGLISH_PIECE_LETTERS[p.type[slot]];
    men[static_cast<size_t>(sq)] =
        is_white_slot(slot) ? letter : static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
  }
  return men;
}

// The null move of the side not to move is illegal exactly when its king is
// attacked. The position must hold both kings.
bool side_not_to_move_in_check(const Position& p, int32_t side) {
  Position copy = p;
  const Move result = side == WHITE ? apply_black_move(nullptr, 0, copy) : apply_white_move(nullptr, 0, copy);
  return (result & ILLEGAL) != 0;
}

Position position_of(const SetupBoard& b) {
  Position p;
  std::memset(&p, 0, sizeof p);
  std::memcpy(p.square, b.square, sizeof p.square);
  std::memcpy(p.board, b.board, sizeof p.board);
  std::memcpy(p.type, b.type, sizeof p.type);
  std::memcpy(p.value, b.value, sizeof p.value);
  std::memcpy(p.castling, b.castling, sizeof p.castling);
  p.type[EMPTY] = -1;
  return p;
}

// A count of digits alone; values past limit read as limit + 1.
bool read_count(std::string_view field, int32_t limit, int32_t& value) {
  if (field.empty()) return false;
  value = 0;
  for (char c : field) {
    if (c < '0' || c > '9') return false;
    if (value <= limit) value = value * 10 + (c - '0');
    if (value > limit) value = limit + 1;
  }
  return true;
}

// One castling right of the field: its letter, the state it allows, the
// colour and the rook slot and corner it needs.
struct CastlingRight {
  char letter;
  int32_t state;
  int32_t colour;
  int32_t rook_slot;
  int32_t rook_square;
  const char* squares;  // the king's and the rook's squares, for the reason
};
constexpr CastlingRight CASTLING_RIGHTS[4] = {
    {'K', WHITE_KING_SIDE, WHITE, SLOT_KING_ROOK, 7, "e1 and rook on h1"},
    {'Q', WHITE_QUEEN_SIDE, WHITE, SLOT_QUEEN_ROOK, 0, "e1 and rook on a1"},
    {'k', BLACK_KING_SIDE, BLACK, BLACK_SLOT_OFFSET + SLOT_KING_ROOK, 63, "e8 and rook on h8"},
    {'q', BLACK_QUEEN_SIDE, BLACK, BLACK_SLOT_OFFSET + SLOT_QUEEN_ROOK, 56, "e8 and rook on a8"},
};

// A side given neither right is taken to have castled on the wing where its
// king stands, as the other set-ups do.
void castled_where_no_right(SetupBoard& b) {
  for (int32_t colour = WHITE; colour <= BLACK; ++colour) {
    const int32_t king_side = colour == WHITE ? WHITE_KING_SIDE : BLACK_KING_SIDE;
    const int32_t queen_side = colour == WHITE ? WHITE_QUEEN_SIDE : BLACK_QUEEN_SIDE;
    if (b.castling[king_side] != CASTLING_LOST || b.castling[queen_side] != CASTLING_LOST) continue;
    const bool on_king_wing = file_of(b.square[colour * BLACK_SLOT_OFFSET + SLOT_KING]) >= 4;
    b.castling[on_king_wing ? king_side : queen_side] = CASTLING_DONE;
  }
}

// Reads the castling field into the board's castling states; returns what
// is wrong with it, empty when nothing is. The field is "-", or each of K, Q,
// k and q at most once, in any order.
//
// A right given makes its state CASTLING_ALLOWED, a right not given
// CASTLING_LOST; but a side given neither right is taken to have castled on
// the wing where its king stands (CASTLING_DONE there), as the other set-ups
// do. So a field that says what the squares say gives the states the other
// set-ups give, and the evaluation, which reads those states, scores the
// position alike whichever way it came in.
std::string read_standard_castling(std::string_view field, SetupBoard& b) {
  bool given[4] = {false, false, false, false};
  if (field != "-") {
    for (char c : field) {
      int32_t index = -1;
      for (int32_t i = 0; i < 4; ++i)
        if (CASTLING_RIGHTS[i].letter == c) index = i;
      if (index < 0 || given[index]) return "bad castling field";
      given[index] = true;
    }
  }
  for (int32_t i = 0; i < 4; ++i) {
    const CastlingRight& right = CASTLING_RIGHTS[i];
    const int32_t king_home = right.colour == WHITE ? 4 : 60;
    b.castling[right.state] = CASTLING_LOST;
    if (!given[i]) continue;
    if (b.square[right.colour * BLACK_SLOT_OFFSET + SLOT_KING] != king_home ||
        b.square[right.rook_slot] != right.rook_square)
      return std::string("castling right ") + right.letter + " without king on " + right.squares;
    b.castling[right.state] = CASTLING_ALLOWED;
  }
  castled_where_no_right(b);
  return {};
}

// Whether a rook of the colour stands on the square.
bool rook_of_colour_on(const SetupBoard& b, int32_t colour, int32_t square) {
  const int32_t slot = b.board[square];
  return slot != EMPTY && is_white_slot(slot) == (colour == WHITE) && b.type[slot] == ROOK;
}

// The Chess960 castling field: "-", or rights that each name their rook, at
// most one a side: K, Q, k or q the outermost rook on that side of the king
// (X-FEN), a file letter (A-H for White, a-h for Black) the rook on that
// file (Shredder-FEN, and X-FEN for a rook that is not the outermost). The
// king must stand on its first rank and the rook beside it on that rank;
// the rook of a right takes the rook slot of its side, through which the
// rules of castling find it.
std::string read_chess960_castling(std::string_view field, SetupBoard& b) {
  int32_t rook_of_state[4] = {-1, -1, -1, -1};
  if (field != "-") {
    for (char c : field) {
      const int32_t colour = std::isupper(static_cast<unsigned char>(c)) ? WHITE : BLACK;
      const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      const int32_t home = colour == WHITE ? 0 : 56;
      const int32_t king = b.square[colour * BLACK_SLOT_OFFSET + SLOT_KING];
      const std::string right = std::string("castling right ") + c;
      const bool outermost = letter == 'K' || letter == 'Q';
      if (!outermost && (letter < 'A' || letter > 'H')) return "bad castling field";
      if (rank_of(king) != rank_of(home)) return right + " without the king on its first rank";
      int32_t rook = -1;
      bool king_side = letter == 'K';
      if (outermost) {
        const int32_t step = king_side ? -1 : 1;
        for (int32_t file = king_side ? 7 : 0; file != file_of(king) && rook < 0; file += step)
          if (rook_of_colour_on(b, colour, home + file)) rook = home + file;
      } else {
        const int32_t file = letter - 'A';
        king_side = file > file_of(king);
        if (file != file_of(king) && rook_of_colour_on(b, colour, home + file)) rook = home + file;
      }
      if (rook < 0) return right + " without its rook";
      const int32_t state = colour == WHITE ? (king_side ? WHITE_KING_SIDE : WHITE_QUEEN_SIDE)
                                            : (king_side ? BLACK_KING_SIDE : BLACK_QUEEN_SIDE);
      if (rook_of_state[state] >= 0) return "bad castling field";
      rook_of_state[state] = rook;
    }
  }
  for (int32_t state = 0; state < 4; ++state) {
    b.castling[state] = rook_of_state[state] >= 0 ? CASTLING_ALLOWED : CASTLING_LOST;
    if (rook_of_state[state] >= 0) give_rook_its_slot(b, rook_of_state[state], castling_rook_slot(state));
  }
  castled_where_no_right(b);
  return {};
}

std::string read_castling(std::string_view field, SetupBoard& b, bool chess960) {
  return chess960 ? read_chess960_castling(field, b) : read_standard_castling(field, b);
}

// The square of the en passant field, 0 for "-", -1 when the field is bad:
// a square on the sixth rank with White to move (the third with Black), empty,
// with the empty square the pawn came from behind it and the pawn that
// passed it in front.
int32_t read_en_passant(std::string_view field, const Men& men, int32_t side) {
  if (field == "-") return 0;
  if (field.size() != 2 || field[0] < 'a' || field[0] > 'h' || field[1] < '1' || field[1] > '8') return -1;
  const int32_t square = (field[1] - '1') * 8 + (field[0] - 'a');
  const int32_t forward = side == WHITE ? 8 : -8;  // the side to move's pawn step
  if (rank_of(square) != (side == WHITE ? 5 : 2)) return -1;
  const char passer = side == WHITE ? 'p' : 'P';
  if (men[static_cast<size_t>(square - forward)] != passer || men[static_cast<size_t>(square)] != '\0' ||
      men[static_cast<size_t>(square + forward)] != '\0')
    return -1;
  return square;
}

// Gives the installed position the double push that the en passant square
// says was just played: the pawn goes back to where it came from and makes
// the push through the apply operation. That leaves the Position's last
// move, the listed captures and the Game's en passant square exactly as the
// push played in the game would (the square only where a pawn stands beside
// the pushed one, as play_move keeps it).
//
// The Game's last_move stays 0: it names the move last played in this game,
// which decides whether the opponent played the move the engine pondered on,
// and no move of this game has been played yet.
void replay_double_push(Game& game, int32_t ep_square) {
  const int32_t pusher = game.side_to_move ^ 1;
  const int32_t step = pusher == WHITE ? 8 : -8;  // the pusher's pawn step
  const int32_t to = ep_square + step;
  const int32_t from = ep_square - step;
  Position position = game.search_position;
  const int32_t pawn = position.board[to];
  position.board[to] = EMPTY;
  position.board[from] = pawn;
  position.square[pawn] = from;
  const Move push = make_move(from, to);
  game.ep_square = ep_target(push, position);
  // The push is legal: the position after it was tested before the set-up.
  if (pusher == WHITE)
    apply_white_move(&game.root_moves, push, position);
  else
    apply_black_move(&game.root_moves, push, position);
  game.search_position = position;
}

}  // namespace

int32_t setup_from_full_fen(Game& game, std::string_view text, std::string* reason) {
  const std::vector<std::string_view> fields = split_fields(text);
  if (fields.size() < 4 || fields.size() > 6)
    return failure(reason, FEN_BAD_FIELD_COUNT, "expected four to six fields");

  Men men;
  if (!read_board(fields[0], men)) return failure(reason, FEN_BAD_BOARD, "bad board field");
  if (const char* problem = men_problem(men)) return failure(reason, FEN_ILLEGAL_POSITION, problem);

  if (fields[1] != "w" && fields[1] != "b") return failure(reason, FEN_BAD_SIDE, "bad side to move");
  const int32_t side = fields[1] == "w" ? WHITE : BLACK;

  // The men are placed in the order of the other FEN reader, so that both
  // give every man the same slot.
  SetupBoard b = board_of_game(game);
  clear_for_loading(b);
  for (int32_t rank = 7; rank >= 0; --rank) {
    for (int32_t file = 0; file < 8; ++file) {
      const char c = men[static_cast<size_t>(rank * 8 + file)];
      if (c != '\0' && !place_man(b, colour_of_letter(c), type_of_english_letter(c), rank * 8 + file))
        return failure(reason, FEN_NO_FREE_SLOT, "more men than the slots can hold");
    }
  }
  give_home_rooks_their_slots(b);

  const std::string castling_problem = read_castling(fields[2], b, game.chess960);
  if (!castling_problem.empty()) return failure(reason, FEN_BAD_CASTLING, castling_problem);

  const int32_t ep_square = read_en_passant(fields[3], men, side);
  if (ep_square < 0) return failure(reason, FEN_BAD_EN_PASSANT, "bad en passant square");

  // A clock of a hundred or more says the fifty-move draw may already be
  // claimed. The game and the search see the rule only when the clock
  // reaches exactly one hundred, so such a clock is set to 99: the next
  // reversible half-move, played or searched, then brings the claim and the
  // draw score, and an irreversible one resets the clock as it would.
  int32_t clock = 0;
  if (fields.size() > 4 && !read_count(fields[4], FIFTY_MOVE_PLIES, clock))
    return failure(reason, FEN_BAD_HALFMOVE_CLOCK, "bad half-move clock");
  if (clock >= FIFTY_MOVE_PLIES) clock = FIFTY_MOVE_PLIES - 1;

  // Some writers give move number 0; it is read as 1.
  int32_t move_number = 1;
  if (fields.size() > 5 && (!read_count(fields[5], MAX_MOVE_NUMBER, move_number) || move_number > MAX_MOVE_NUMBER))
    return failure(reason, FEN_BAD_MOVE_NUMBER, "bad move number");
  if (move_number == 0) move_number = 1;

  if (side_not_to_move_in_check(position_of(b), side))
    return failure(reason, FEN_ILLEGAL_POSITION, NOT_TO_MOVE_IN_CHECK);

  // Accepted: from here on nothing can fail.
  finish_setup(game, b, side);
  game.search_position.halfmove_clock = clock;
  game.first_ply = (move_number - 1) * 2 + side;
  if (ep_square != 0) replay_double_push(game, ep_square);
  if (reason != nullptr) reason->clear();
  return 0;
}

const char* position_problem(const Position& position, int32_t side) {
  if (const char* problem = men_problem(men_of(position))) return problem;
  // The check test finds the kings by their slots.
  if (position.square[WHITE_KING_SLOT] < 0) return NO_WHITE_KING;
  if (position.square[BLACK_KING_SLOT] < 0) return NO_BLACK_KING;
  return side_not_to_move_in_check(position, side) ? NOT_TO_MOVE_IN_CHECK : nullptr;
}

const char* position_problem(const Game& game) {
  Position position = game.search_position;
  std::memcpy(position.square, game.square, sizeof position.square);
  std::memcpy(position.board, game.board, sizeof position.board);
  std::memcpy(position.type, game.type, sizeof position.type);
  std::memcpy(position.castling, game.castling, sizeof position.castling);
  std::memcpy(position.value, game.value, sizeof position.value);
  return position_problem(position, game.side_to_move);
}

// Position set-up from FEN text, position files, game files and edit mode,
// each through the scratch board of board/setup_board.h; the FEN writer and
// the PRINT diagram.
#include "board/setup.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "board/castling_notation.h"
#include "board/game.h"
#include "board/man_placement.h"
#include "board/notation.h"
#include "board/setup_board.h"
#include "platform/output.h"
#include "platform/console_input.h"
#include "platform/regular_file.h"

namespace {

// Piece type of a French letter of the position files (lower case), or -1.
int32_t type_of_french_letter(char c) {
  switch (c) {
    case 'r':
      return KING;
    case 'd':
      return QUEEN;
    case 't':
      return ROOK;
    case 'f':
      return BISHOP;
    case 'c':
      return KNIGHT;
    case 'p':
      return WHITE_PAWN;
    default:
      return -1;
  }
}

// The square written as a file letter and a rank digit, or -1.
int32_t square_of_text(char file, char rank, char first_file) {
  const int32_t f = file - first_file;
  const int32_t r = rank - '1';
  if (f < 0 || f > 7 || r < 0 || r > 7) return -1;
  return r * 8 + f;
}

const char* skip_blanks(const char* cursor) {
  while (*cursor == ' ' || *cursor == '\t') ++cursor;
  return cursor;
}

const char* skip_token(const char* cursor) {
  while (*cursor != '\0' && *cursor != ' ' && *cursor != '\t') ++cursor;
  return cursor;
}

// Files given by name may be endless (a device) or enormous; the readers
// stop past a bound far above any real file and refuse the file. Each piece
// that the line reader returns counts as a line. A position file holds a
// line per piece and a few colour lines; a game file a few lines per move.
constexpr int32_t POSITION_FILE_MAX_LINES = 100;
constexpr int32_t GAME_FILE_MAX_LINES = 5000;

// Only a regular file is read: a FIFO or a device named here would hold the
// engine in its open or its reading.
std::FILE* open_for_reading(const char* name) { return open_regular_file_for_reading(name); }

void strip_line_end(char* line) {
  size_t n = std::strlen(line);
  while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = '\0';
}

}  // namespace

namespace {

// Why place_man refused a piece of a FEN board, by the same tests in the
// same order.
std::string placement_refusal(const SetupBoard& b, int32_t colour, int32_t type, int32_t square) {
  static const char* const TYPE_NAMES[] = {"king", "queen", "rook", "bishop", "knight", "pawn", "pawn"};
  const std::string piece = std::string(colour == WHITE ? "white " : "black ") + TYPE_NAMES[type];
  if (square < 0 || square > 63 || b.board[square] != EMPTY)
    return "a rank of more than eight squares (the " + piece + " lands on a square already filled)";
  if (type == KING) return "two " + std::string(colour == WHITE ? "white" : "black") + " kings";
  const std::string place = std::string(1, static_cast<char>('a' + file_of(square))) +
                            static_cast<char>('1' + rank_of(square));
  if ((type == WHITE_PAWN || type == BLACK_PAWN) && (rank_of(square) == 0 || rank_of(square) == 7))
    return "a " + piece + " on " + place + ", on the first or last rank";
  return "no room for the " + piece + " on " + place + ": more " + (colour == WHITE ? "white" : "black") +
         " pawns and pieces beyond the usual set than the eight pawn slots hold";
}

}  // namespace

int32_t setup_from_fen(Game& game, const char* text) { return setup_from_fen(game, text, nullptr); }

int32_t setup_from_fen(Game& game, const char* text, std::string* refusal) {
  const char* p = skip_blanks(text);
  SetupBoard b = board_of_game(game);
  clear_for_loading(b);
  for (int32_t rank = 7; rank >= 0; --rank) {
    int32_t file = 0;
    while (file < 8) {
      const char c = *p;
      if (c == '\0') {
        if (refusal != nullptr) *refusal = "the board ends on rank " + std::to_string(rank + 1) + ", before its 64 squares";
        return -2;
      }
      ++p;
      if (c >= '0' && c <= '9') {
        file += c - '0';
        continue;
      }
      const int32_t type = type_of_english_letter(c);
      if (type >= 0) {
        const int32_t colour = std::isupper(static_cast<unsigned char>(c)) ? WHITE : BLACK;
        if (!place_man(b, colour, type, rank * 8 + file)) {
          if (refusal != nullptr) *refusal = placement_refusal(b, colour, type, rank * 8 + file);
          return -2;
        }
      }
      ++file;  // a piece, or any other character standing for an empty square
    }
    if (*p != '\0') ++p;  // the '/' after the rank, or the blank after the last
  }
  if (!kings_on_board(b)) {
    if (refusal != nullptr) *refusal = b.square[WHITE_KING_SLOT] < 0 ? "no white king" : "no black king";
    return -2;
  }
  p = skip_blanks(p);
  const int32_t side = (*p == 'w' || *p == 'W') ? WHITE : BLACK;
  give_home_rooks_their_slots(b);
  castling_from_squares(b);
  const int32_t result = finish_setup(game, b, side);
  if (result != 0 && refusal != nullptr)
    *refusal = side == WHITE ? "Black, not to move, is in check" : "White, not to move, is in check";
  return result;
}

namespace {

// The key text of a board given by its fields: ranks 8 to 1, each followed by
// "/", then the side to move, the castling rights still held and the en
// passant square, without move counters.
std::string position_text(const int32_t* board, const int32_t* type, const int32_t* castling, int32_t side,
                          int32_t ep_square, const std::string* castling_field = nullptr) {
  std::string fen;
  for (int32_t rank = 7; rank >= 0; --rank) {
    int32_t run = 0;
    for (int32_t file = 0; file < 8; ++file) {
      const int32_t slot = board[rank * 8 + file];
      if (slot == EMPTY) {
        ++run;
        continue;
      }
      if (run > 0) fen.push_back(static_cast<char>('0' + run));
      run = 0;
      const char letter = ENGLISH_PIECE_LETTERS[type[slot]];
      fen.push_back(is_white_slot(slot) ? letter
                                        : static_cast<char>(std::tolower(static_cast<unsigned char>(letter))));
    }
    if (run > 0) fen.push_back(static_cast<char>('0' + run));
    fen.push_back('/');
  }
  fen += side == WHITE ? " w " : " b ";
  const size_t castling_start = fen.size();
  if (castling_field != nullptr) fen += *castling_field;
  if (castling_field == nullptr && castling[WHITE_KING_SIDE] == CASTLING_ALLOWED) fen.push_back('K');
  if (castling_field == nullptr) {
    if (castling[WHITE_QUEEN_SIDE] == CASTLING_ALLOWED) fen.push_back('Q');
    if (castling[BLACK_KING_SIDE] == CASTLING_ALLOWED) fen.push_back('k');
    if (castling[BLACK_QUEEN_SIDE] == CASTLING_ALLOWED) fen.push_back('q');
  }
  if (fen.size() == castling_start) fen.push_back('-');
  fen.push_back(' ');
  if (ep_square == 0) {
    fen.push_back('-');
  } else {
    fen.push_back(static_cast<char>('a' + file_of(ep_square)));
    fen.push_back(static_cast<char>('1' + rank_of(ep_square)));
  }
  return fen;
}

// The castling field of a Chess960 game, White's rights first, each colour's
// king side first: in X-FEN a right of the outermost rook on its side is K,
// Q, k or q and any other the rook's file letter; in Shredder-FEN every
// right is the file letter (capital for White).
std::string chess960_castling_field(const Game& game, CastlingForm form) {
  std::string field;
  constexpr int32_t ORDER[4] = {WHITE_KING_SIDE, WHITE_QUEEN_SIDE, BLACK_KING_SIDE, BLACK_QUEEN_SIDE};
  for (int32_t state : ORDER) {
    if (game.castling[state] != CASTLING_ALLOWED) continue;
    const bool white = state == WHITE_KING_SIDE || state == WHITE_QUEEN_SIDE;
    const bool king_side = state == WHITE_KING_SIDE || state == BLACK_KING_SIDE;
    const int32_t rook = game.castling_rook[state];
    bool outermost = true;
    for (int32_t sq = rook + (king_side ? 1 : -1); file_of(sq) != (king_side ? 0 : 7) && sq >= 0 && sq < 64;
         sq += king_side ? 1 : -1) {
      const int32_t slot = game.board[sq];
      if (slot != EMPTY && is_white_slot(slot) == white && game.type[slot] == ROOK) outermost = false;
    }
    char letter = form == CastlingForm::X_FEN && outermost ? (king_side ? 'K' : 'Q')
                                                           : static_cast<char>('A' + file_of(rook));
    if (!white) letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    field.push_back(letter);
  }
  return field;
}

}  // namespace

std::string write_fen(const Game& game) {
  if (game.chess960) return write_fen(game, CastlingForm::X_FEN);
  return position_text(game.board, game.type, game.castling, game.side_to_move, game.ep_square);
}

std::string write_fen(const Game& game, CastlingForm form) {
  const std::string field = chess960_castling_field(game, form);
  return position_text(game.board, game.type, game.castling, game.side_to_move, game.ep_square, &field);
}

std::string write_fen(const Position& position, int32_t side, int32_t ep_square) {
  return position_text(position.board, position.type, position.castling, side, ep_square);
}

int32_t load_position_file(Game& game, const char* name) {
  std::FILE* file = open_for_reading(name);
  if (file == nullptr) return -1;
  SetupBoard b = board_of_game(game);
  clear_for_loading(b);
  int32_t colour = WHITE;
  bool last_colour_line_black = false;  // no colour line: Black to move
  char line[64];
  int32_t result = 0;
  int32_t lines_read = 0;
  while (std::fgets(line, sizeof line, file) != nullptr) {
    if (++lines_read > POSITION_FILE_MAX_LINES) {
      result = -2;
      break;
    }
    for (char* c = line; *c != '\0'; ++c) *c = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    if (line[0] == 'b') {
      colour = WHITE;
      last_colour_line_black = false;
      continue;
    }
    if (line[0] == 'n') {
      colour = BLACK;
      last_colour_line_black = true;
      continue;
    }
    const int32_t type = type_of_french_letter(line[0]);
    if (type < 0) continue;
    const int32_t square = line[1] != '\0' ? square_of_text(line[1], line[2], 'a') : -1;
    if (square < 0 || !place_man(b, colour, type, square)) {
      result = -2;
      break;
    }
  }
  std::fclose(file);
  if (result != 0 || !kings_on_board(b)) return -2;
  give_home_rooks_their_slots(b);
  castling_from_squares(b);
  finish_setup(game, b, last_colour_line_black ? WHITE : BLACK);
  return 0;
}

int32_t load_game_file(Game& game, const char* name) {
  std::FILE* file = open_for_reading(name);
  if (file == nullptr) return -10;
  // The whole file is read before the Game changes, so that a file past the
  // bound leaves the Game as it was.
  std::vector<std::string> lines;
  char piece[256];
  while (std::fgets(piece, sizeof piece, file) != nullptr) {
    if (static_cast<int32_t>(lines.size()) == GAME_FILE_MAX_LINES) {
      std::fclose(file);
      return -10;
    }
    strip_line_end(piece);
    lines.emplace_back(piece);
  }
  std::fclose(file);

  new_game(game);
  refresh_root_moves(game);
  for (const std::string& line : lines) {
    const char* cursor = skip_blanks(line.c_str());
    if (std::strncmp(cursor, "[FEN", 4) == 0) {
      const char* fen = cursor + 4;
      if (*fen == ':') ++fen;
      if (setup_from_fen(game, fen) != 0) return -10;
      continue;
    }
    if (!std::isalnum(static_cast<unsigned char>(*cursor))) continue;
    while (true) {
      // Move numbers (12. or 12...) and results (1-0) are skipped wherever
      // they stand in the line, not only at its start.
      cursor = skip_blanks(cursor);
      if (std::isdigit(static_cast<unsigned char>(*cursor))) cursor = skip_token(cursor);
      cursor = skip_blanks(cursor);
      if (*cursor == '\0' || *cursor == '.') break;
      std::string text(cursor);
      const Move move = castling_as_typed(game, parse_move(text, game.side_to_move));
      if (move == 0) break;
      const int32_t code = play_move(game, move);
      if (code != 0) return code;
      cursor = skip_token(cursor);
    }
  }
  return 0;
}

int32_t edit_mode(Game& game, std::FILE* input, int32_t side, std::string* refusal) {
  SetupBoard b = board_of_game(game);
  int32_t colour = WHITE;
  std::string first_refusal;
  std::string line;
  bool too_long = false;
  while (read_console_line(input, line, 151, too_long)) {
    for (char& c : line) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (line == "C") {
      colour ^= 1;
      continue;
    }
    if (line == "#") {
      for (int32_t& s : b.square) s = -1;
      for (int32_t slot = 0; slot < 32; ++slot) b.type[slot] = 0;
      for (int32_t& s : b.board) s = EMPTY;
      continue;
    }
    if (line == ".") {
      give_home_rooks_their_slots(b);
      castling_from_squares(b);
      if (refusal != nullptr) *refusal = first_refusal;
      return finish_setup(game, b, side);
    }
    if (line.size() < 3) continue;
    const int32_t square = square_of_text(line[1], line[2], 'A');
    if (square < 0) continue;
    if (line[0] == 'X') {
      const int32_t slot = b.board[square];
      if (slot != EMPTY) {
        b.board[square] = EMPTY;
        b.square[slot] = -1;
      }
      continue;
    }
    const int32_t type = type_of_english_letter(line[0]);
    // A failed placement leaves the man out; the caller hears of the first.
    if (type >= 0 && !place_man(b, colour, type, square) && first_refusal.empty())
      first_refusal = man_refusal(b, colour, type, square);
  }
  // The input ended before "."; the Game keeps its position.
  return 0;
}

void print_board(const Game& game) {
  std::string diagram;
  for (int32_t rank = 7; rank >= 0; --rank) {
    for (int32_t file = 0; file < 8; ++file) {
      const int32_t slot = game.board[rank * 8 + file];
      if (slot == EMPTY) {
        diagram.push_back('.');
        continue;
      }
      const char letter = FRENCH_PIECE_LETTERS[game.type[slot]];
      diagram.push_back(is_white_slot(slot)
                            ? static_cast<char>(std::tolower(static_cast<unsigned char>(letter)))
                            : letter);
    }
    diagram.push_back('\n');
  }
  output_text(diagram);
}

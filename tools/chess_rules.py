"""A small, independent chess rules checker for the test and match tools.

It knows just enough chess to referee games played by the engine: legal
moves, SAN and coordinate notation, FEN, and the states that end a game
(mate, stalemate, repetitions, the fifty-move count, insufficient material),
in standard chess and in Chess960. A Chess960 board keeps its castling
rights as the rooks' file letters (Shredder-FEN; its FEN reads X-FEN too)
and writes castling as the king taking its own rook (e1h1), as UCI does.
It shares no code with the engine on purpose: the tools use it to check the
engine's claims and moves from the outside.
"""

import re

WHITE, BLACK = 0, 1
START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
FILES = "abcdefgh"

KNIGHT_STEPS = [(1, 2), (2, 1), (2, -1), (1, -2), (-1, -2), (-2, -1), (-2, 1), (-1, 2)]
KING_STEPS = [(1, 0), (1, 1), (0, 1), (-1, 1), (-1, 0), (-1, -1), (0, -1), (1, -1)]
ROOK_DIRS = [(1, 0), (-1, 0), (0, 1), (0, -1)]
BISHOP_DIRS = [(1, 1), (1, -1), (-1, 1), (-1, -1)]


# The knights' two squares among the five left after the bishops and the queen.
KNIGHT_SQUARES_960 = [(0, 1), (0, 2), (0, 3), (0, 4), (1, 2), (1, 3), (1, 4), (2, 3), (2, 4), (3, 4)]


def chess960_arrangement(number):
    """The back rank of Chess960 arrangement `number` (0-959; 518 is standard chess's), White's
    letters from the a-file to the h-file."""
    rank = [None] * 8
    n = number
    rank[2 * (n % 4) + 1] = "B"     # the light-squared bishop: b, d, f or h
    n //= 4
    rank[2 * (n % 4)] = "B"         # the dark-squared bishop: a, c, e or g
    n //= 4
    free = [f for f in range(8) if rank[f] is None]
    rank[free[n % 6]] = "Q"
    n //= 6
    free = [f for f in range(8) if rank[f] is None]
    for index in KNIGHT_SQUARES_960[n]:
        rank[free[index]] = "N"
    free = [f for f in range(8) if rank[f] is None]
    for f, letter in zip(free, "RKR"):
        rank[f] = letter
    return "".join(rank)


def chess960_start_fen(number):
    """The start position of a Chess960 arrangement, its castling rights in Shredder-FEN."""
    rank = chess960_arrangement(number)
    rooks = [f for f, letter in enumerate(rank) if letter == "R"]
    rights = "".join("ABCDEFGH"[f] for f in reversed(rooks))
    return "%s/pppppppp/8/8/8/8/PPPPPPPP/%s w %s%s - 0 1" % (rank.lower(), rank, rights, rights.lower())


def square_name(sq):
    return FILES[sq % 8] + str(sq // 8 + 1)


def parse_square(text):
    return FILES.index(text[0]) + 8 * (int(text[1]) - 1)


def colour_of(piece):
    return WHITE if piece.isupper() else BLACK


class Move:
    __slots__ = ("origin", "target", "promotion")

    def __init__(self, origin, target, promotion=None):
        self.origin, self.target, self.promotion = origin, target, promotion

    def __eq__(self, other):
        return (self.origin, self.target, self.promotion) == (other.origin, other.target, other.promotion)

    def __hash__(self):
        return hash((self.origin, self.target, self.promotion))

    def uci(self):
        return square_name(self.origin) + square_name(self.target) + (self.promotion or "")

    def __repr__(self):
        return self.uci()


class Board:
    """A position: 64 squares holding 'PNBRQK' (White), 'pnbrqk' (Black) or None."""

    def __init__(self, fen=START_FEN, chess960=False):
        self.chess960 = chess960
        self.set_fen(fen)

    # --- set-up -----------------------------------------------------------
    def set_fen(self, fen):
        fields = fen.split()
        self.squares = [None] * 64
        rank, file = 7, 0
        for ch in fields[0]:
            if ch == "/":
                rank, file = rank - 1, 0
            elif ch.isdigit():
                file += int(ch)
            else:
                self.squares[rank * 8 + file] = ch
                file += 1
        self.turn = WHITE if fields[1] == "w" else BLACK
        self.castling = "" if len(fields) < 3 or fields[2] == "-" else fields[2]
        if self.chess960:
            self.castling = self._rook_files(self.castling)
        self.ep = None if len(fields) < 4 or fields[3] == "-" else parse_square(fields[3])
        self.halfmoves = int(fields[4]) if len(fields) > 4 else 0
        self.fullmove = int(fields[5]) if len(fields) > 5 else 1
        # The key tries the en passant capture on a copy, which copies the history.
        self.history = []
        self.history = [self.repetition_key()]

    def _rook_files(self, field):
        """Chess960 rights as the castling rooks' file letters (capitals for White), in one order:
        K, Q, k and q name the outermost rook on that side of the king."""
        rights = set()
        for letter in field:
            colour = WHITE if letter.isupper() else BLACK
            base, rook = (0, "R") if colour == WHITE else (56, "r")
            king = self.king_square(colour)
            if letter.upper() in "KQ":
                files = range(7, king % 8, -1) if letter.upper() == "K" else range(0, king % 8)
                file = next((f for f in files if self.squares[base + f] == rook), None)
                if file is None:
                    continue
            else:
                file = FILES.index(letter.lower())
            rights.add(FILES[file].upper() if colour == WHITE else FILES[file])
        return "".join(sorted(rights))

    def copy(self):
        other = Board.__new__(Board)
        other.chess960 = self.chess960
        other.squares = list(self.squares)
        other.turn, other.castling, other.ep = self.turn, self.castling, self.ep
        other.halfmoves, other.fullmove = self.halfmoves, self.fullmove
        other.history = list(self.history)
        return other

    def fen(self):
        rows = []
        for rank in range(7, -1, -1):
            row, empty = "", 0
            for file in range(8):
                piece = self.squares[rank * 8 + file]
                if piece is None:
                    empty += 1
                else:
                    row += (str(empty) if empty else "") + piece
                    empty = 0
            rows.append(row + (str(empty) if empty else ""))
        ep = square_name(self.ep) if self.ep is not None else "-"
        return "%s %s %s %s %d %d" % ("/".join(rows), "wb"[self.turn], self.castling or "-", ep,
                                      self.halfmoves, self.fullmove)

    def repetition_key(self):
        """What makes positions equal for the repetition rule: the pieces, the side to move,
        the castling rights and an en-passant capture that can really be made."""
        ep = self.ep if self.ep is not None and self._ep_capture_possible() else None
        return (tuple(self.squares), self.turn, self.castling, ep)

    def _ep_capture_possible(self):
        pawn = "P" if self.turn == WHITE else "p"
        step = -8 if self.turn == WHITE else 8
        for side in (-1, 1):
            file = self.ep % 8 + side
            if 0 <= file < 8:
                origin = self.ep + step + side
                if self.squares[origin] == pawn and self._legal_after(Move(origin, self.ep)):
                    return True
        return False

    # --- attacks ----------------------------------------------------------
    def king_square(self, colour):
        king = "K" if colour == WHITE else "k"
        for sq, piece in enumerate(self.squares):
            if piece == king:
                return sq
        return None

    def attacked(self, sq, by):
        """Whether the side `by` attacks square sq."""
        f, r = sq % 8, sq // 8
        sq_at = self.squares

        def piece_at(df, dr):
            nf, nr = f + df, r + dr
            if 0 <= nf < 8 and 0 <= nr < 8:
                return sq_at[nr * 8 + nf]
            return None

        pawn_dir = -1 if by == WHITE else 1
        pawn = "P" if by == WHITE else "p"
        if piece_at(-1, pawn_dir) == pawn or piece_at(1, pawn_dir) == pawn:
            return True
        knight, king = ("N", "K") if by == WHITE else ("n", "k")
        if any(piece_at(df, dr) == knight for df, dr in KNIGHT_STEPS):
            return True
        if any(piece_at(df, dr) == king for df, dr in KING_STEPS):
            return True
        straight = ("R", "Q") if by == WHITE else ("r", "q")
        diagonal = ("B", "Q") if by == WHITE else ("b", "q")
        for dirs, sliders in ((ROOK_DIRS, straight), (BISHOP_DIRS, diagonal)):
            for df, dr in dirs:
                nf, nr = f + df, r + dr
                while 0 <= nf < 8 and 0 <= nr < 8:
                    piece = sq_at[nr * 8 + nf]
                    if piece is not None:
                        if piece in sliders:
                            return True
                        break
                    nf, nr = nf + df, nr + dr
        return False

    def in_check(self, colour=None):
        colour = self.turn if colour is None else colour
        king = self.king_square(colour)
        return king is not None and self.attacked(king, 1 - colour)

    # --- moves ------------------------------------------------------------
    def pseudo_moves(self):
        us = self.turn
        moves = []
        for sq, piece in enumerate(self.squares):
            if piece is None or colour_of(piece) != us:
                continue
            kind = piece.upper()
            f, r = sq % 8, sq // 8
            if kind == "P":
                step = 1 if us == WHITE else -1
                last = 7 if us == WHITE else 0
                start = 1 if us == WHITE else 6
                promotions = ["q", "r", "b", "n"]

                def add(target):
                    if target // 8 == last:
                        moves.extend(Move(sq, target, p) for p in promotions)
                    else:
                        moves.append(Move(sq, target))

                one = sq + 8 * step
                if 0 <= one < 64 and self.squares[one] is None:
                    add(one)
                    two = one + 8 * step
                    if r == start and self.squares[two] is None:
                        moves.append(Move(sq, two))
                for df in (-1, 1):
                    nf, nr = f + df, r + step
                    if 0 <= nf < 8 and 0 <= nr < 8:
                        target = nr * 8 + nf
                        victim = self.squares[target]
                        if (victim is not None and colour_of(victim) != us) or target == self.ep:
                            add(target)
                continue
            if kind in "NK":
                for df, dr in (KNIGHT_STEPS if kind == "N" else KING_STEPS):
                    nf, nr = f + df, r + dr
                    if 0 <= nf < 8 and 0 <= nr < 8:
                        target = nr * 8 + nf
                        victim = self.squares[target]
                        if victim is None or colour_of(victim) != us:
                            moves.append(Move(sq, target))
                if kind == "K":
                    moves.extend(self._castling_moves())
                continue
            dirs = {"R": ROOK_DIRS, "B": BISHOP_DIRS, "Q": ROOK_DIRS + BISHOP_DIRS}[kind]
            for df, dr in dirs:
                nf, nr = f + df, r + dr
                while 0 <= nf < 8 and 0 <= nr < 8:
                    target = nr * 8 + nf
                    victim = self.squares[target]
                    if victim is None:
                        moves.append(Move(sq, target))
                    else:
                        if colour_of(victim) != us:
                            moves.append(Move(sq, target))
                        break
                    nf, nr = nf + df, nr + dr
        return moves

    def _castling_moves_960(self):
        """Castling of Chess960 as the king taking its rook: every square that king and rook pass
        or end on empty but theirs, the king not in check, not passing an attacked square and not
        ending on one (the last is left to the test of every move)."""
        us, them = self.turn, 1 - self.turn
        base = 0 if us == WHITE else 56
        rook = "R" if us == WHITE else "r"
        king = self.king_square(us)
        moves = []
        if king is None or king // 8 != base // 8 or self.attacked(king, them):
            return moves
        for letter in self.castling:
            if (letter.isupper()) != (us == WHITE):
                continue
            rook_square = base + FILES.index(letter.lower())
            if self.squares[rook_square] != rook:
                continue
            king_side = rook_square > king
            king_to, rook_to = base + (6 if king_side else 2), base + (5 if king_side else 3)
            passed = set(range(min(king, king_to), max(king, king_to) + 1)) | \
                set(range(min(rook_square, rook_to), max(rook_square, rook_to) + 1))
            if any(self.squares[sq] is not None for sq in passed - {king, rook_square}):
                continue
            step = 1 if king_to > king else -1
            if any(self.attacked(sq, them) for sq in range(king + step, king_to, step)):
                continue
            moves.append(Move(king, rook_square))
        return moves

    def _castling_moves(self):
        if self.chess960:
            return self._castling_moves_960()
        us, them = self.turn, 1 - self.turn
        base = 0 if us == WHITE else 56
        king = "K" if us == WHITE else "k"
        rook = "R" if us == WHITE else "r"
        rights = self.castling
        moves = []
        if self.squares[base + 4] != king or self.attacked(base + 4, them):
            return moves
        short, long = ("K", "Q") if us == WHITE else ("k", "q")
        if short in rights and self.squares[base + 7] == rook and \
                self.squares[base + 5] is None and self.squares[base + 6] is None and \
                not self.attacked(base + 5, them) and not self.attacked(base + 6, them):
            moves.append(Move(base + 4, base + 6))
        if long in rights and self.squares[base] == rook and \
                all(self.squares[base + i] is None for i in (1, 2, 3)) and \
                not self.attacked(base + 3, them) and not self.attacked(base + 2, them):
            moves.append(Move(base + 4, base + 2))
        return moves

    def _legal_after(self, move):
        after = self.copy()
        after._apply(move)
        return not after.in_check(self.turn)

    def legal_moves(self):
        return [m for m in self.pseudo_moves() if self._legal_after(m)]

    def is_castling(self, move):
        """Whether a move of this position castles: in Chess960 the king taking its own rook, in
        standard chess the king's two-square step."""
        piece = self.squares[move.origin]
        if piece is None or piece.upper() != "K":
            return False
        if self.chess960:
            target = self.squares[move.target]
            return target is not None and target.upper() == "R" and colour_of(target) == colour_of(piece)
        return abs(move.target - move.origin) == 2

    def _castle_960(self, move):
        base = move.origin - move.origin % 8
        king_side = move.target > move.origin
        king, rook = self.squares[move.origin], self.squares[move.target]
        self.squares[move.origin] = self.squares[move.target] = None
        self.squares[base + (6 if king_side else 2)] = king
        self.squares[base + (5 if king_side else 3)] = rook
        self.castling = "".join(c for c in self.castling if c.isupper() != (self.turn == WHITE))
        self.ep = None
        self.halfmoves += 1
        if self.turn == BLACK:
            self.fullmove += 1
        self.turn = 1 - self.turn

    def _apply(self, move):
        if self.chess960 and self.is_castling(move):
            self._castle_960(move)
            return
        piece = self.squares[move.origin]
        victim = self.squares[move.target]
        kind = piece.upper()
        reset = kind == "P" or victim is not None
        self.squares[move.origin] = None
        if kind == "P" and move.target == self.ep:
            self.squares[move.target + (-8 if self.turn == WHITE else 8)] = None
        if kind == "K" and abs(move.target - move.origin) == 2:
            if move.target > move.origin:
                self.squares[move.origin + 1], self.squares[move.origin + 3] = self.squares[move.origin + 3], None
            else:
                self.squares[move.origin - 1], self.squares[move.origin - 4] = self.squares[move.origin - 4], None
        if move.promotion:
            piece = move.promotion.upper() if self.turn == WHITE else move.promotion.lower()
        self.squares[move.target] = piece
        self.ep = (move.origin + move.target) // 2 if kind == "P" and abs(move.target - move.origin) == 16 else None
        if self.chess960:
            # A king's move ends its side's rights; a rook that moves or is taken ends its own.
            white = self.turn == WHITE
            self.castling = "".join(
                c for c in self.castling
                if not (kind == "K" and c.isupper() == white)
                and not any(sq // 8 == (0 if c.isupper() else 7) and FILES[sq % 8] == c.lower()
                            for sq in (move.origin, move.target)))
        else:
            lost = set()
            for sq in (move.origin, move.target):
                lost.update({4: "KQ", 0: "Q", 7: "K", 60: "kq", 56: "q", 63: "k"}.get(sq, ""))
            self.castling = "".join(c for c in self.castling if c not in lost)
        self.halfmoves = 0 if reset else self.halfmoves + 1
        if self.turn == BLACK:
            self.fullmove += 1
        self.turn = 1 - self.turn

    def push(self, move):
        """Plays a move known to be legal."""
        self._apply(move)
        self.history.append(self.repetition_key())

    # --- notation ---------------------------------------------------------
    def parse_coordinate(self, text):
        """A move in coordinate notation (e2e4, e7e8q, also O-O and e1g1) if it is legal, else None."""
        text = text.strip()
        if text in ("O-O", "0-0", "O-O-O", "0-0-0") and self.chess960:
            king_side = len(text) == 3
            for move in self.legal_moves():
                if self.is_castling(move) and (move.target > move.origin) == king_side:
                    return move
            return None
        if text in ("O-O", "0-0", "O-O-O", "0-0-0"):
            base = 0 if self.turn == WHITE else 56
            text = square_name(base + 4) + square_name(base + (6 if len(text) == 3 else 2))
        m = re.fullmatch(r"([a-h][1-8])([a-h][1-8])=?([qrbnQRBN])?", text)
        if not m:
            return None
        move = Move(parse_square(m.group(1)), parse_square(m.group(2)),
                    m.group(3).lower() if m.group(3) else None)
        return move if move in self.legal_moves() else None

    def san(self, move):
        piece = self.squares[move.origin]
        kind = piece.upper()
        if self.is_castling(move):
            text = "O-O" if move.target > move.origin else "O-O-O"
        else:
            capture = self.squares[move.target] is not None or (kind == "P" and move.target == self.ep)
            if kind == "P":
                text = (FILES[move.origin % 8] + "x" if capture else "") + square_name(move.target)
                if move.promotion:
                    text += "=" + move.promotion.upper()
            else:
                others = [m for m in self.legal_moves() if m.target == move.target and m.origin != move.origin
                          and self.squares[m.origin] == piece]
                prefix = ""
                if others:
                    if all(m.origin % 8 != move.origin % 8 for m in others):
                        prefix = FILES[move.origin % 8]
                    elif all(m.origin // 8 != move.origin // 8 for m in others):
                        prefix = str(move.origin // 8 + 1)
                    else:
                        prefix = square_name(move.origin)
                text = kind + prefix + ("x" if capture else "") + square_name(move.target)
        after = self.copy()
        after.push(move)
        if after.in_check():
            text += "#" if not after.legal_moves() else "+"
        return text

    def parse_san(self, text):
        """A move in standard algebraic notation if it names exactly one legal move, else None."""
        clean = re.sub(r"[+#!?]+$", "", text.strip())
        clean = clean.replace("0", "O") if clean.startswith("0-0") else clean
        candidates = [m for m in self.legal_moves() if re.sub(r"[+#]$", "", self.san(m)) == clean]
        if len(candidates) == 1:
            return candidates[0]
        # Tolerate an over-specified origin (Ng1f3) or a missing '=' (e8Q).
        m = re.fullmatch(r"([KQRBN])?([a-h])?([1-8])?x?([a-h][1-8])=?([QRBN])?", clean)
        if not m:
            return None
        kind = m.group(1) or "P"
        found = []
        for move in self.legal_moves():
            piece = self.squares[move.origin].upper()
            if piece != kind or square_name(move.target) != m.group(4):
                continue
            if m.group(2) and FILES[move.origin % 8] != m.group(2):
                continue
            if m.group(3) and str(move.origin // 8 + 1) != m.group(3):
                continue
            if (move.promotion or "") != (m.group(5) or "").lower():
                continue
            found.append(move)
        return found[0] if len(found) == 1 else None

    # --- game states ------------------------------------------------------
    def repetitions(self):
        """How often the current position has occurred (it counts itself)."""
        return self.history.count(self.history[-1])

    def insufficient_material(self):
        """Neither side can mate by any series of legal moves: bare kings, a single minor piece,
        or bishops all on squares of one colour."""
        pieces = [(sq, p) for sq, p in enumerate(self.squares) if p is not None and p.upper() != "K"]
        if any(p.upper() in "PRQ" for _, p in pieces):
            return False
        if len(pieces) <= 1:
            return True
        if all(p.upper() == "B" for _, p in pieces):
            shades = {(sq % 8 + sq // 8) % 2 for sq, _ in pieces}
            return len(shades) == 1
        return False

    def status(self):
        """A summary of the position: 'checkmate', 'stalemate' or None as 'end', plus the draw facts."""
        moves = self.legal_moves()
        end = None
        if not moves:
            end = "checkmate" if self.in_check() else "stalemate"
        return {"end": end, "repetitions": self.repetitions(), "halfmoves": self.halfmoves,
                "insufficient": self.insufficient_material(), "turn": self.turn}


# --- PGN ------------------------------------------------------------------
RESULTS = ("1-0", "0-1", "1/2-1/2", "*")


class PgnGame:
    def __init__(self):
        self.tags = {}
        self.moves = []        # SAN texts
        self.comments = []     # comment after each move ('' when none)
        self.result = None
        self.result_comment = ""

    def __repr__(self):
        return "PgnGame(%s vs %s, %d moves, %s)" % (self.tags.get("White"), self.tags.get("Black"),
                                                   len(self.moves), self.result)


def read_pgn(text):
    """Splits PGN text into games; variations and NAGs are skipped, comments kept per move."""
    games = []
    game = None
    tokens = re.finditer(r'\[(\w+)\s+"((?:[^"\\]|\\.)*)"\]|\{([^}]*)\}|;[^\n]*|(\()|(\))|(\$\d+)|([^\s{}()\[\];]+)',
                         text)
    depth = 0
    for tok in tokens:
        tag, value, comment, open_var, close_var, nag, word = tok.groups()
        if tag is not None:
            if game is None or game.moves or game.result is not None:
                game = PgnGame()
                games.append(game)
            game.tags[tag] = value
            continue
        if game is None:
            game = PgnGame()
            games.append(game)
        if open_var:
            depth += 1
            continue
        if close_var:
            depth = max(0, depth - 1)
            continue
        if depth or nag:
            continue
        if comment is not None:
            if game.result is not None:
                continue
            if game.moves:
                game.comments[-1] = (game.comments[-1] + " " + comment.strip()).strip()
            game.result_comment = comment.strip()
            continue
        if word is None:
            continue
        if word in RESULTS:
            game.result = word
            continue
        if re.fullmatch(r"\d+\.+", word):
            continue
        word = re.sub(r"^\d+\.+", "", word)
        if not word:
            continue
        game.moves.append(word)
        game.comments.append("")
        game.result_comment = ""
    return games


def is_chess960(game):
    """Whether a PGN game is one of Chess960, as its Variant tag says."""
    return game.tags.get("Variant", "").lower().replace(" ", "") in ("fischerandom", "chess960", "960")


def starting_board(game):
    """The position a PGN game starts from: its FEN tag (or the start), in its variant."""
    return Board(game.tags.get("FEN", START_FEN), chess960=is_chess960(game))


def replay(game_or_moves, fen=None, notation="san", chess960=False):
    """Plays a game's moves from its FEN tag (or the start), in its variant; returns (board, moves,
    error). error is None, or a text naming the first move that is not legal."""
    if isinstance(game_or_moves, PgnGame):
        fen = game_or_moves.tags.get("FEN", fen)
        chess960 = chess960 or is_chess960(game_or_moves)
        texts = game_or_moves.moves
    else:
        texts = game_or_moves
    board = Board(fen or START_FEN, chess960=chess960)
    played = []
    for index, text in enumerate(texts):
        move = board.parse_san(text) if notation == "san" else board.parse_coordinate(text)
        if move is None:
            return board, played, "move %d (%s) is not legal in %s" % (index + 1, text, board.fen())
        board.push(move)
        played.append(move)
    return board, played, None

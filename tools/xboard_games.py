"""Plays engine games through the real xboard program, unattended, and checks them.

Used by the xboard acceptance test and by tools/match.py. xboard 4.9 needs an
X display even with -noGUI, so every run gets a private Xvfb. Its GTK build
does not notice an engine's pipe closing (a dead engine simply loses on time
while xboard spins), so every engine runs under tools/engine-guard.sh, which
records its exit status, and the runner watches those records itself.
No setting of the user's reaches a run: xboard is given an empty settings file
of the run's own and saves nothing, and when the account has a ~/.xboardrc
(which xboard reads before its command line) xboard runs in a mount namespace
where the run's file stands in its place.
"""

import argparse
import os
import pwd
import re
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import chess_rules  # noqa: E402

TOOLS = os.path.dirname(os.path.abspath(__file__))
GUARD = os.path.join(TOOLS, "engine-guard.sh")
XBOARD = shutil.which("xboard") or "/usr/games/xboard"
XVFB = shutil.which("Xvfb") or "/usr/bin/Xvfb"
# Debian's fairymax, through a wrapper that keeps it from crashing on a line it misreads.
FAIRYMAX = os.path.join(TOOLS, "fairymax.sh")
POLYGLOT = shutil.which("polyglot") or "/usr/games/polyglot"
UNSHARE = shutil.which("unshare") or "/usr/bin/unshare"


def account_settings_file():
    """The settings file xboard reads for the account: its master settings file
    (/etc/xboard/xboard.conf) names ~/.xboardrc, and xboard finds ~ from the account's entry,
    whatever HOME says. It reads that file before its command line, so a -settingsFile given there
    comes too late to keep it out."""
    return os.path.join(pwd.getpwuid(os.getuid()).pw_dir, ".xboardrc")


def hiding(path, stand_in, command):
    """`command` started in a mount namespace of its own where `stand_in` is bound over `path`, so
    that the command reads the stand-in there and nothing outside changes. Root needs a mount
    namespace only; any other user also a user namespace in which it is root, as binding asks
    (xboard then looks for root's settings, which are out of a user's reach)."""
    namespace = [UNSHARE, "--mount", "--propagation", "private"]
    if os.geteuid() != 0:
        namespace.insert(1, "--map-root-user")
    # unshare execs the shell, the shell xboard: the process started is xboard's own.
    return namespace + ["sh", "-c", 'mount --bind "$0" "$1" && shift && exec "$@"', stand_in, path] + command

# Exit statuses that mean the engine was ended from outside (xboard's kill at
# the end of a match, or ours), not that it failed.
OUTSIDE_ENDS = {128 + signal.SIGTERM, 128 + signal.SIGKILL, 128 + signal.SIGHUP, 128 + signal.SIGPIPE}


# The X servers and xboard processes started here, for stop_everything.
RUNNING = set()


def stop_everything(status):
    """Ends every process group started here and the program (a signal handler's work)."""
    for process in list(RUNNING):
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except (ProcessLookupError, PermissionError):
            pass
    os._exit(status)


class VirtualDisplay:
    """A private Xvfb; the server picks a free display number itself (-displayfd)."""

    def __init__(self):
        self.process = None
        self.display = None

    def __enter__(self):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            [XVFB, "-displayfd", str(write_end), "-nolisten", "tcp", "-screen", "0", "640x480x24"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            start_new_session=True)
        RUNNING.add(self.process)
        os.close(write_end)
        text = b""
        deadline = time.time() + 30
        while not text.endswith(b"\n") and time.time() < deadline:
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            text += chunk
        os.close(read_end)
        if not text.strip():
            self.__exit__(None, None, None)
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + text.decode().strip()
        return self

    def __exit__(self, *exc):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        RUNNING.discard(self.process)


class Engine:
    """An xboard engine: the command (a list), its working directory, and its name in the games."""

    def __init__(self, command, directory, name):
        self.command, self.directory, self.name = list(command), directory, name
        os.makedirs(directory, exist_ok=True)


def uci_engine(command, directory, name, uci_options=()):
    """A UCI engine, spoken to through polyglot (the command is one word: polyglot starts it).
    uci_options: (name, value) pairs that polyglot sets with setoption, from an ini file of the
    directory."""
    os.makedirs(directory, exist_ok=True)
    if not uci_options:
        return Engine([POLYGLOT, "-noini", "-ec", _command_text(command), "-ed", os.path.abspath(directory)],
                      directory, name)
    ini = os.path.join(os.path.abspath(directory), "polyglot.ini")
    with open(ini, "w") as f:
        f.write("[PolyGlot]\nEngineDir = %s\nEngineCommand = %s\nEngineName = %s\nBook = false\nLog = false\n"
                "[Engine]\n" % (os.path.abspath(directory), _command_text(command), name))
        for option, value in uci_options:
            f.write("%s = %s\n" % (option, value))
    return Engine([POLYGLOT, ini], directory, name)


def trevask_engine(binary, directory, name="Trevask", config=None):
    """The engine started from a scratch working directory, where it reads trevask.cfg (and its
    book) and writes its game log trevask.log; it is started as ./trevask through a link in that
    directory. config: the text of its trevask.cfg (none when None)."""
    os.makedirs(directory, exist_ok=True)
    if config is not None:
        with open(os.path.join(directory, "trevask.cfg"), "w") as f:
            f.write(config)
    link = os.path.join(directory, "trevask")
    if os.path.lexists(link):
        os.remove(link)
    os.symlink(os.path.abspath(binary), link)
    return Engine(["./trevask"], directory, name)


def trevask_uci_engine(binary, directory, name="Trevask", uci_options=()):
    """The engine in UCI mode, spoken to through polyglot, which xboard starts in `directory`;
    polyglot starts the engine (./trevask, a link in that directory) there too, under the guard,
    which records the engine's own exit status in trevask.status (engine_status reads it).
    polyglot reads this from an ini file of the directory (xboard splits an engine command at its
    blanks, so the engine's command line cannot be given on polyglot's). uci_options: (name, value)
    pairs that polyglot sets with setoption."""
    directory = os.path.abspath(directory)
    trevask_engine(binary, directory, name)
    ini = os.path.join(directory, "polyglot.ini")
    with open(ini, "w") as f:
        f.write("[PolyGlot]\nEngineDir = %s\nEngineCommand = %s %s ./trevask\nEngineName = %s\n"
                "Book = false\nLog = false\n[Engine]\n" % (
                    directory, GUARD, os.path.join(directory, "trevask.status"), name))
        for option, value in uci_options:
            f.write("%s = %s\n" % (option, value))
    return Engine([POLYGLOT, ini], directory, name)


def engine_status(directory):
    """The exit statuses recorded by the guard that trevask_uci_engine puts inside polyglot."""
    path = os.path.join(directory, "trevask.status")
    if not os.path.exists(path):
        return []
    with open(path) as f:
        return [int(line.split()[0]) for line in f if line.strip()]


def _command_text(words):
    for word in words:
        if re.search(r"[\s\"']", word):
            raise ValueError("xboard splits engine commands at blanks; no blanks or quotes allowed: %r" % word)
    return " ".join(words)


def parse_time_control(text):
    """'40/1' (40 moves in 1 minute), '40/0:30', '0/2+1' or '2+1' (2 minutes, 1 s increment),
    '0/0:10+0.1' (10 seconds, a tenth of a second increment: xboard keeps the fraction on its
    clocks and sends it in its level command)."""
    m = re.fullmatch(r"(?:(\d+)/)?(\d+(?::\d\d)?)(?:\+(\d+(?:\.\d+)?))?", text)
    if not m:
        raise argparse.ArgumentTypeError("time control as MOVES/MINUTES[:SECONDS][+INCREMENT], e.g. 40/1 or 0/2+1")
    increment = m.group(3) or "0"
    return int(m.group(1) or 0), m.group(2), float(increment) if "." in increment else int(increment)


class XboardRun:
    """One xboard process playing a match of `games` games between two engines."""

    def __init__(self, workdir, first, second, games, level, ponder=False, opening=None,
                 opening_index=1, extra_options=(), timeout=None):
        self.workdir = os.path.abspath(workdir)
        self.first, self.second = first, second
        self.games, self.level, self.ponder = games, level, ponder
        self.opening, self.opening_index = opening, opening_index
        self.extra_options = list(extra_options)
        self.timeout = timeout
        self.pgn = os.path.join(self.workdir, "games.pgn")
        self.debug = os.path.join(self.workdir, "xboard-debug.txt")
        self.output = os.path.join(self.workdir, "xboard-output.txt")
        # xboard's settings for the run: empty, read in place of every file of the user's, never saved.
        self.settings = os.path.join(self.workdir, "xboard-settings")
        self.status = {"first": os.path.join(self.workdir, "first.status"),
                       "second": os.path.join(self.workdir, "second.status")}
        self.outcome = None     # 'finished', 'crash', 'hang' or 'error'
        self.faults = []        # texts naming what went wrong outside the games
        self.seconds = 0.0

    def _engine_options(self, slot, engine):
        letter = slot[0]
        words = [GUARD, self.status[slot]] + engine.command
        options = ["-%scp" % letter, _command_text(words), "-%sd" % letter, os.path.abspath(engine.directory),
                   "-%sn" % letter, engine.name]
        return options

    def arguments(self):
        moves, base, increment = self.level
        args = [XBOARD, "-noGUI", "-popupExitMessage", "false", "-soundProgram", "true",
                "-matchGames", str(self.games), "-matchPause", "200",
                "-tc", base, "-mps", str(moves)] + (["-inc", str(increment)] if increment or not moves else []) + [
                "-saveGameFile", self.pgn, "-autoSaveGames", "true", "-pgnExtendedInfo", "true",
                "-debugMode", "true", "-nameOfDebugFile", self.debug, "-engineDebugOutput", "2",
                "-autoCallFlag", "true", "-testClaims", "true", "-checkMates", "true",
                "-materialDraws", "true", "-trivialDraws", "false", "-ruleMoves", "51", "-repeatsToDraw", "6",
                "-ponderNextMove", "true" if self.ponder else "false",
                "-settingsFile", self.settings, "-saveSettingsFile", self.settings,
                "-saveSettingsOnExit", "false", "-niceEngines", "0"]
        args += self._engine_options("first", self.first) + self._engine_options("second", self.second)
        if self.opening:
            args += ["-loadGameFile", os.path.abspath(self.opening), "-loadGameIndex", str(self.opening_index)]
        return args + self.extra_options

    def command(self, account_settings):
        """What starts xboard: its arguments, and when the account has a settings file of its own,
        the namespace that puts the run's empty settings in its place."""
        if not os.path.exists(account_settings):
            return self.arguments()
        return hiding(account_settings, self.settings, self.arguments())

    def engine_ends(self):
        """For each slot, the recorded exit statuses (one per engine process that ended)."""
        ends = {}
        for slot, path in self.status.items():
            codes = []
            if os.path.exists(path):
                with open(path) as f:
                    codes = [int(line.split()[0]) for line in f if line.strip()]
            ends[slot] = codes
        return ends

    def crashes(self):
        """Engine ends that are failures: a signal of its own or a non-zero status. An engine that
        ended while xboard still ran a game is found by the game checks (it loses on time)."""
        found = []
        for slot, codes in self.engine_ends().items():
            for code in codes:
                if code != 0 and code not in OUTSIDE_ENDS:
                    found.append((slot, code))
        return found

    def run(self, display):
        os.makedirs(self.workdir, exist_ok=True)
        home = os.path.join(self.workdir, "home")
        os.makedirs(home, exist_ok=True)
        for path in [self.pgn, self.debug, *self.status.values()]:
            if os.path.exists(path):
                os.remove(path)
        open(self.settings, "w").close()
        command = self.command(account_settings_file())
        env = dict(os.environ, HOME=home, DISPLAY=display)
        moves, base, increment = self.level
        if self.timeout is None:
            # Generous: every game at the full length of three controls on each side.
            minutes, _, seconds = base.partition(":")
            per_control = int(minutes) * 60 + (int(seconds) if seconds else 0)
            self.timeout = self.games * (2 * 3 * per_control + 200 * increment + 60) + 60
        started = time.time()
        with open(self.output, "w") as out:
            process = subprocess.Popen(command, cwd=self.workdir, env=env, stdin=subprocess.DEVNULL,
                                       stdout=out, stderr=subprocess.STDOUT, start_new_session=True)
            RUNNING.add(process)
            self.outcome = "finished"
            while process.poll() is None:
                time.sleep(0.5)
                if self.crashes():
                    self.outcome = "crash"
                    break
                now = time.time()
                if now - started > self.timeout:
                    self.outcome = "hang"
                    self.faults.append("xboard still running after %d s: stopped" % self.timeout)
                    break
                # The debug file grows with every line of the dialogue; silence means a hang.
                quiet = now - (os.path.getmtime(self.debug) if os.path.exists(self.debug) else started)
                if quiet > STALL_SECONDS:
                    self.outcome = "hang"
                    self.faults.append("no word between xboard and the engines for %d s: stopped" % quiet)
                    break
                fatal = _fatal_message(self.output)
                if fatal:
                    self.outcome = "error"
                    self.faults.append("xboard: " + fatal)
                    break
            if process.poll() is None:
                _stop_group(process)
            RUNNING.discard(process)
        # A start that failed at once (the namespace refused, xboard missing an engine).
        fatal = _fatal_message(self.output)
        if self.outcome == "finished" and fatal:
            self.outcome = "error"
            self.faults.append("xboard: " + fatal)
        self.seconds = time.time() - started
        # xboard may end before its engines do: one still in a long think when
        # told to quit (an opponent that has just lost on time) can take seconds.
        # Their guards write the records as they end.
        self._wait_for_guards(GUARD_GRACE_SECONDS)
        for slot, code in self.crashes():
            self.faults.append("%s engine (%s) ended with status %d" % (
                slot, (self.first if slot == "first" else self.second).name, code))
        return self


    def _status_files(self):
        # The slots' records, and those of the guards that polyglot starts
        # inside an engine's directory (see trevask_uci_engine).
        paths = set(self.status.values())
        for engine in (self.first, self.second):
            paths.add(os.path.join(os.path.abspath(engine.directory), "trevask.status"))
        return paths

    def _wait_for_guards(self, seconds):
        """Waits, at most `seconds`, until no guard of this run's engines is still running."""
        deadline = time.time() + seconds
        while time.time() < deadline and _guards_running(self._status_files()):
            time.sleep(0.1)


STALL_SECONDS = 90
GUARD_GRACE_SECONDS = 10


def _guards_running(status_files):
    """Whether a guard (engine-guard.sh STATUS_FILE ...) of one of these files still runs."""
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % entry, "rb") as f:
                words = f.read().split(b"\0")
        except OSError:
            continue
        for index, word in enumerate(words[:-1]):
            if word.endswith(b"engine-guard.sh") and words[index + 1].decode(errors="replace") in status_files:
                return True
    return False


def _fatal_message(path):
    with open(path, errors="replace") as f:
        for line in f:
            if re.search(r"Failed to start|Can't have a match|Error writing|Unrecognized|^unshare: |^mount: ", line):
                return line.strip()
    return None


def _stop_group(process):
    try:
        os.killpg(process.pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    try:
        process.wait(10)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()


# --- reading what xboard left ---------------------------------------------
DEBUG_LINE = re.compile(r"^(\d+) ([<>])(first|second)\s*: ?(.*)$")
# The score may carry its sign (polyglot passes a UCI engine's thinking on as +12).
THINKING = re.compile(r"^\s*(-?\d+)\s+([+-]?\d+)\s+(\d+)\s+(\d+)\b\s*(.*)$")
CLAIM = re.compile(r"^(1-0|0-1|1/2-1/2)\s*\{([^}]*)\}")


def read_dialogue(path):
    """The engines' dialogue from xboard's debug file, split into games: for each game a dict
    with 'moves' [(slot, text)], 'claims' [(slot, line, moves_before)], 'resigns' [(slot, moves_before)],
    'thinking' {slot: count}, 'other' [(slot, line)] (anything an engine said that is none of those),
    'clock' {slot: the smallest clock xboard gave it before a move, in centiseconds}."""
    games = []
    current = None
    finished = None     # the game xboard has just ended: a claim may still arrive for it
    # The engines xboard has sent the result of their game and not yet "new": a move one of
    # them sends then (an engine interrupted in its search still answers) is one xboard
    # ignores ("Ignoring extra move"), no move of the next game.
    between_games = set()
    with open(path, errors="replace") as f:
        for raw in f:
            m = DEBUG_LINE.match(raw.rstrip("\n"))
            if not m:
                continue
            _, direction, slot, text = m.groups()
            text = text.rstrip("\r")
            if direction == ">":
                if text.startswith("result"):
                    between_games.add(slot)
                elif text == "new":
                    between_games.discard(slot)
                if text == "new":
                    if current is None:
                        current = {"moves": [], "claims": [], "resigns": [], "thinking": {}, "other": [],
                                   "clock": {}}
                        games.append(current)
                elif text.startswith("result") and current is not None:
                    finished, current = current, None
                elif text.startswith("time ") and current is not None:
                    # The engine's own clock before each of its moves, in centiseconds.
                    centiseconds = int(text.split()[1])
                    current["clock"][slot] = min(centiseconds, current["clock"].get(slot, centiseconds))
                continue
            # xboard's debug file shows some lines it acted on (a resignation, the
            # banner) lower-cased behind "# ".
            if text.startswith("# ") and re.fullmatch(r"resign|(1-0|0-1|1/2-1/2) \{.*", text[2:], re.I):
                text = text[2:]
            # A claim that follows xboard's own verdict (xboard ends a mate
            # itself when the move arrives) must be true all the same. A slow
            # engine's claim may even come after xboard has begun the next game
            # (it waits for nobody): until that game's first move it is the last
            # game's claim.
            late = finished is not None and (current is None or not current["moves"]) and CLAIM.match(text)
            if late:
                finished["claims"].append((slot, text, len(finished["moves"])))
                continue
            if current is None:
                continue
            if text.startswith("move ") and slot in between_games:
                continue
            if text.startswith("move "):
                current["moves"].append((slot, text[5:].strip()))
            elif CLAIM.match(text):
                current["claims"].append((slot, text, len(current["moves"])))
            elif text.strip() == "resign":
                current["resigns"].append((slot, len(current["moves"])))
            elif THINKING.match(text):
                current["thinking"][slot] = current["thinking"].get(slot, 0) + 1
            else:
                current["other"].append((slot, text))
    return games


SCORE_COMMENT = re.compile(r"^[+-]?\d+\.\d+/\d+")
FORBIDDEN_ENDS = re.compile(r"on time|illegal|false|forfeit|invalid|crash|died|disconnect|xboard exit|abort", re.I)
WIN_ON_TIME = re.compile(r"^(White|Black) wins on time$")
OUR_NAME = "Trevask"


def opponent_lost_on_time(game):
    """True when the game ended because the other program's flag fell: that is the
    opponent's failing, not ours (a starved fairymax on a loaded machine), and the
    game is still checked for everything else. A flag of ours that falls, a dead
    engine of ours among them, stays a fault."""
    m = WIN_ON_TIME.match(game.result_comment or "")
    if not m:
        return False
    winner = m.group(1)
    loser = "Black" if winner == "White" else "White"
    result = "1-0" if winner == "White" else "0-1"
    return (game.result == result and game.tags.get(winner, "").startswith(OUR_NAME)
            and not game.tags.get(loser, "").startswith(OUR_NAME))


def check_game(game, dialogue, engine_slots, opening_plies):
    """Checks one saved game against the rules and the dialogue that produced it.
    engine_slots: the slots ('first'/'second') whose claims are checked. Returns (summary, faults);
    summary["opponent_lost_on_time"] tells a win on the other program's time."""
    faults = []
    board, played, error = chess_rules.replay(game)
    summary = {"white": game.tags.get("White"), "black": game.tags.get("Black"), "result": game.result,
               "reason": game.result_comment, "plies": len(game.moves), "final": board.fen(),
               "status": board.status(), "opponent_lost_on_time": opponent_lost_on_time(game)}
    if error:
        faults.append("the saved game has an illegal move: " + error)
        return summary, faults
    status = summary["status"]
    reason = game.result_comment
    result = game.result
    # How the game ended, as the final position shows it.
    if result not in ("1-0", "0-1", "1/2-1/2"):
        faults.append("no result (%s {%s})" % (result, reason))
    elif summary["opponent_lost_on_time"]:
        pass
    elif FORBIDDEN_ENDS.search(reason):
        faults.append("the game ended by '%s'" % reason)
    elif status["end"] == "checkmate":
        winner = "0-1" if status["turn"] == chess_rules.WHITE else "1-0"
        if result != winner:
            faults.append("checkmate on the board but the result is %s {%s}" % (result, reason))
    elif status["end"] == "stalemate":
        if result != "1/2-1/2":
            faults.append("stalemate on the board but the result is %s {%s}" % (result, reason))
    elif result == "1/2-1/2":
        if not (status["repetitions"] >= 3 or status["halfmoves"] >= 100 or status["insufficient"]
                or "adjudication" in reason.lower() or "agree" in reason.lower()):
            faults.append("a draw {%s} that the final position does not show (%s)" % (reason, status))
    elif not re.search(r"resign|adjudication", reason, re.I):
        faults.append("a decisive result {%s} without mate, resignation or adjudication" % reason)

    # The moves the engines sent, in order, must be the moves of the game after the opening:
    # then nothing else an engine printed was taken for a move.
    if dialogue is not None:
        board = chess_rules.starting_board(game)
        for move in played[:opening_plies]:
            board.push(move)
        sent = dialogue["moves"]
        for index, move in enumerate(played[opening_plies:]):
            if index >= len(sent):
                faults.append("ply %d (%s) was never sent as a move by an engine" % (
                    opening_plies + index + 1, move.uci()))
                break
            slot, text = sent[index]
            said = board.parse_coordinate(text)
            if said is None or said != move:
                faults.append("ply %d: the game has %s but the engine sent 'move %s'" % (
                    opening_plies + index + 1, move.uci(), text))
                break
            board.push(move)
        # Claims: each one the watched engines made must be true of the position it was made in.
        for slot, line, moves_before in dialogue["claims"]:
            if slot not in engine_slots:
                continue
            position = chess_rules.starting_board(game)
            for move in played[:opening_plies + moves_before]:
                position.push(move)
            # A claim may follow the claimer's own move or the opponent's: it holds for the
            # position after every move xboard had passed on by then.
            fault = _false_claim(line, position, played[opening_plies + moves_before:])
            if fault:
                faults.append("%s engine claimed '%s' %s" % (slot, line, fault))
    return summary, faults


def _false_claim(line, position, later_moves):
    """None when the claim holds in the position or after one of the moves xboard played
    before acting on it; otherwise a text saying why it is false."""
    m = CLAIM.match(line)
    result, reason = m.group(1), m.group(2)
    candidates = [position]
    board = position
    for move in later_moves[:1]:
        board = board.copy()
        board.push(move)
        candidates.append(board)
    # The engine's words ("1/2-1/2 {50 moves rule}") and polyglot's, which claims for the UCI
    # engines it speaks for ("1/2-1/2 {Draw by fifty-move rule}", "{Draw by insufficient material}").
    words = reason.lower()
    for board in candidates:
        s = board.status()
        if "mates" in words:
            if s["end"] == "checkmate" and result == ("0-1" if s["turn"] == chess_rules.WHITE else "1-0"):
                return None
        elif "stalemate" in words:
            if s["end"] == "stalemate" and result == "1/2-1/2":
                return None
        elif "repetition" in words:
            if s["repetitions"] >= 3 and result == "1/2-1/2":
                return None
        elif "50 moves" in words or "fifty-move" in words:
            if s["halfmoves"] >= 100 and result == "1/2-1/2":
                return None
        elif "insufficient" in words:
            if s["insufficient"] and result == "1/2-1/2":
                return None
        else:
            return "(a claim of an unknown kind)"
    return "but it is not true (%s)" % position.fen()


def write_opening(path, game):
    """Writes one opening line as a one-game PGN for xboard's -loadGameFile."""
    movetext = " ".join(("%d. " % (i // 2 + 1) if i % 2 == 0 else "") + m for i, m in enumerate(game.moves))
    with open(path, "w") as f:
        f.write('[Event "%s"]\n[White "?"]\n[Black "?"]\n[Result "*"]\n\n%s *\n' % (
            game.tags.get("Event", "opening"), movetext))

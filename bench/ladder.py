#!/usr/bin/env python3
"""Calibrates the computer's levels: matches between neighbouring levels and Stockfish at fixed
strengths, from balanced openings with both colours, then one Bradley-Terry (Elo) fit over all
results with error bars. Stockfish's levels are the anchors: their ratings are taken as Stockfish
states them (UCI_Elo), which at short time controls is rough, so the whole scale is too. Each
level's step above the one below has a bar of its own, narrower than either level's: the two share
the error of the games that tie them to the anchors.

  bench/ladder.py --cli build-release/tavelon-cli --games 400 --jobs 5 --out ladder.jsonl
  bench/ladder.py --fit ladder.jsonl            # the table again from stored results

A game is judged by the standard rules with Stockfish as referee (its own FEN and legal moves):
mate, stalemate, threefold repetition, the fifty-move rule, insufficient material; a game longer
than 300 half-moves is a draw.
"""
import argparse
import json
import math
import multiprocessing
import os
import random
import subprocess
import sys

STOCKFISH = os.environ.get("TAVELON_STOCKFISH", "/usr/games/stockfish")

# Balanced openings, each played once with either colour for the first player.
OPENINGS = [
    "e2e4 e7e5 g1f3 b8c6",
    "d2d4 d7d5 c2c4 e7e6",
    "e2e4 c7c5 g1f3 d7d6",
    "d2d4 g8f6 c2c4 g7g6",
    "e2e4 e7e6 d2d4 d7d5",
    "c2c4 e7e5 b1c3 g8f6",
    "g1f3 d7d5 g2g3 g8f6",
    "e2e4 c7c6 d2d4 d7d5",
    "d2d4 g8f6 c2c4 e7e6 b1c3 f8b4",
    "e2e4 e7e5 g1f3 g8f6",
]

# The ladder as the game offers it: a name, how tavelon-cli or Stockfish plays it, and for
# Stockfish the rating that anchors the scale.
LEVELS = {
    "Level 1": {"cli": {"Level": 1}},
    # Between the two: the plain engine of level 2 that plays another root move than its best with
    # the chance given (Slip, in percent).
    "Level 1a": {"cli": {"Level": 2, "Slip": 60}},
    "Level 1b": {"cli": {"Level": 2, "Slip": 43}},
    "Level 1c": {"cli": {"Level": 2, "Slip": 22}},
    "Level 2": {"cli": {"Level": 2}},
    "Level 3": {"cli": {"Level": 3}},
    "Level 4": {"cli": {"Level": 4}},
    "Level 5": {"sf": 1450},
    "Level 6": {"sf": 1600},
    "Level 7": {"sf": 1750},
    "Level 8": {"sf": 1900},
    "Level 9": {"sf": 2050},
    "Level 10": {"sf": 2200},
    "Level 11": {"sf": 2350},
}
# Players of earlier calibrations that the game no longer offers: their games still tie the
# levels together in the fit, under a name that says how they played.
RETIRED = {
    "Slip 90": {"cli": {"Level": 2, "Slip": 90}},
    "Slip 75": {"cli": {"Level": 2, "Slip": 75}},
    "Slip 45": {"cli": {"Level": 2, "Slip": 45}},
    "Slip 40": {"cli": {"Level": 2, "Slip": 40}},
    "Slip 25": {"cli": {"Level": 2, "Slip": 25}},
    "Slip 20": {"cli": {"Level": 2, "Slip": 20}},
    "Stockfish 1350": {"sf": 1350},
    "Stockfish 1500": {"sf": 1500},
    "Stockfish 1700": {"sf": 1700},
    "Stockfish 2100": {"sf": 2100},
    "Stockfish 2300": {"sf": 2300},
    "Stockfish 2500": {"sf": 2500},
}
LADDER = list(LEVELS)
LEVELS.update(RETIRED)


def _rating(name):
    """Where a player sorts: a Stockfish one at its rating, ours by its chance of another move."""
    plays = LEVELS[name]
    if "sf" in plays:
        return plays["sf"]
    cli = plays["cli"]
    return {1: -1000, 2: 1000 - 10 * cli.get("Slip", 0), 3: 1001, 4: 1300}[cli["Level"]]


# The retired ones sort beside the levels nearest them.
ORDER = sorted(LEVELS, key=_rating)


class Engine:
    def __init__(self, argv, options, movetime):
        self.p = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
        self.movetime = movetime
        self.send("uci")
        self.wait("uciok")
        for k, v in options.items():
            self.send(f"setoption name {k} value {v}")
        self.send("isready")
        self.wait("readyok")

    def send(self, line):
        self.p.stdin.write(line + "\n")
        self.p.stdin.flush()

    def wait(self, prefix):
        lines = []
        while True:
            line = self.p.stdout.readline()
            if not line:
                raise RuntimeError("engine ended: " + " ".join(lines[-3:]))
            line = line.strip()
            lines.append(line)
            if line.startswith(prefix):
                return line, lines

    def best(self, moves):
        self.send("position startpos moves " + " ".join(moves) if moves else "position startpos")
        self.send(f"go movetime {self.movetime}")
        line, _ = self.wait("bestmove")
        parts = line.split()
        return parts[1] if len(parts) > 1 else "(none)"

    def close(self):
        try:
            self.send("quit")
            self.p.wait(timeout=5)
        except Exception:
            self.p.kill()


class Referee(Engine):
    def __init__(self):
        super().__init__([STOCKFISH], {}, 0)

    def state(self, moves):
        """(fen, number of legal moves, in check)"""
        self.send("position startpos moves " + " ".join(moves) if moves else "position startpos")
        self.send("d")
        _, lines = self.wait("Checkers:")
        fen = next(l[5:] for l in lines if l.startswith("Fen: "))
        checkers = lines[-1][len("Checkers:"):].strip()
        self.send("go perft 1")
        line, _ = self.wait("Nodes searched")
        return fen, int(line.split(":")[1]), bool(checkers)


def insufficient(fen):
    board = fen.split()[0]
    pieces = [c for c in board if c.isalpha() and c not in "kK"]
    if not pieces:
        return True
    if len(pieces) == 1 and pieces[0] in "nNbB":
        return True
    # Bishops only, all on one colour of square.
    if all(c in "bB" for c in pieces):
        colours = set()
        rank = 8
        for row in board.split("/"):
            file = 0
            for c in row:
                if c.isdigit():
                    file += int(c)
                    continue
                if c in "bB":
                    colours.add((file + rank) % 2)
                file += 1
            rank -= 1
        return len(colours) == 1
    return False


def make(name, cli, movetime):
    plays = LEVELS[name]
    if "sf" in plays:
        return Engine([STOCKFISH], {"UCI_LimitStrength": "true", "UCI_Elo": plays["sf"]}, movetime)
    return Engine([cli], plays["cli"], movetime)


def play(task):
    white, black, opening, cli, movetime = task
    engines = {}
    referee = Referee()
    try:
        engines = {"w": make(white, cli, movetime), "b": make(black, cli, movetime)}
        moves = opening.split()
        seen = {}
        while True:
            fen, legal, check = referee.state(moves)
            key = " ".join(fen.split()[:4])
            seen[key] = seen.get(key, 0) + 1
            side = fen.split()[1]
            if legal == 0:
                result = (0.0 if side == "w" else 1.0) if check else 0.5
                reason = "mate" if check else "stalemate"
                break
            if seen[key] >= 3:
                result, reason = 0.5, "repetition"
                break
            if int(fen.split()[4]) >= 100:
                result, reason = 0.5, "fifty"
                break
            if insufficient(fen):
                result, reason = 0.5, "material"
                break
            if len(moves) >= 300:
                result, reason = 0.5, "length"
                break
            move = engines[side].best(moves)
            if move == "(none)":
                # The game's own rules ended it (its wider draw rules); a draw.
                result, reason = 0.5, "game-rule"
                break
            moves.append(move)
        return {"white": white, "black": black, "opening": opening, "score": result, "reason": reason,
                "plies": len(moves)}
    finally:
        for e in engines.values():
            e.close()
        referee.close()


def fit(games):
    """Bradley-Terry over all games by Newton's method, the Stockfish levels fixed."""
    names = sorted({g["white"] for g in games} | {g["black"] for g in games}, key=ORDER.index)
    anchors = {n: LEVELS[n]["sf"] for n in names if "sf" in LEVELS[n]}
    free = [n for n in names if n not in anchors]
    r = {n: anchors.get(n, 1000.0) for n in names}
    k = math.log(10) / 400
    if not anchors:
        anchors = {free[0]: 0.0}
        free = free[1:]
    idx = {n: i for i, n in enumerate(free)}
    # A weak prior keeps a level that always loses or always wins finite: two draws against a
    # virtual opponent of its own current rating.
    for _ in range(100):
        grad = [0.0] * len(free)
        hess = [[0.0] * len(free) for _ in free]
        for g in games:
            a, b, s = g["white"], g["black"], g["score"]
            p = 1 / (1 + math.exp(-k * (r[a] - r[b])))
            w = k * k * p * (1 - p)
            for n, sign, sn in ((a, 1, s), (b, -1, 1 - s)):
                if n in idx:
                    grad[idx[n]] += k * (sn - (p if sign == 1 else 1 - p))
                    hess[idx[n]][idx[n]] -= w
            if a in idx and b in idx:
                hess[idx[a]][idx[b]] += w
                hess[idx[b]][idx[a]] += w
        for n, i in idx.items():
            hess[i][i] -= 2 * k * k * 0.25
        step = solve([[-h for h in row] for row in hess], grad)
        for n, i in idx.items():
            r[n] += max(-200, min(200, step[i]))
        if max((abs(x) for x in step), default=0) < 0.01:
            break
    cov = invert([[-h for h in row] for row in hess]) if free else []
    err = {n: 1.96 * math.sqrt(max(cov[i][i], 0)) for n, i in idx.items()}

    def step(a, b):
        """The 95 % bar of a - b: the two share the error of the games that tie them to the
        anchors, so their difference is known better than either."""
        var = 0.0
        if a in idx:
            var += cov[idx[a]][idx[a]]
        if b in idx:
            var += cov[idx[b]][idx[b]]
        if a in idx and b in idx:
            var -= 2 * cov[idx[a]][idx[b]]
        return 1.96 * math.sqrt(max(var, 0))

    return names, r, err, anchors, step


def solve(a, b):
    n = len(b)
    m = [row[:] + [b[i]] for i, row in enumerate(a)]
    for c in range(n):
        p = max(range(c, n), key=lambda i: abs(m[i][c]))
        m[c], m[p] = m[p], m[c]
        for i in range(n):
            if i != c and m[c][c]:
                f = m[i][c] / m[c][c]
                for j in range(c, n + 1):
                    m[i][j] -= f * m[c][j]
    return [m[i][n] / m[i][i] if m[i][i] else 0.0 for i in range(n)]


def invert(a):
    n = len(a)
    cols = [solve(a, [1.0 if i == j else 0.0 for i in range(n)]) for j in range(n)]
    return [[cols[j][i] for j in range(n)] for i in range(n)]


def table(games):
    names, r, err, anchors, step = fit(games)
    count = {n: 0 for n in names}
    for g in games:
        count[g["white"]] += 1
        count[g["black"]] += 1

    def scored(a, b):
        """What a scored of its games against b."""
        pairs = [g for g in games if {g["white"], g["black"]} == {a, b}]
        return sum(g["score"] if g["white"] == a else 1 - g["score"] for g in pairs), len(pairs)

    def rows(group):
        out, below = [], None
        for n in group:
            band = "anchor" if n in anchors else f"± {err[n]:.0f}"
            if not below:
                up = ""
            elif n in anchors and below in anchors:
                # Both fixed: the games between them only check their order.
                s, k = scored(n, below)
                up = f"anchors, {s:g} of {k}" if k else "anchors"
            else:
                up = f"{r[n] - r[below]:+.0f} ± {step(n, below):.0f}"
            out.append(f"| {n} | {r[n]:.0f} | {band} | {up} | {count[n]} |")
            below = n
        return out

    head = ["| level | rating | 95 % | above the one below, 95 % | games |", "|---|---|---|---|---|"]
    out = head + rows([n for n in names if n in LADDER])
    retired = [n for n in names if n not in LADDER]
    if retired:
        out += ["", "Players of earlier calibrations, fitted with them:", ""] + head + rows(retired)
    return "\n".join(out)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--cli", default="build-release/tavelon-cli")
    ap.add_argument("--games", type=int, default=200, help="games per neighbouring pair (a multiple of 20)")
    ap.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) - 1))
    ap.add_argument("--movetime", type=int, default=100, help="ms a move for Stockfish and the UCI go")
    ap.add_argument("--levels", default=",".join(LADDER), help="comma-separated names, weakest first")
    ap.add_argument("--out", default="ladder.jsonl", help="results, one game a line (appended)")
    ap.add_argument("--fit", metavar="FILE", help="only fit the results of FILE")
    ap.add_argument("--seed", type=int, default=1)
    a = ap.parse_args()
    if a.fit:
        with open(a.fit) as f:
            print(table([json.loads(l) for l in f if l.strip()]))
        return
    levels = a.levels.split(",")
    for n in levels:
        if n not in LEVELS:
            sys.exit(f"ladder.py: unknown level {n!r}")
    tasks = []
    for lo, hi in zip(levels, levels[1:]):
        rounds = max(1, a.games // (2 * len(OPENINGS)))
        for _ in range(rounds):
            for o in OPENINGS:
                tasks.append((lo, hi, o, a.cli, a.movetime))
                tasks.append((hi, lo, o, a.cli, a.movetime))
    random.Random(a.seed).shuffle(tasks)
    games = []
    with multiprocessing.Pool(a.jobs) as pool, open(a.out, "a") as out:
        for i, g in enumerate(pool.imap_unordered(play, tasks), 1):
            out.write(json.dumps(g) + "\n")
            out.flush()
            games.append(g)
            if i % 20 == 0 or i == len(tasks):
                print(f"{i}/{len(tasks)} games", file=sys.stderr)
    print(table(games))


if __name__ == "__main__":
    main()

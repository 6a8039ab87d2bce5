#!/usr/bin/env python3
"""Fits the engine's win/draw/loss model to its own games.

Reads PGN files whose moves are in coordinate notation (e2e4, e7e8q) with the
mover's score in each comment ({+0.25/14 0.412s}), replays every game from its
FEN to know the material on the board, and fits, by maximum likelihood,

    win  = 1 / (1 + exp((a(x) - s) / b(x)))
    loss = 1 / (1 + exp((a(x) + s) / b(x)))
    draw = 1 - win - loss

where s is the mover's score in pawns and x = (material - 48) / 30, material
being P + 3N + 3B + 5R + 9Q of both sides clamped to 17..78, and a, b are
cubic polynomials. A score-only model (a, b constants) is fitted beside it.
The games of one opening in five are held out, both colours of an opening
together, and both models' log-loss is reported on them.

Usage: wdl_fit.py GAMES.pgn [MORE.pgn ...]
Only the Python standard library is needed.
"""
import collections
import hashlib
import math
import re
import sys

PIECE_UNITS = {"p": 1, "n": 3, "b": 3, "r": 5, "q": 9, "k": 0}
MATERIAL_LOW, MATERIAL_HIGH, MATERIAL_MID, MATERIAL_SPAN = 17, 78, 48, 30
START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"


def square(name):
    return (ord(name[0]) - ord("a")) + 8 * (int(name[1]) - 1)


def read_fen(fen):
    board = {}
    placement, side = fen.split()[:2]
    for r, row in enumerate(placement.split("/")):
        f = 0
        for c in row:
            if c.isdigit():
                f += int(c)
            else:
                board[8 * (7 - r) + f] = c
                f += 1
    return board, side == "w"


def play(board, move):
    """Plays a coordinate move: castling (the king's two-file step), en
    passant (a pawn's diagonal step onto an empty square) and promotion."""
    frm, to = square(move[0:2]), square(move[2:4])
    piece = board.pop(frm)
    if piece in "Kk" and abs(to - frm) == 2:
        rook_from, rook_to = (frm + 3, frm + 1) if to > frm else (frm - 4, frm - 1)
        board[rook_to] = board.pop(rook_from)
    if piece in "Pp" and (to - frm) % 8 != 0 and to not in board:
        board.pop(to - 8 if piece == "P" else to + 8, None)
    if len(move) == 5:
        promoted = move[4]
        piece = promoted.upper() if piece == "P" else promoted.lower()
    board[to] = piece


def material(board):
    return sum(PIECE_UNITS[p.lower()] for p in board.values())


TOKEN = re.compile(r"\{[^}]*\}|\S+")
SCORE = re.compile(r"^\{\s*([+-]?)(M?)(\d+(?:\.\d+)?)/")
RESULT = {"1-0": 1, "0-1": -1, "1/2-1/2": 0}


def games(paths):
    """Yields (opening FEN, [(mover's score in pawns, material, outcome for
    the mover: 1, 0 or -1)]) for every finished game."""
    for path in paths:
        text = open(path, encoding="utf-8", errors="replace").read()
        for chunk in re.split(r"\n(?=\[Event )", text):
            headers = dict(re.findall(r'^\[(\w+) "([^"]*)"\]', chunk, re.M))
            result = RESULT.get(headers.get("Result", "*"))
            if result is None:
                continue
            fen = headers.get("FEN", START_FEN)
            board, white = read_fen(fen)
            body = "\n".join(l for l in chunk.splitlines() if not l.startswith("["))
            samples, pending = [], None
            for tok in TOKEN.findall(body):
                if tok.startswith("{"):
                    m = SCORE.match(tok)
                    if m and pending is not None and not m.group(2):
                        value = float(m.group(3)) * (-1 if m.group(1) == "-" else 1)
                        samples.append((value, pending[0], result if pending[1] else -result))
                    pending = None
                    continue
                if re.match(r"^\d+\.+$", tok) or tok in RESULT or tok == "*":
                    continue
                if not re.match(r"^[a-h][1-8][a-h][1-8][nbrq]?$", tok):
                    break  # not coordinate notation: the game cannot be replayed
                pending = (material(board), white)
                play(board, tok)
                white = not white
            yield fen, samples


def probabilities(params, degree, s, x):
    a = sum(params[k] * x ** k for k in range(degree + 1))
    b = max(0.05, sum(params[degree + 1 + k] * x ** k for k in range(degree + 1)))
    win = 1 / (1 + math.exp(min(50.0, (a - s) / b)))
    loss = 1 / (1 + math.exp(min(50.0, (a + s) / b)))
    return a, b, win, loss


def loss_and_gradient(params, degree, data):
    n = degree + 1
    grad = [0.0] * (2 * n)
    total = 0.0
    for (s, x, outcome), weight in data:
        a, b, pw, pl = probabilities(params, degree, s, x)
        u, v = (s - a) / b, (-s - a) / b
        dw_da, dw_db = -pw * (1 - pw) / b, -pw * (1 - pw) * u / b
        dl_da, dl_db = -pl * (1 - pl) / b, -pl * (1 - pl) * v / b
        if outcome == 1:
            p, dp_da, dp_db = pw, dw_da, dw_db
        elif outcome == -1:
            p, dp_da, dp_db = pl, dl_da, dl_db
        else:
            p, dp_da, dp_db = 1 - pw - pl, -(dw_da + dl_da), -(dw_db + dl_db)
        p = max(p, 1e-9)
        total -= weight * math.log(p)
        for k in range(n):
            xk = weight * x ** k
            grad[k] -= dp_da * xk / p
            grad[n + k] -= dp_db * xk / p
    m = sum(weight for _, weight in data)
    return total / m, [g / m for g in grad]


def fit(data, degree, start, steps=1500, rate=0.02):
    """Adam on the mean log-loss."""
    params = list(start)
    m1 = [0.0] * len(params)
    m2 = [0.0] * len(params)
    for t in range(1, steps + 1):
        _, g = loss_and_gradient(params, degree, data)
        for i in range(len(params)):
            m1[i] = 0.9 * m1[i] + 0.1 * g[i]
            m2[i] = 0.999 * m2[i] + 0.001 * g[i] * g[i]
            step = rate * (m1[i] / (1 - 0.9 ** t)) / (math.sqrt(m2[i] / (1 - 0.999 ** t)) + 1e-8)
            params[i] -= step
    return params


def held_out(fen):
    return int(hashlib.sha1(fen.encode()).hexdigest(), 16) % 5 == 0


def main(paths):
    train, test = [], []
    ngames = [0, 0]
    for fen, samples in games(paths):
        out = held_out(fen)
        ngames[out] += 1
        for s, mat, outcome in samples:
            x = (min(max(mat, MATERIAL_LOW), MATERIAL_HIGH) - MATERIAL_MID) / MATERIAL_SPAN
            (test if out else train).append((s, x, outcome))
    print(f"games: {ngames[0]} fitted, {ngames[1]} held out; positions: {len(train)} fitted, {len(test)} held out")
    if not train or not test:
        sys.exit("not enough games for a fit")
    # Equal samples are counted once with their number: the loss is the same
    # and a step is many times quicker.
    train, test = (list(collections.Counter(part).items()) for part in (train, test))
    score_only = fit(train, 0, [1.5, 0.8])
    model = fit(train, 3, [score_only[0], 0, 0, 0, score_only[1], 0, 0, 0])
    for name, params, degree in (("score only", score_only, 0), ("score and material", model, 3)):
        fitted, _ = loss_and_gradient(params, degree, train)
        tested, _ = loss_and_gradient(params, degree, test)
        print(f"{name:>20}: log-loss {fitted:.4f} fitted, {tested:.4f} held out; parameters "
              + " ".join(f"{p:.6f}" for p in params))
    n = 4
    print("C++ constants (pawns; x = (material - 48) / 30):")
    print("  A = {" + ", ".join(f"{p:.6f}" for p in model[:n]) + "}")
    print("  B = {" + ", ".join(f"{p:.6f}" for p in model[n:]) + "}")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    main(sys.argv[1:])

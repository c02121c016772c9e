#!/usr/bin/env python3
"""Fits the confidence scale (PhraseDecoder.cpp: kScoreTerms, kKnots) on
recorded learners' readings: a `bench_recognition --learners DIR
--learner-folds training --learner-dump TRAIN` dump of the training folds
(speakers of folds 1-4; fold 0 is never fitted on).

The weights of the score's terms come from a logistic regression telling right
readings from near misses (the lesson's copy of the sentence with a word
dropped, added or changed), among readings the decoder heard as the sentence
in question without needing its garbage loop. The knots: confidence 10 at the
lowest score where at most 10% of the training near misses pass, 50 where at
most 3% do, 100 where 30% of all training right readings still pass.

Prints the cross-validated table (each training fold scored by a scale fitted
on the other three), the constants to paste, and, given --held-out DUMP (a
dump of fold 0 made with the same decoder), the table the fitted scale gives
there: the honest figure.

    fit_learners.py TRAIN [--held-out HELD] [--terms margin,worst,...]
"""
import argparse
import csv
import math

from fit_confidence import confidence  # the scale the decoder applies, knot to knot

# Dump column, cap, name in PhraseDecoder.cpp (as kScoreTerms).
TERMS = {
    "margin": (1e9, "margin"),
    "worst": (1e9, "worstWordMargin"),
    "edits": (3, "checkEdits"),
    "shortest": (1, "shortestWord"),
    "tightest": (6, "tightestWord"),
    "check": (1e9, "checkMargin"),
}
NEAR_AT_1 = 0.10
NEAR_AT_5 = 0.03
RIGHT_AT_10 = 0.30


def load(path):
    rows = []
    with open(path) as f:
        for r in csv.DictReader(f, delimiter="\t"):
            for k in ("age", "fold", "target", "judgements", "phrase", "confidence", "garbage"):
                r[k] = int(r[k])
            for k, (cap, _) in TERMS.items():
                r[k] = min(float(r[k]), cap)
            rows.append(r)
    return rows


def candidate(r):
    """Heard as the sentence in question, no garbage: only the scale decides."""
    return r["judgements"] > 0 and r["phrase"] == r["target"] and not r["garbage"]


def fit_weights(rows, terms, l2=0.01, steps=3000, rate=0.1):
    data = [([r[t] for t in terms], 1.0 if r["kind"] == "right" else 0.0)
            for r in rows if candidate(r)]
    n = len(terms)
    mean = [sum(x[i] for x, _ in data) / len(data) for i in range(n)]
    std = [math.sqrt(sum((x[i] - mean[i]) ** 2 for x, _ in data) / len(data)) or 1.0
           for i in range(n)]
    xs = [[(x[i] - mean[i]) / std[i] for i in range(n)] for x, _ in data]
    ys = [y for _, y in data]
    # Right readings outnumber near misses among candidates: weigh both alike.
    pos = sum(ys)
    neg = len(ys) - pos
    wy = [0.5 / pos if y else 0.5 / neg for y in ys]
    w = [0.0] * n
    b = 0.0
    for _ in range(steps):
        gw = [l2 * wi for wi in w]
        gb = 0.0
        for x, y, c in zip(xs, ys, wy):
            z = b + sum(wi * xi for wi, xi in zip(w, x))
            p = 1 / (1 + math.exp(-max(-30, min(30, z))))
            for i in range(n):
                gw[i] += c * (p - y) * x[i]
            gb += c * (p - y)
        w = [wi - rate * g for wi, g in zip(w, gw)]
        b -= rate * gb
    # Back to raw features, scaled so the margin (or the first term) weighs 1.
    raw = [w[i] / std[i] for i in range(n)]
    unit = abs(raw[0]) or 1.0
    return [x / unit for x in raw]


def score(r, terms, weights):
    return sum(w * r[t] for w, t in zip(weights, terms))


def knots(rows, terms, weights):
    right = sorted(score(r, terms, weights) for r in rows if r["kind"] == "right" and candidate(r))
    near = sorted(score(r, terms, weights) for r in rows if r["kind"] == "near" and candidate(r))
    all_right = sum(1 for r in rows if r["kind"] == "right")
    all_near = sum(1 for r in rows if r["kind"] == "near")

    def near_limit(share):
        # The lowest score where at most `share` of all near misses score at or above.
        allowed = int(share * all_near)
        return near[len(near) - allowed] if allowed < len(near) else near[0] - 1e-6 \
            if near else right[0]

    low = max(near_limit(NEAR_AT_1), right[0])
    mid = max(near_limit(NEAR_AT_5), low + 1e-3)
    keep = int(RIGHT_AT_10 * all_right)
    high = right[len(right) - keep] if 0 < keep <= len(right) else right[-1]
    high = max(high, mid + 1e-3)
    return [(low, 10), (mid, 50), (high, 100)]


def rescore(rows, terms, weights, ks):
    out = []
    for r in rows:
        r = dict(r)
        if r["phrase"] >= 0:
            c = confidence(score(r, terms, weights), ks)
            r["confidence"] = min(c, 5) if r["garbage"] else c
        out.append(r)
    return out


def group(age):
    return 0 if age < 12 else 1 if age < 18 else 2


def pct(hits, count):
    return f"{100.0 * hits / count:.1f}%" if count else "-"


def table(rows, title):
    print(f"\n{title}\n")
    print("| difficulty | right accepted (all / under 12 / 12-17 / adults) | other sentence "
          "accepted | near miss accepted (all / under 12 / 12-17 / adults) |")
    print("|---|---|---|---|")
    for d in range(1, 11):
        t = 10 * d
        right = [[0, 0] for _ in range(4)]
        near = [[0, 0] for _ in range(4)]
        other = [0, 0]
        for r in rows:
            first = r["judgements"] > 0
            ok = first and r["phrase"] >= 0 and r["confidence"] >= t
            hit = ok and r["phrase"] == r["target"]
            tally = right if r["kind"] == "right" else near
            for g in (0, 1 + group(r["age"])):
                tally[g][0] += hit
                tally[g][1] += 1
            if r["kind"] == "right":
                other[0] += ok and r["phrase"] != r["target"]
                other[1] += 1
        cells = lambda t: " / ".join(pct(*t[g]) for g in (1, 2, 3))
        print(f"| {d} | {pct(*right[0])} ({cells(right)}) | {pct(*other)} ({other[0]}) | "
              f"{pct(*near[0])} ({cells(near)}) |")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("train")
    ap.add_argument("--held-out")
    ap.add_argument("--terms", default=",".join(TERMS))
    args = ap.parse_args()
    terms = args.terms.split(",")
    train = load(args.train)
    folds = sorted({r["fold"] for r in train})
    crossed = []
    for f in folds:
        fit_rows = [r for r in train if r["fold"] != f]
        w = fit_weights(fit_rows, terms)
        crossed += rescore([r for r in train if r["fold"] == f], terms, w, knots(fit_rows, terms, w))
    table(crossed, f"Cross-validated on the training folds {folds} (each scored by a scale fitted "
                   "on the others)")
    w = fit_weights(train, terms)
    ks = knots(train, terms, w)
    print("\nconstexpr ScoreTerm kScoreTerms[] = {")
    for t, wt in zip(terms, w):
        cap = TERMS[t][0]
        print(f"    {{&Utterance::{TERMS[t][1]}, {wt:.4g}, {cap if cap < 1e9 else '1e9'}}},")
    print("};")
    print("constexpr Knot kKnots[] = {" + ", ".join(f"{{{s:.4g}, {c}}}" for s, c in ks) + "};")
    table(rescore(train, terms, w, ks), "Training folds, fitted scale (not a fair figure)")
    if args.held_out:
        held = load(args.held_out)
        table(held, "Held-out fold, the scale the decoder had when dumped")
        table(rescore(held, terms, w, ks), "Held-out fold, the fitted scale")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the test archive's user agreements (files 381417-381420): made-up clauses from a
small word list, numbered, so that the text is long and breaks into many lines like a real
agreement without being one. The English one is about 40 KB once stored as UTF-16.
Run from this folder; the same bytes every time."""

WORDS = ("player account service client server content update world character item guild "
         "party message rule right notice term licence data archive session region language "
         "territory version agreement support conduct payment refund access record").split()


def clauses(count, seed):
    state = seed
    out = []
    for n in range(1, count + 1):
        words = []
        for _ in range(18 + n % 9):
            state = (state * 214013 + 2531011) & 0xFFFFFFFF
            words.append(WORDS[(state >> 16) % len(WORDS)])
        out.append("%d. %s." % (n, " ".join(words).capitalize()))
    return out


def write(name, title, count, seed):
    with open(name, "w", encoding="utf-8", newline="\n") as f:
        f.write(title + "\n\n" + "\n".join(clauses(count, seed)) + "\n")


write("agreement_en.txt", "TORVANE TEST AGREEMENT (generated text)", 125, 1)
write("agreement_fr.txt", "ACCORD D'ESSAI DE TORVANE (texte généré)", 12, 2)
write("agreement_de.txt", "TORVANE TESTVEREINBARUNG (erzeugter Text)", 12, 3)
write("agreement_es.txt", "ACUERDO DE PRUEBA DE TORVANE (texto generado)", 12, 4)

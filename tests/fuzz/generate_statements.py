#!/usr/bin/env python3
"""Writes generated statements in the host's dialect, one file each, for the
karve-db sql fuzz run: well-formed ones built from the module's constructs,
mutated ones, and pathological ones (deep nesting, huge widths, odd bytes)."""
import random
import sys

FUNCS = ["nvl({a}, {b})", "nvl2({a}, {b}, {c})", "decode({a}, {b}, {c}, {d})",
         "decode({a}, {b}, {c})", "trunc({a})", "trunc({a}, {n})", "round({a}, {n})",
         "to_number({s})", "to_char({a})", "to_char({a}, {m})", "to_date({s}, {m})",
         "substr({s}, {n}, {n})", "upper({s})", "lower({s})", "greatest({a}, {b}, {c})",
         "least({a}, {b})", "mod({a}, {b})", "lpad({s}, {n}, {s})", "rpad({s}, {n})",
         "trim({s})", "length({s})", "abs({a})", "{a} / {b}", "{a} * {b} / {c}",
         "- {a} / - {b}", "({a} || {s})", "case when {a} > {b} then {c} else {d} end",
         "sum({a}) over (partition by {b})"]
MODELS = ["'dd/mm/yyyy'", "'mm'", "'yyyy'", "'hh24:mi:ss'", "'999G999D99'", "'00'", "'FM9'",
          "'S9999'", "'dd/mm/yyyy hh24:mi'", "''", "'q'", "'xx'", "'9999999999999999999999'"]
STRINGS = ["'abc'", "''", "' '", "'12'", "'-1e5'", "'1,5'", "'Açúcar'", "'a''b'", "'18:00'",
           "':x'", "x''", "X'00ff'", "'--'", "'/*'", "null", "'\u00e9\u0301'", "'💶'"]
NUMBERS = ["0", "1", "-1", "2147483647", "-2147483648", "9223372036854775807", "1e308",
           "-1e308", "0.1", "1.5", "3.14159", "1e-320", "100000000", "4000", "4001", ":p",
           "sysdate", "user", "null", "rownum"]
TABLES = ["dual", "karve.dual", "karve_fis.empresa", "karve_mat.grupo", "karve.clausula_in",
          "karve_mat.material m", "karve_fin.titulo_receber t"]
COMMENTS = ["-- at 18:00 daily\n", "-- see cases:x\n", "/* :a, :b */", "/* Clausula WHERE */",
            "/**/", "-- :1\n", "/* unterminated"]


def atom(r):
    return r.choice(NUMBERS + STRINGS)


def expr(r, depth):
    if depth <= 0 or r.random() < 0.3:
        return atom(r)
    f = r.choice(FUNCS)
    return f.format(a=expr(r, depth - 1), b=expr(r, depth - 1), c=expr(r, depth - 1),
                    d=expr(r, depth - 1), s=r.choice(STRINGS + [expr(r, depth - 1)]),
                    n=r.choice(NUMBERS), m=r.choice(MODELS))


def select(r):
    cols = ", ".join(expr(r, r.randint(1, 4)) + (" c%d" % i) for i in range(r.randint(1, 3)))
    sql = "select %s from %s" % (cols, r.choice(TABLES))
    if r.random() < 0.5:
        sql += " where %s = %s" % (expr(r, 2), expr(r, 2))
    if r.random() < 0.3:
        sql += " minus select %s from dual" % ", ".join("1" for _ in range(r.randint(1, 3)))
    if r.random() < 0.3:
        sql = r.choice(COMMENTS) + sql + " " + r.choice(COMMENTS)
    return sql


def dml(r):
    return r.choice([
        "insert into karve.clausula_in (chave, numero, caracter) values (%s, %s, %s)"
        % (atom(r), atom(r), r.choice(STRINGS)),
        "delete karve.clausula_in where chave = %s" % expr(r, 2),
        "update karve.clausula_in set caracter = %s where numero = %s" % (expr(r, 2), atom(r)),
        "begin karve.pkg_karve.set_empresa(%s); end;" % atom(r),
        "begin karve.set_nls_parameters; delete karve.clausula_in where 1 = %s; end;"
        % expr(r, 2),
        "select * from table(karve_mat.pkg_saldo_estoque.ppl_saldo_estoque_atual(%s, %s, %s, %s))"
        % (atom(r), atom(r), atom(r), atom(r)),
        "set role karve_user identified by %s" % r.choice(["x", "\"a b\"", "''"]),
    ])


def pathological(r):
    n = r.choice([100, 128, 129, 500, 2000, 20000])
    kind = r.randint(0, 9)
    if kind == 0:
        return "select " + "(" * n + "1" + ")" * n + " from dual"
    if kind == 1:
        return "select " + "(" * n + "1 / 2"
    if kind == 2:
        return "select " + "decode(1, 1, " * n + "7" + ", 0)" * n + " from dual"
    if kind == 3:
        return "select " + "decode(" * min(n, 60) + "1" + ", 1, 2, 3, 4)" * min(n, 60) + " from dual"
    if kind == 4:
        return "select lpad('x', %s, %s) from dual" % (r.choice(NUMBERS), r.choice(STRINGS))
    if kind == 5:
        return "select " + "case when 1 = 1 then " * n + "1" + " end" * n + " from dual"
    if kind == 6:
        return "select " + " + ".join("%d / %d" % (i, i + 1) for i in range(n)) + " from dual"
    if kind == 7:
        return "select decode(trim(' '), trim(' '), 1, 0), decode(x'', x'', 1, 0) from dual"
    if kind == 8:
        return "".join(chr(r.randint(1, 0x2FF)) for _ in range(r.randint(1, 300)))
    return "select '" + "a" * n + " from dual"


def mutate(r, sql):
    chars = list(sql)
    for _ in range(r.randint(1, 4)):
        if not chars:
            break
        i = r.randrange(len(chars))
        op = r.randint(0, 2)
        if op == 0:
            del chars[i]
        elif op == 1:
            chars.insert(i, r.choice("()'\":;,/*-.x|@ \n"))
        else:
            chars[i] = r.choice("()'\":;,/*-.x|")
    return "".join(chars)


def main():
    out_dir, count, seed = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    r = random.Random(seed)
    for i in range(count):
        roll = r.random()
        if roll < 0.4:
            sql = select(r)
        elif roll < 0.55:
            sql = dml(r)
        elif roll < 0.8:
            sql = mutate(r, r.choice([select, dml])(r))
        else:
            sql = pathological(r)
        with open("%s/%04d.sql" % (out_dir, i), "w", encoding="utf-8", errors="surrogatepass") as f:
            f.write(sql + "\n")


if __name__ == "__main__":
    main()

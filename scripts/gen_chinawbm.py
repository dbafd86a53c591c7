#!/usr/bin/env python3
"""Generate resources/data/chinawbm.tsv, the Wubi-86 code of every GB2312 hanzi.

Source: Debian package `rime-data-wubi`, file
/usr/share/rime-data/wubi86.dict.yaml (the Wubi-86 table of the Rime input
method, tab-separated rows `text<TAB>code<TAB>weight[<TAB>stem]` after the YAML
header that ends with a line `...`).

Usage:
    apt-get install rime-data-wubi
    python3 scripts/gen_chinawbm.py /usr/share/rime-data/wubi86.dict.yaml \
        > resources/data/chinawbm.tsv

Output: UTF-8, one line per character, `<char>\t<code>\n`, in GB2312 code
order (lead bytes B0-F7, trail bytes A1-FE, unassigned code points skipped).
The code is the character's full code: the longest code the table gives for
the single character. The table lists short codes (one to three letters) as
well, and the Rime special key `z` codes (e.g. `zzpp` for radicals), which are
no Wubi codes and are ignored. Codes are lowercase, as in the source. Should
a character have two different full codes, the alphabetically first is taken
and a warning is written to stderr; characters missing from the table are
counted on stderr and get no row. The output depends only on the input file.
"""

import re
import sys

CODE_RE = re.compile(r"^[a-y]{1,4}$")


def gb2312_hanzi():
    """Yield the GB2312 hanzi (both levels) in code order."""
    for lead in range(0xB0, 0xF8):
        for trail in range(0xA1, 0xFF):
            try:
                yield bytes((lead, trail)).decode("gb2312")
            except UnicodeDecodeError:
                continue  # unassigned, e.g. D7FA-D7FE


def read_single_char_codes(path):
    """Return {char: set(codes)} for the single-character rows of the table."""
    codes = {}
    in_body = False
    with open(path, encoding="utf-8") as f:
        for lineno, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not in_body:
                in_body = line == "..."
                continue
            if not line or line.startswith("#"):
                continue  # blank or commented-out entry
            fields = line.split("\t")
            if len(fields) < 2:
                sys.exit(f"{path}:{lineno}: malformed row: {line!r}")
            text, code = fields[0], fields[1]
            if len(text) != 1 or code.startswith("z"):
                continue  # phrase, or the special key z
            if not CODE_RE.match(code):
                sys.exit(f"{path}:{lineno}: unexpected code {code!r}")
            codes.setdefault(text, set()).add(code)
    if not in_body:
        sys.exit(f"{path}: no table body (line '...') found")
    return codes


def full_code(char, char_codes):
    longest = max(len(c) for c in char_codes)
    candidates = sorted(c for c in char_codes if len(c) == longest)
    if len(candidates) > 1:
        print(f"warning: {char} has several full codes {candidates}, "
              f"taking {candidates[0]}", file=sys.stderr)
    return candidates[0]


def main(argv):
    if len(argv) != 2:
        sys.exit(f"usage: {argv[0]} /usr/share/rime-data/wubi86.dict.yaml")
    codes = read_single_char_codes(argv[1])
    out = sys.stdout
    rows = 0
    missing = []
    for char in gb2312_hanzi():
        if char not in codes:
            missing.append(char)
            continue
        out.write(f"{char}\t{full_code(char, codes[char])}\n")
        rows += 1
    print(f"{rows} rows written, {len(missing)} characters missing"
          + (f": {''.join(missing)}" if missing else ""), file=sys.stderr)


if __name__ == "__main__":
    sys.stdout.reconfigure(encoding="utf-8", newline="\n")
    main(sys.argv)

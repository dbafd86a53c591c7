#!/usr/bin/env python3
"""Generate resources/data/pinyin_level2.txt, the pinyin first letters of the
GB2312 second-level hanzi.

Source: Debian package `unicode-data`, file
/usr/share/unicode/Unihan_Readings.txt.bz2 (the Unihan database's readings;
field kMandarin holds the customary Mandarin reading of a character).

Usage:
    apt-get install unicode-data
    python3 scripts/gen_pinyin_level2.py /usr/share/unicode/Unihan_Readings.txt.bz2 \
        > resources/data/pinyin_level2.txt

Output: 32 lines, one for each lead byte D8 to F7 in order; each line holds
exactly 94 ASCII characters, one for each trail byte A1 to FE: the uppercase
first letter of the character's reading, or a space where there is no
character or no reading. The reading is the first value of kMandarin. A few
characters keep the letter they have always had in the shop's first-letter
table (OVERRIDES below), so that initials stored by earlier versions still
match. The output depends only on the input file.
"""

import bz2
import sys
import unicodedata

FIRST_LEAD, LAST_LEAD = 0xD8, 0xF7
FIRST_TRAIL, LAST_TRAIL = 0xA1, 0xFE

# Characters whose letter is not the first letter of their kMandarin reading.
OVERRIDES = {
    "丨": "S",  # kMandarin gǔn; called by its stroke name 竖 shù
    "丶": "D",  # kMandarin zhǔ; called by its stroke name 点 diǎn
    "刂": "C",  # kMandarin dāo; called by its component name 侧刀 cè dāo
    "亻": "D",  # kMandarin rén; called by its component name 单人 dān rén
    "佚": "D",  # kMandarin yì; its other reading dié (used for 迭)
    # The following three letters come from no reading in the source
    # (匚 fāng, 冂 jiōng, 刭 jǐng); they are kept as the established table
    # has them so that stored initials stay unchanged.
    "匚": "Z",
    "冂": "Z",
    "刭": "Y",
}

# The first line as the established table has it; the run fails if the
# generated line differs, which catches a changed source.
EXPECTED_D8 = ("CJWGNSPGCGNESYPBTYYZDXYKYGTDJNMJQMBSGZSCYJSYYZPGKBZGYCYWYKGKL"
               "JSWKPJQHYZWDDZLSGMRYPYWWCCKZNKYDG")


def read_kmandarin(path):
    """Return {char: first kMandarin reading} from Unihan_Readings.txt(.bz2)."""
    opener = bz2.open if path.endswith(".bz2") else open
    readings = {}
    with opener(path, "rt", encoding="utf-8") as f:
        for line in f:
            if not line.startswith("U+"):
                continue
            codepoint, field, value = line.rstrip("\n").split("\t", 2)
            if field == "kMandarin":
                readings[chr(int(codepoint[2:], 16))] = value.split()[0]
    if not readings:
        sys.exit(f"{path}: no kMandarin readings found")
    return readings


def first_letter(reading):
    """Uppercase ASCII first letter of a toned pinyin syllable (ǎ -> A)."""
    base = unicodedata.normalize("NFD", reading)[0].upper()
    if not "A" <= base <= "Z":
        sys.exit(f"unexpected reading {reading!r}")
    return base


def letter_of(char, readings):
    if char in OVERRIDES:
        return OVERRIDES[char]
    reading = readings.get(char)
    return first_letter(reading) if reading else " "


def main(argv):
    if len(argv) != 2:
        sys.exit(f"usage: {argv[0]} /usr/share/unicode/Unihan_Readings.txt.bz2")
    readings = read_kmandarin(argv[1])
    lines = []
    unread = []
    for lead in range(FIRST_LEAD, LAST_LEAD + 1):
        line = ""
        for trail in range(FIRST_TRAIL, LAST_TRAIL + 1):
            try:
                char = bytes((lead, trail)).decode("gb2312")
            except UnicodeDecodeError:
                line += " "
                continue
            letter = letter_of(char, readings)
            if letter == " ":
                unread.append(char)
            line += letter
        lines.append(line)
    if lines[0] != EXPECTED_D8:
        sys.exit(f"line D8 differs from the established one:\n{lines[0]}\n{EXPECTED_D8}")
    sys.stdout.write("".join(line + "\n" for line in lines))
    print(f"{len(lines)} lines written, {len(unread)} characters without a reading"
          + (f": {''.join(unread)}" if unread else ""), file=sys.stderr)


if __name__ == "__main__":
    sys.stdout.reconfigure(encoding="ascii", newline="\n")
    main(sys.argv)

#!/usr/bin/env python3
"""Writes the zones' 16 x 16 noise table (src/Engine/Map/Zones/ZnNoiseTable.cpp).

The first row begins with the six values the zone population is known to use; every other
value comes from a Park-Miller generator (state x 48271 mod 2^31 - 1) seeded with 0x5A4E,
scaled into [0, 0.989] and kept to four decimals. The table is frozen: rerun only to check
that the checked-in file is what this script writes (`--check`).
"""
import pathlib
import sys

FIRST = [0.0607, 0.5044, 0.0287, 0.6449, 0.9366, 0.6452]
SEED = 0x5A4E
OUT = pathlib.Path(__file__).resolve().parents[2] / "src/Engine/Map/Zones/ZnNoiseTable.cpp"


def table():
    state = SEED
    values = []
    for k in range(256):
        state = state * 48271 % 0x7FFFFFFF
        values.append(FIRST[k] if k < len(FIRST) else round(state / 0x7FFFFFFF * 0.989, 4))
    return values


def render():
    v = table()
    rows = []
    for r in range(16):
        cells = ", ".join(f"{x:.4f}f" for x in v[16 * r:16 * r + 16])
        rows.append(f"    {{{cells}}},")
    return ("// The population's noise table, written by tools/zones/ZnNoiseGen.py from a fixed seed;\n"
            "// frozen: the same cells give the same props on every map ever bloated.\n\n"
            "#include \"Engine/Map/Zones/ZnInternal.h\"\n\n"
            "namespace IZones {\n\n"
            "// clang-format off\n"
            "const float ZN_NOISE_TABLE[16][16] = {\n" + "\n".join(rows) + "\n};\n"
            "// clang-format on\n\n"
            "}  // namespace IZones\n")


if __name__ == "__main__":
    text = render()
    if "--check" in sys.argv:
        sys.exit(0 if OUT.read_text() == text else 1)
    OUT.write_text(text)

"""Writes the Vantor panels' parameter file par.ofs (the V70B family's and the V70's, the same
values): 44 little-endian signed 32-bit integers.

Parameter p (1..10) is integer 5 + 4 (p - 1), parameter p (11..20) integer 7 + 4 (p - 11); the
other integers are not shown and stay 0. Parameters 004 to 015 are bit parameters: eight binary
digits written as a decimal number (101 shows as 00000101).
"""
import os
import struct
import sys

PARAMETERS = {
    1: 1,          # input/output channel
    2: 4800,       # transfer rate
    3: 0,          # punch code
    4: 101,        # bit parameters from here to 015
    5: 10000,
    6: 0,
    7: 1,
    8: 100000,
    9: 0,
    10: 11,
    11: 0,
    12: 1000000,
    13: 0,
    14: 100,
    15: 0,
    16: 2000,      # spindle upper speed, rpm
    17: 6000,      # rapid traverse X, mm/min
    18: 8000,      # rapid traverse Z, mm/min
    19: 50,        # jog feed, mm/min
    20: 1,         # increment system
}


def integer_of(p):
    return 5 + 4 * (p - 1) if p <= 10 else 7 + 4 * (p - 11)


def main():
    values = [0] * 44
    for p, v in PARAMETERS.items():
        values[integer_of(p)] = v
    for panel in ("VantorV70B", "VantorV70"):
        out = os.path.join(sys.argv[1], "Vantor", panel, "par.ofs")
        os.makedirs(os.path.dirname(out), exist_ok=True)
        with open(out, "wb") as f:
            f.write(struct.pack("<44i", *values))


if __name__ == "__main__":
    main()

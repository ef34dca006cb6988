#!/usr/bin/env python3
"""The inputs and the table of bench.sh --interchange.

  bench_inputs.py loggers FILE     6191 ADIF records as other loggers write them
  bench_inputs.py one-call FILE    32767 contacts of JA1ABC, a minute apart
  bench_inputs.py table JSON [NODE_MS]   the ratios of hyperfine's medians
"""
import datetime
import json
import random
import sys


def field(name, value):
    return "<%s:%d>%s" % (name, len(value), value)


def loggers(path):
    # A year of contacts: HF and VHF bands, phone, CW and many data modes,
    # names, locators, comments, DXCC, zones, QSL marks, as a general logger
    # exports them (about 300 bytes a record).
    rnd = random.Random(6191)
    modes = [("SSB", "USB", 14.2), ("SSB", "LSB", 7.15), ("CW", "", 7.02), ("FT8", "", 14.074),
             ("MFSK", "FT4", 14.08), ("RTTY", "", 14.085), ("PSK", "PSK31", 14.07), ("FM", "", 145.5),
             ("AM", "", 430.1), ("JT65", "", 50.276), ("OLIVIA", "OLIVIA 8/250", 14.072)]
    start = datetime.datetime(2025, 1, 1)
    out = ["Generated for zaro's benchmark\n", field("ADIF_VER", "3.1.6"), field("PROGRAMID", "bench"), "<EOH>\n"]
    for i in range(6191):
        t = start + datetime.timedelta(minutes=83 * i + rnd.randrange(60))
        mode, sub, mhz = rnd.choice(modes)
        call = "%s%d%s" % (rnd.choice(["JA", "JH", "JR", "W", "K", "DL", "G", "VK", "F"]), rnd.randrange(10),
                           "".join(rnd.choice("ABCDEFGHIJKLMNOPQRSTUVWXYZ") for _ in range(3)))
        rec = [field("CALL", call), field("QSO_DATE", t.strftime("%Y%m%d")), field("TIME_ON", t.strftime("%H%M%S")),
               field("QSO_DATE_OFF", t.strftime("%Y%m%d")), field("TIME_OFF", t.strftime("%H%M%S")),
               field("FREQ", "%.4f" % (mhz + rnd.randrange(50) / 1000)), field("MODE", mode)]
        if sub:
            rec.append(field("SUBMODE", sub))
        rec += [field("RST_SENT", "59" if mode in ("SSB", "FM", "AM") else "599"), field("RST_RCVD", "57"),
                field("NAME", rnd.choice(["Taro", "John", "Hans", "Mary"])), field("QTH", rnd.choice(["Tokyo", "Ohio", "Bonn"])),
                field("GRIDSQUARE", "PM95"), field("DXCC", str(rnd.randrange(1, 500))), field("CQZ", "25"),
                field("ITUZ", "45"), field("TX_PWR", "100"), field("QSL_SENT", "N"), field("QSL_RCVD", "N"),
                field("COMMENT", "contact number %d of the year" % i), "<EOR>\n"]
        out.append(" ".join(rec))
    open(path, "w").write("".join(out))


def one_call(path):
    t = datetime.datetime(2010, 1, 1)
    with open(path, "w") as f:
        for i in range(32767):
            u = t + datetime.timedelta(minutes=i)
            f.write("<CALL:6>JA1ABC<QSO_DATE:8>%s<TIME_ON:4>%s<BAND:3>40m<MODE:2>CW<EOR>\n"
                    % (u.strftime("%Y%m%d"), u.strftime("%H%M")))


def table(path, node_ms):
    results = json.load(open(path))["results"]
    med = [r["median"] * 1000 for r in results]
    names = [r["command"] for r in results]
    print("%-58s %10s" % ("whole process", "median ms"))
    for n, m in zip(names, med):
        print("%-58s %10.2f" % (n, m))
    print()
    print("%-44s %8s %8s" % ("ratio", "measured", "target"))
    print("%-44s %7.2fx %7.1fx" % ("/i in.adi : plain read, write, sync", med[0] / med[1], 2))
    if node_ms:
        print("%-44s %7.2fx %8s" % ("/i in.adi : adif-parser-ts parse (%.2f ms)" % float(node_ms),
                                    med[0] / float(node_ms), "0.33x"))
    for k, what in ((2, "/t"), (4, "/b"), (6, "/e .adi"), (8, "/i .adi")):
        print("%-44s %7.2fx %7.1fx" % (what + " of the full log : its limit", med[k] / med[k + 1], 3))
    print("%-44s %6.0f ms %5d ms" % ("/i 32767 of one call sign, full log", med[10], 200))


if __name__ == "__main__":
    if sys.argv[1] == "loggers":
        loggers(sys.argv[2])
    elif sys.argv[1] == "one-call":
        one_call(sys.argv[2])
    else:
        table(sys.argv[2], sys.argv[3] if len(sys.argv) > 3 else "")

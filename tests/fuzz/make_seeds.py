#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target into corpus/<name>/.

The seeds are small, well-formed examples of each file, so that a short run
starts from the formats' main paths. Targets that take several values from
one input use LLVM's FuzzedDataProvider: strings from the front (a backslash
and any other byte end one), numbers from the back."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def fixture(name):
    return open(os.path.join(HERE, "..", "helpers", "interchange", name), "rb").read()


def sj(s):
    return s.encode("cp932")


def fdp_string(b):
    return b.replace(b"\\", b"\\\\") + b"\\;"


def field(text, width):
    return text + b"\0" * (width - len(text))


def log_pair(records):
    idx = b""
    dat = b""
    widths = [12, 6, 12, 4, 4, 10, 32, 8, 32, 4, 7]
    for n, rec in enumerate(records):
        idx += struct.pack("<h", n) + field(rec[0], 12)
        dat += b"".join(field(t, w) for t, w in zip(rec[1:], widths))
    return idx, dat


CONTACTS = [
    [b"JA1ABC", b"Jan/05/1994", b"12:34", b"7.050_CW", b"599", b"579", b"TARO", sj("東京都"), b"1001", b"*", b"*", b"PM95"],
    [b"JH1XYZ/1", b"Jan/06/1994", b"08:00", b"21 SSB", b"59", b"59", b"*", b"*", b"*", sj("ﾒﾓ"), b"J--", b"*"],
    [b"JA1ABCD", b"Feb/01/1994", b"23:59", b"50.12", b"59", b"59", b"HANAKO", sj("横浜市"), b"1101", b"*", b"*", b"PM95"],
]


def log_open_seed(pattern, start, all_, call, idx, dat, missing=0):
    front = fdp_string(pattern) + fdp_string(call)
    rest = len(idx) + len(dat)
    k = 1
    while (rest + k) >> (8 * k):
        k += 1
    n = len(idx)
    length = bytes((n >> (8 * i)) & 0xFF for i in range(k))  # least significant byte first
    s = start + 32768
    return front + idx + dat + length + bytes([missing, 1 if all_ else 0, s & 0xFF, s >> 8])


def aja_rec(code, name, reading):
    return field(code, 8) + field(name, 32) + field(reading, 32)


def club_rec(call, code, place, memo):
    return field(call, 9) + field(code, 8) + field(place, 32) + field(memo, 32)


AJA_LIST = (aja_rec(b"1001", sj("東京都"), sj("ﾄｳｷｮｳﾄ")) + aja_rec(b"100101", sj("千代田区"), sj("ﾁﾖﾀﾞｸ"))
            + aja_rec(b"1101", sj("横浜市"), sj("ﾖｺﾊﾏｼ")))
CLUB_LIST = club_rec(b"ja1abc", b"1001", sj("東京都"), b"CLUB A") + club_rec(b"JA1XYZ", b"1101", sj("横浜市"), b"")

QTH, JCCG, MEMO = 7, 8, 9

SEEDS = {
    "control_file": [
        b"DATA_PATH=C:\\LOG\\\r\nAJAPATH=C:\\AJA\\\r\n;FREQ=7.050CW\r\nRSNUM=599\r\nAUTOJUMP=N\r\n",
        b"DATA_PATH=./\r\nDATABASE1=club.dbl\r\nFREQ=7.050_CW\r\nMEMO=FREQ CHECK\r\nKNJQRA=Y\r\nKNJQTH=y\r\nRSNUM=599",
        b";only a comment\r\ndata_path=C:\\LOG\\\r\nMEMO=\r\n",
        b"DATA_PATH=" + b"X" * 70 + b"\r\nMEMO=" + sj("メモ") * 20 + b"\r\nRSNUM\r\n",
    ],
    "backup_restore": [
        b"\x01JA1ABC,Jan/05/1994,12:34,7.050CW,599,579,TARO,TOKYO,*,*,J--,PM95\r\n"
        b"JH1XYZ,Jan/06/1994,08:00,21_SSB,59,59,*," + sj("横浜") + b",*,*,*,PM9\r\n",
        b"\x00A,,B\r\n\r\nJA2AAA,Mar/01/1994,10:00\nlast line without a line end",
        b"\x01" + b",".join([b"F"] * 13) + b"\r\n",
        b"\x00JA1ABC," + b"Q" * 40 + b",12:34\r\n",
        b"\x02JA1\x1b[2J,Jan/05/1994,12:34,7.050_CW,599,579,\x07\x07\x07,TOKYO\rCHIYODA,*,a\x7fb,J--,*\r\n",
    ],
    "log_open": [
        log_open_seed(b"JA1", 0, False, b"JA1NEW", *log_pair(CONTACTS)),
        log_open_seed(b"??1ABC", 0, True, b"JR6XYZ", *log_pair(CONTACTS)),
        log_open_seed(b"ja1abc", 2, False, b"JA1", log_pair(CONTACTS)[0] + b"\x03\x00JA", log_pair(CONTACTS[:2])[1]),
        log_open_seed(b"?", -1, True, b"", b"", b""),
        log_open_seed(b"JA", 0, False, b"JA1", b"", log_pair(CONTACTS)[1], missing=0xF1),
        log_open_seed(b"JA", 0, False, b"JA1", log_pair(CONTACTS)[0], b"", missing=0xF2),
        log_open_seed(b"JA", 0, False, b"JA1", b"\0\0JA1", log_pair(CONTACTS)[1]),
    ],
    "aja_lookup": [
        fdp_string(b"JA1ABC") + fdp_string(sj("ﾖｺﾊﾏ")) + AJA_LIST + bytes([QTH]),
        fdp_string(b"JA1ABC") + fdp_string(sj("千代田")) + AJA_LIST + bytes([QTH]),
        fdp_string(b"JR6XYZ/1") + fdp_string(b"1101") + AJA_LIST + bytes([JCCG]),
        fdp_string(b"JA1ABC") + fdp_string(sj("市")) + AJA_LIST[:100] + bytes([MEMO]),
    ],
    "club_lookup": [
        fdp_string(b"JA1ABC") + CLUB_LIST,
        fdp_string(b"JA1XYZ") + CLUB_LIST + b"\x00" * 20,
        fdp_string(b"JA1ABC/1") + CLUB_LIST,
    ],
    "awdconv_text": [
        sj("A1,東京,ﾄｳｷｮｳ\r\n1001,東京都,ﾄｳｷｮｳﾄ,ﾄｸﾍﾞﾂｸ\r\n\r\n"),
        sj("1101,横浜市,ﾖｺﾊﾏｼ\r\n12345678,長い,ﾅｶﾞｲ\r\n"),
        sj(",,ﾄｳｷｮｳ\r\nA2,名前\r\nlast") + b"\x1a" + b"junk",
        b"A6\rX,\x07\x07,\x1b[2J\r\n",
    ],
    "awdconv_list": [
        AJA_LIST,
        AJA_LIST + b"\x31\x30",
        aja_rec(b"X,Y", b"", b"") + AJA_LIST,
        aja_rec(b"A\r", b"\x07\x07", b"b,c\r") + AJA_LIST,
    ],
    "clubconv_text": [
        b"JA1ABC,1001," + sj("東京都") + b",CLUB A\r\nJA1XYZ,1101," + sj("横浜市") + b",\r\n",
        b"JA1ABCDEFGH,123456789," + sj("長い名前") * 5 + b",memo\nJA2A\r\n,,,\r\nlast",
        b"A,B,C,D,E\r\n",
        b"JA1ABC,101,\x07\x07\x07TOKYO,\x1b[2J\rM\r\n",
    ],
    "clubconv_list": [
        CLUB_LIST,
        CLUB_LIST + b"JA1",
        club_rec(b"JA1ABCDEF", b"12345678", b"P" * 32, b"M" * 32),
        club_rec(b"JA1\r", b"1", b"\x07\x07\x07", b"\x1b[2J") + CLUB_LIST,
    ],
    "qsl_label": [
        log_pair(CONTACTS[:1])[0] + log_pair(CONTACTS[:1])[1]
        + b"REMARKS=PSE QSL TNX\r\nMEMO=73\r\n7.050_cw=RIG 100W\r\n",
        log_pair(CONTACTS[1:2])[0] + log_pair(CONTACTS[1:2])[1]
        + b"REMARKS=A\r\nREMARKS=B\r\n21 SSB MEMO=X\r\n7=no\r\nno equals sign\r\nlast",
        log_pair(CONTACTS[:1])[0] + log_pair(CONTACTS[:1])[1] + b"REMARKS=\x1b[2J\x07PSE\rQSL\r\n",
        log_pair(CONTACTS[2:3])[0] + log_pair(CONTACTS[2:3])[1],
    ],
    # The interchange readers: what other programs write, and the damage the
    # import must survive.
    "adi_import": [
        open(os.path.join(HERE, "..", "helpers", "interchange", "handmade.adi"), "rb").read(),
        open(os.path.join(HERE, "..", "helpers", "interchange", "lotwreport.adi"), "rb").read(),
        b"<CALL:6>JA1ABC<QSO_DATE:8>20261220<TIME_ON:4>2330<BAND:3>40m<MODE:2>CW<APP_ZARO_QSL:3>J--"
        b"<APP_ZARO_CALL:6>JA1ABC<APP_ZARO_EMPTY:4>GRID<APP_ZARO_QRA_CP932:4>8E52<EOR>",
        b"<CALL:6>JA1AB",                                   # truncated tag
        b"<CALL:600>JA1ABC<EOR>",                           # length past the end
        b"<CALL:99999999999999999999>JA1ABC<EOR>",          # huge length
        b"<CALL:4>W1AW<QSO_DATE:8>20261220<TIME_ON:4>0000" + b"<X:1>x" * 600 + b"<EOR>",  # many fields
        b"<CALL:6>JA\x00ABC<QSO_DATE:8>20261220<TIME_ON:6>233000<FREQ:5>7.050<EOR>".replace(b"\\x00", b"\x00"),
        # A logbook site's export (commas in names, places and comments), zaro's own exports.
        fixture("qrz_style.adi"),
        fixture("export_tokyo.adi"),
        fixture("export_new_york.adi"),
        # Control bytes and commas in the texts, C1 controls in UTF-8.
        b"<CALL:9>JA1\x1b[2J\x07<QSO_DATE:8>20261220<TIME_ON:4>2330<NAME:3>\x07\x07\x07<QTH:12>Tokyo,\r\nChiyo"
        b"<COMMENT:9>\xc2\x9b5m \xe5\xb1\xb1,<APP_ZARO_MEMO_CP932:6>410D0A<EOR>",
    ],
    # The .adi reader alone beside a plain reading: names in any case, names
    # a bit away from those the import reads, a value of several lines, a
    # type after the length.
    "adi_reader": [
        open(os.path.join(HERE, "..", "helpers", "interchange", "handmade.adi"), "rb").read(),
        open(os.path.join(HERE, "..", "helpers", "interchange", "export_tokyo.adi"), "rb").read(),
        b"header text\r\n<adif_ver:5>3.1.4 <App_LoTW_NumRec:1>1 <eoh>\r\n"
        b"<call:6>JA1ABC <Qso_Date:8:D>20261220 <TIME_ON:4>2330 <rst\x7fsent:3>599 <RST_SENT:3>579 "
        b"<APP_ZARO_QRA\x7fCP932:4>8E52 <app_zaro_qra_cp932:4>8E52 <NAME:6>\xe5\xb1\xb1\xe7\x94\xb0 "
        b"<COMMENT:2>\xe5\xb1\xb1\xe7\x94\xb0 <QTH:3>\x8eR\x93c <eOr>\r\n"
        b"<CALL:5>W1AW\x00<NOTES:12>two\r\nlines<x<y> <EOR>",
        fixture("qrz_style.adi"),
        fixture("lotwreport.adi"),
    ],
    "adx_import": [
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ADX><HEADER><PROGRAMID>LoTW</PROGRAMID>"
        "<APP PROGRAMID=\"LoTW\" FIELDNAME=\"NUMREC\" TYPE=\"N\">1</APP></HEADER><RECORDS>"
        "<RECORD><CALL>JA1ABC</CALL><QSO_DATE>20261220</QSO_DATE><TIME_ON>234000</TIME_ON><BAND>40M</BAND>"
        "<MODE>CW</MODE><QSL_RCVD>Y</QSL_RCVD><NAME_INTL>山田</NAME_INTL></RECORD>"
        "<RECORD><call>W1AW</call><qso_date>20261221</qso_date><time_on>0005</time_on><freq>14.080</freq>"
        "<mode>MFSK</mode><submode>FT4</submode><USERDEF FIELDNAME=\"X\">y</USERDEF></RECORD></RECORDS></ADX>\n".encode(),
        b"<?xml version=\"1.0\"?><ADX><RECORDS><RECORD><APP PROGRAMID=\"ZARO\" FIELDNAME=\"CALL\">JA1ABC</APP>"
        b"<APP PROGRAMID=\"ZARO\" FIELDNAME=\"DATE\">Dec/21/2026</APP><APP PROGRAMID=\"ZARO\" FIELDNAME=\"TIME\">"
        b"08:30</APP><APP PROGRAMID=\"ZARO\" FIELDNAME=\"QSL_CP932\">4A2D2D</APP></RECORD></RECORDS></ADX>",
        b"<?xml version=\"1.0\"?><ADX><RECORDS><RECORD><CALL>JA1\xff</CALL></RECORD></RECORDS></ADX>",  # not UTF-8
        b"<?xml version=\"1.0\"?><ADX><RECORDS><RECORD><CALL>JA1ABC</RECORD></RECORDS>",  # unbalanced
        fixture("export_tokyo.adx"),
    ],
    "ja_csv_import": [
        b'"JA1ABC","26/12/21","08:30J","599","579","7.050","CW","1001","PM95","J *","' + sj("山田") + b'","'
        + sj("東京都") + b'","memo","","0"\r\n'
        b"W1AW,26/12/20,23:59U,59,59,14.074,FT8,,FN31,N  ,,,,,,16th\r\n",
        b"JA1ABC,26/12/21,08:30\r\n",   # 3 fields
        b"," * 39 + b"\r\n",             # 40 fields
        b'"JA1ABC","26/12/21","08:30J","5""9",' + b'"",' * 10 + b'""\r\n\x00,\r\n',
        fixture("export_tokyo.csv"),
        b'"JA1\x1b[2J","26/12/21","08:30J","599","579","7.050","CW","1001","PM95","J *","\x07\x07","a,b","m\rn","","0"\r\n',
    ],
    "key_script": [
        b"# a comment\nkey ESC\ntype JA1ABC\nkey SHIFT RET\n\nscreen\n",
        "key CTRL+KANA DOWN\nkey SHIFT+F6\nkey F10\ntype 東京 ｶﾅ\r\nkey KP7\n".encode(),
        b"key SHIFT+ RET\nkey NOPE\n",
        b"type \xff\xfe\n",
    ],
    # The kind (first byte, taken modulo the nine kinds) and the text.
    "spoken_form": [
        b"\x00" + sj("ｶｺﾆQSOｶﾞｱﾘﾏｽ"),
        b"\x00" + sj("↑↓: CALL/QRAに移動"),
        b"\x00./3AJA.DBL not found",
        b"\x01" + b"7K1XYZ/1",
        b"\x02" + b"100103",
        b"\x03" + b"PM95vq",
        b"\x04" + b"Jan/05/1994",
        b"\x05" + b"12:34",
        b"\x06" + b"7.050_CW",
        b"\x07" + b"J*-",
        b"\x08" + sj("ABCクラブ 東京都港区") + b"\x01\x81",
        b"\x00" + sj("ＱＳＯ　１２") + b"\xde\x80\xff",
    ],
    "cluster_lines": [
        b"\xff\xfb\x01\xff\xfd\x1flogin: \r\n\x07\x1b[1;32mHello\x1b[0m\r\n"
        b"DX de JA1XYZ:     7025.0  JA2ABC       CW 599 TNX          1234Z JA\r\n",
        b"  7025.0  JA2ABC      4-Jan-2027 1234Z  CW 599   <JA1XYZ>\r\n",
        b"DX de W3LPL-#:  10368100.5 ja6qqq/1  FT8 -12 dB  2359Z FN20\n\xff\xfa\x18\xff\xff\xff\xf0",
        b"x" * 3000 + b"\nDX de K1TTT: 14025.0 W1AW cw\n",
    ],
    # The speech server's replies to zaro's setting up, a text and a cut-off.
    "ssip_reply": [
        b"200 OK\r\n" * 3 + b"251-10\r\n251 OK GET RETURNED\r\n251--20\r\n251 OK GET RETURNED\r\n"
        b"230 OK RECEIVING DATA\r\n225-1\r\n225 OK MESSAGE QUEUED\r\n210 OK CANCELED\r\n231 HAPPY HACKING\r\n",
        b"200 OK\r\n700-event\r\n700 END\r\n200 OK\r\n200 OK\r\n" + b"251-" + b"x" * 2000 + b"\r\n" * 40,
        b"hello there\r\n\x01\x02\xff garbage\r\n",
        b"200 OK\r\n200 OK\r\n200 OK\r\n" + (b"251-" + b"y" * 1000 + b"\r\n") * 70,
        b"200 OK\r\n" * 3 + b"251-\x1b]2;OWNED\x07\r\n251 OK\r\n400 \x1b[2J refused\r\n",
    ],
    "rig_answer": [
        b"get_freq:\nFrequency: 7050000\nRPRT 0\n",
        b"get_mode: currVFO\nMode: PKTUSB\nPassband: 2400\nRPRT 0\n",
        b"ChkVFO: 1\n",
        b"[::1]:4532",
        b"get_freq:\nFrequency: -99999999999999999999.5\nRPRT -11\n",
        b"get_mode:\nMode: \x1b]2;OWNED\x07\nRPRT 0\n",
        b"\x01\xffhello there, radio friend\n",
    ],
}


def export_seed(records):
    """The export target's input: each record as its index entry, then its data record."""
    idx, dat = log_pair(records)
    return b"".join(idx[i * 14:(i + 1) * 14] + dat[i * 131:(i + 1) * 131] for i in range(len(records)))


SEEDS["export"] = [
    export_seed(CONTACTS),
    export_seed([
        [b"W1AW", b"Oct/27/2024", b"01:30", b"14.074FT8", b"-10", b"-12", b"", b"*", b"*", b'hello, "world" <&>', b"JL*", b"FN31"],
        [b"7K1AAA", b"Mar/31/2024", b"01:30", b"7.1_usb", b"5NN", b"5NN", b"\x83\x81\x01", b"\xed\x40", b"10", b"\t", b"N*-", b"QM05aa"],
        [b"*", b"Dec/31/9999", b"23:59", b"40m_CW", b"*", b"*", b"*", b"*", b"12345678", b"*", b"*", b"*"],
    ]),
]


def main():
    for name, seeds in SEEDS.items():
        d = os.path.join(HERE, "corpus", name)
        os.makedirs(d, exist_ok=True)
        for i, s in enumerate(seeds, 1):
            with open(os.path.join(d, "seed%d" % i), "wb") as f:
                f.write(s)


if __name__ == "__main__":
    main()

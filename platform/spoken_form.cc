// The spoken form: one table of rules (kSpokenRules), each with an example,
// and the few lines of code that apply them. Everything works on CP932
// characters; the result holds only ASCII letters, digits and blanks, kana
// and kanji (which MeCab reads later), never a symbol a speech server's
// punctuation setting could drop, nor a byte a voice cannot read.
#include "platform/spoken_form.h"

#include <cstring>
#include <string>
#include <string_view>

#include "common/ascii_fold.h"
#include "common/cp932.h"

using R = SpokenRule;
using K = SpokenKind;

// The rules. Within a group the first entry that matches is used.
const SpokenRule kSpokenRules[] = {
    // The English texts the program inherited, said in Japanese.
    {R::kPhrase, K::kText, "ok",
     "\xB5\xB0\xB9\xB0",  // "ｵｰｹｰ"
     "ok",
     "\xB5\xB0\xB9\xB0"},  // "ｵｰｹｰ"
    {R::kPhrase, K::kText, "text file not create",
     "\xC3\xB7\xBD\xC4\xCC\xA7\xB2\xD9\xB6\xDE \xC2\xB8\xDA\xCF\xBE\xDD",  // "ﾃｷｽﾄﾌｧｲﾙｶﾞ ﾂｸﾚﾏｾﾝ"
     "text file not create",
     "\xC3\xB7\xBD\xC4\xCC\xA7\xB2\xD9\xB6\xDE \xC2\xB8\xDA\xCF\xBE\xDD"},  // "ﾃｷｽﾄﾌｧｲﾙｶﾞ ﾂｸﾚﾏｾﾝ"
    {R::kPhrase, K::kText, "file write error",
     "\xCC\xA7\xB2\xD9\xC9 \xB6\xB7\xBA\xD0\xB4\xD7\xB0",  // "ﾌｧｲﾙﾉ ｶｷｺﾐｴﾗｰ"
     "file write error",
     "\xCC\xA7\xB2\xD9\xC9 \xB6\xB7\xBA\xD0\xB4\xD7\xB0"},  // "ﾌｧｲﾙﾉ ｶｷｺﾐｴﾗｰ"
    {R::kPhrase, K::kText, "database not found",
     "\xC3\xDE\xB0\xC0\xCD\xDE\xB0\xBD\xB6\xDE \xD0\xC2\xB6\xD8\xCF\xBE\xDD",  // "ﾃﾞｰﾀﾍﾞｰｽｶﾞ ﾐﾂｶﾘﾏｾﾝ"
     "database not found",
     "\xC3\xDE\xB0\xC0\xCD\xDE\xB0\xBD\xB6\xDE \xD0\xC2\xB6\xD8\xCF\xBE\xDD"},  // "ﾃﾞｰﾀﾍﾞｰｽｶﾞ ﾐﾂｶﾘﾏｾﾝ"
    {R::kPhrase, K::kText, "printer error",
     "\xCC\xDF\xD8\xDD\xC0\xB0 \xB4\xD7\xB0",  // "ﾌﾟﾘﾝﾀｰ ｴﾗｰ"
     "printer error",
     "\xCC\xDF\xD8\xDD\xC0\xB0 \xB4\xD7\xB0"},  // "ﾌﾟﾘﾝﾀｰ ｴﾗｰ"
    // A file's name followed by what went wrong with it.
    {R::kEnding, K::kText, " not found",
     "\xB6\xDE \xD0\xC2\xB6\xD8\xCF\xBE\xDD",  // "ｶﾞ ﾐﾂｶﾘﾏｾﾝ"
     "./3AJA.DBL not found",
     "\xC4\xDE\xAF\xC4 \xBD\xD7\xAF\xBC\xAD 3 AJA \xC4\xDE\xAF\xC4 D B L \xB6\xDE \xD0\xC2\xB6\xD8\xCF\xBE\xDD"},  // "ﾄﾞｯﾄ ｽﾗｯｼｭ 3 AJA ﾄﾞｯﾄ D B L ｶﾞ ﾐﾂｶﾘﾏｾﾝ"
    {R::kEnding, K::kText, " open error",
     "\xB6\xDE \xCB\xD7\xB9\xCF\xBE\xDD",  // "ｶﾞ ﾋﾗｹﾏｾﾝ"
     " ZARO.TAC  open error",
     "\xBB\xDE\xDB \xC4\xDE\xAF\xC4 \xC0\xAF\xB8 \xB6\xDE \xCB\xD7\xB9\xCF\xBE\xDD"},  // "ｻﾞﾛ ﾄﾞｯﾄ ﾀｯｸ ｶﾞ ﾋﾗｹﾏｾﾝ"
    {R::kEnding, K::kText, " write error",
     "\xC9 \xB6\xB7\xBA\xD0\xB4\xD7\xB0",  // "ﾉ ｶｷｺﾐｴﾗｰ"
     " ZARO.TAC  write error",
     "\xBB\xDE\xDB \xC4\xDE\xAF\xC4 \xC0\xAF\xB8 \xC9 \xB6\xB7\xBA\xD0\xB4\xD7\xB0"},  // "ｻﾞﾛ ﾄﾞｯﾄ ﾀｯｸ ﾉ ｶｷｺﾐｴﾗｰ"
    // The fields' labels (of both modes), said as words.
    {R::kLabel, K::kText, "Call:",
     "\xBA\xB0\xD9\xBB\xB2\xDD",  // "ｺｰﾙｻｲﾝ"
     "Call:",
     "\xBA\xB0\xD9\xBB\xB2\xDD"},  // "ｺｰﾙｻｲﾝ"
    {R::kLabel, K::kText, "Date:",
     "\xCB\xC2\xDE\xB9",  // "ﾋﾂﾞｹ"
     "Date:",
     "\xCB\xC2\xDE\xB9"},  // "ﾋﾂﾞｹ"
    {R::kLabel, K::kText, "Time:",
     "\xBC\xDE\xBA\xB8",  // "ｼﾞｺｸ"
     "Time:",
     "\xBC\xDE\xBA\xB8"},  // "ｼﾞｺｸ"
    {R::kLabel, K::kText, "Frq&Mode:",
     "\xBC\xAD\xB3\xCA\xBD\xB3\xC4 \xD3\xB0\xC4\xDE",  // "ｼｭｳﾊｽｳﾄ ﾓｰﾄﾞ"
     "Frq&Mode:",
     "\xBC\xAD\xB3\xCA\xBD\xB3\xC4 \xD3\xB0\xC4\xDE"},  // "ｼｭｳﾊｽｳﾄ ﾓｰﾄﾞ"
    {R::kLabel, K::kText, "hRS:",
     "\xCB\xBD\xDE \xDA\xCE\xDF\xB0\xC4",  // "ﾋｽﾞ ﾚﾎﾟｰﾄ"
     "hRs:",
     "\xCB\xBD\xDE \xDA\xCE\xDF\xB0\xC4"},  // "ﾋｽﾞ ﾚﾎﾟｰﾄ"
    {R::kLabel, K::kText, "mRS:",
     "\xCF\xB2 \xDA\xCE\xDF\xB0\xC4",  // "ﾏｲ ﾚﾎﾟｰﾄ"
     "mRS:",
     "\xCF\xB2 \xDA\xCE\xDF\xB0\xC4"},  // "ﾏｲ ﾚﾎﾟｰﾄ"
    {R::kLabel, K::kText, "Qra:",
     "\xB5\xC5\xCF\xB4",  // "ｵﾅﾏｴ"
     "Qra:",
     "\xB5\xC5\xCF\xB4"},  // "ｵﾅﾏｴ"
    {R::kLabel, K::kText, "Qth:",
     "\xBC\xAE\xBB\xDE\xB2\xC1",  // "ｼｮｻﾞｲﾁ"
     "Qth:",
     "\xBC\xAE\xBB\xDE\xB2\xC1"},  // "ｼｮｻﾞｲﾁ"
    {R::kLabel, K::kText, "JccG:",
     "JCC JCG \xC5\xDD\xCA\xDE\xB0",  // "JCC JCG ﾅﾝﾊﾞｰ"
     "Jccg:",
     "JCC JCG \xC5\xDD\xCA\xDE\xB0"},  // "JCC JCG ﾅﾝﾊﾞｰ"
    {R::kLabel, K::kText, "Qsl:",
     "QSL",
     "Qsl:",
     "QSL"},
    {R::kLabel, K::kText, "Grid:",
     "\xB8\xDE\xD8\xAF\xC4\xDE \xDB\xB9\xB0\xC0\xB0",  // "ｸﾞﾘｯﾄﾞ ﾛｹｰﾀｰ"
     "Grid:",
     "\xB8\xDE\xD8\xAF\xC4\xDE \xDB\xB9\xB0\xC0\xB0"},  // "ｸﾞﾘｯﾄﾞ ﾛｹｰﾀｰ"
    // The abbreviations a Japanese operator says as letters, and the modes.
    {R::kAbbrev, K::kText, "QSO", "QSO",
     "\xB6\xBA\xC6QSO\xB6\xDE\xB1\xD8\xCF\xBD",  // "ｶｺﾆQSOｶﾞｱﾘﾏｽ"
     "\xB6\xBA\xC6 QSO \xB6\xDE\xB1\xD8\xCF\xBD"},  // "ｶｺﾆ QSO ｶﾞｱﾘﾏｽ"
    {R::kAbbrev, K::kText, "QSL", "QSL",
     "\xBC\xDE\xBD\xB2\xBD\xDE \xC9\xDDQSL",  // "ｼﾞｽｲｽﾞ ﾉﾝQSL"
     "\xBC\xDE\xBD\xB2\xBD\xDE \xC9\xDD QSL"},  // "ｼﾞｽｲｽﾞ ﾉﾝ QSL"
    {R::kAbbrev, K::kText, "AJA", "AJA", "F5:  AJA\x8C\x9F\x8D\xF5",  // "F5:  AJA検索"
     "F 5 AJA \x8C\x9F\x8D\xF5"},  // "F 5 AJA 検索"
    {R::kAbbrev, K::kText, "JCC", "JCC", "JCC", "JCC"},
    {R::kAbbrev, K::kText, "JCG", "JCG", "JCG", "JCG"},
    {R::kAbbrev, K::kFrqMode, "CW", "CW", "7.050_CW", "7 \xC3\xDD 0 5 0 CW"},  // "7 ﾃﾝ 0 5 0 CW"
    {R::kAbbrev, K::kFrqMode, "SSB", "SSB", "21.200_SSB", "21 \xC3\xDD 2 0 0 SSB"},  // "21 ﾃﾝ 2 0 0 SSB"
    {R::kAbbrev, K::kFrqMode, "FM", "FM", "145.00_fm", "145 \xC3\xDD 0 0 FM"},  // "145 ﾃﾝ 0 0 FM"
    {R::kAbbrev, K::kFrqMode, "AM", "AM", "3.500_AM", "3 \xC3\xDD 5 0 0 AM"},  // "3 ﾃﾝ 5 0 0 AM"
    {R::kAbbrev, K::kFrqMode, "RTTY", "RTTY", "14.080_RTTY", "14 \xC3\xDD 0 8 0 RTTY"},  // "14 ﾃﾝ 0 8 0 RTTY"
    {R::kAbbrev, K::kFrqMode, "FT8", "FT8", "7.041_FT8", "7 \xC3\xDD 0 4 1 FT8"},  // "7 ﾃﾝ 0 4 1 FT8"
    {R::kAbbrev, K::kFrqMode, "FT4", "FT4", "7.047_FT4", "7 \xC3\xDD 0 4 7 FT4"},  // "7 ﾃﾝ 0 4 7 FT4"
    {R::kAbbrev, K::kFrqMode, "USB", "USB", "7.100_USB", "7 \xC3\xDD 1 0 0 USB"},  // "7 ﾃﾝ 1 0 0 USB"
    {R::kAbbrev, K::kFrqMode, "LSB", "LSB", "7.100_LSB", "7 \xC3\xDD 1 0 0 LSB"},  // "7 ﾃﾝ 1 0 0 LSB"
    {R::kAbbrev, K::kFrqMode, "CWR", "CWR", "7.010_CWR", "7 \xC3\xDD 0 1 0 CWR"},  // "7 ﾃﾝ 0 1 0 CWR"
    {R::kAbbrev, K::kFrqMode, "RTTYR", "RTTYR", "14.080_RTTYR", "14 \xC3\xDD 0 8 0 RTTYR"},  // "14 ﾃﾝ 0 8 0 RTTYR"
    {R::kAbbrev, K::kFrqMode, "WFM", "WFM", "82.5_WFM", "82 \xC3\xDD 5 WFM"},  // "82 ﾃﾝ 5 WFM"
    {R::kAbbrev, K::kFrqMode, "PKTUSB", "PKTUSB", "14.074_PKTUSB", "14 \xC3\xDD 0 7 4 PKTUSB"},  // "14 ﾃﾝ 0 7 4 PKTUSB"
    {R::kAbbrev, K::kFrqMode, "PKTLSB", "PKTLSB", "7.074_PKTLSB", "7 \xC3\xDD 0 7 4 PKTLSB"},  // "7 ﾃﾝ 0 7 4 PKTLSB"
    {R::kAbbrev, K::kFrqMode, "PKTFM", "PKTFM", "145.00_PKTFM", "145 \xC3\xDD 0 0 PKTFM"},  // "145 ﾃﾝ 0 0 PKTFM"
    {R::kAbbrev, K::kFrqMode, "PSK", "PSK", "14.070_PSK", "14 \xC3\xDD 0 7 0 PSK"},  // "14 ﾃﾝ 0 7 0 PSK"
    // English words of the program's texts (help lines, prompts, file names).
    {R::kWord, K::kText, "CALL",
     "\xBA\xB0\xD9",  // "ｺｰﾙ"
     "\x81\xAA\x81\xAB: CALL/QRA\x82\xC9\x88\xDA\x93\xAE",  // "↑↓: CALL/QRAに移動"
     "\xB3\xB4 \xBC\xC0 \xBA\xB0\xD9 \xBD\xD7\xAF\xBC\xAD \xB7\xAD\xB0\xB1\xB0\xD9\xB4\xB0 \x82\xC9\x88\xDA\x93\xAE"},  // "ｳｴ ｼﾀ ｺｰﾙ ｽﾗｯｼｭ ｷｭｰｱｰﾙｴｰ に移動"
    {R::kWord, K::kText, "QRA",
     "\xB7\xAD\xB0\xB1\xB0\xD9\xB4\xB0",  // "ｷｭｰｱｰﾙｴｰ"
     "QRA",
     "\xB7\xAD\xB0\xB1\xB0\xD9\xB4\xB0"},  // "ｷｭｰｱｰﾙｴｰ"
    {R::kWord, K::kText, "QTH",
     "\xB7\xAD\xB0\xC3\xA8\xB0\xB4\xB2\xC1",  // "ｷｭｰﾃｨｰｴｲﾁ"
     "QTH",
     "\xB7\xAD\xB0\xC3\xA8\xB0\xB4\xB2\xC1"},  // "ｷｭｰﾃｨｰｴｲﾁ"
    {R::kWord, K::kText, "CLUB",
     "\xB8\xD7\xCC\xDE",  // "ｸﾗﾌﾞ"
     "F6:\x81@CLUB\xC3\xDE\xB0\xC0\x8C\x9F\x8D\xF5",  // "F6:　CLUBﾃﾞｰﾀ検索"
     "F 6 \xB8\xD7\xCC\xDE \xC3\xDE\xB0\xC0\x8C\x9F\x8D\xF5"},  // "F 6 ｸﾗﾌﾞ ﾃﾞｰﾀ検索"
    {R::kWord, K::kText, "TAB",
     "\xC0\xCC\xDE",  // "ﾀﾌﾞ"
     "TAB",
     "\xC0\xCC\xDE"},  // "ﾀﾌﾞ"
    {R::kWord, K::kText, "HOME",
     "\xCE\xB0\xD1",  // "ﾎｰﾑ"
     "HOME: VIEW_\xD3\xB0\xC4\xDE\x82\xD6",  // "HOME: VIEW_ﾓｰﾄﾞへ"
     "\xCE\xB0\xD1 \xCB\xDE\xAD\xB0 \xD3\xB0\xC4\xDE\x82\xD6"},  // "ﾎｰﾑ ﾋﾞｭｰ ﾓｰﾄﾞへ"
    {R::kWord, K::kText, "VIEW",
     "\xCB\xDE\xAD\xB0",  // "ﾋﾞｭｰ"
     "VIEW",
     "\xCB\xDE\xAD\xB0"},  // "ﾋﾞｭｰ"
    {R::kWord, K::kText, "INPUT",
     "\xB2\xDD\xCC\xDF\xAF\xC4",  // "ｲﾝﾌﾟｯﾄ"
     "HOME: INPUT_MODE\x82\xD6",  // "HOME: INPUT_MODEへ"
     "\xCE\xB0\xD1 \xB2\xDD\xCC\xDF\xAF\xC4 \xD3\xB0\xC4\xDE \x82\xD6"},  // "ﾎｰﾑ ｲﾝﾌﾟｯﾄ ﾓｰﾄﾞ へ"
    {R::kWord, K::kText, "MODE",
     "\xD3\xB0\xC4\xDE",  // "ﾓｰﾄﾞ"
     "MODE",
     "\xD3\xB0\xC4\xDE"},  // "ﾓｰﾄﾞ"
    {R::kWord, K::kText, "ESC",
     "\xB4\xBD\xB9\xB0\xCC\xDF",  // "ｴｽｹｰﾌﾟ"
     "ESC: DOS\x82\xC9\x96\xDF\x82\xE9",  // "ESC: DOSに戻る"
     "\xB4\xBD\xB9\xB0\xCC\xDF \xC4\xDE\xBD \x82\xC9\x96\xDF\x82\xE9"},  // "ｴｽｹｰﾌﾟ ﾄﾞｽ に戻る"
    {R::kWord, K::kText, "DOS",
     "\xC4\xDE\xBD",  // "ﾄﾞｽ"
     "DOS",
     "\xC4\xDE\xBD"},  // "ﾄﾞｽ"
    {R::kWord, K::kText, "SHIFT",
     "\xBC\xCC\xC4",  // "ｼﾌﾄ"
     "SHIFT+RET: \xB6\xB0\xBF\xD9\x88\xCA\x92u\x82\xCC\x8D\x80\x96\xDA\x82\xF0\x8F" "C\x90\xB3",  // "SHIFT+RET: ｶｰｿﾙ位置の項目を修正"
     "\xBC\xCC\xC4 \xCC\xDF\xD7\xBD \xD8\xC0\xB0\xDD \xB6\xB0\xBF\xD9\x88\xCA\x92u\x82\xCC\x8D\x80\x96\xDA\x82\xF0\x8F" "C\x90\xB3"},  // "ｼﾌﾄ ﾌﾟﾗｽ ﾘﾀｰﾝ ｶｰｿﾙ位置の項目を修正"
    {R::kWord, K::kText, "RET",
     "\xD8\xC0\xB0\xDD",  // "ﾘﾀｰﾝ"
     "RET",
     "\xD8\xC0\xB0\xDD"},  // "ﾘﾀｰﾝ"
    {R::kWord, K::kText, "ZARO",
     "\xBB\xDE\xDB",  // "ｻﾞﾛ"
     "F2:\x81@\xC0\xAF\xB8\xBC\xB0\xD9\x97p ZARO.TAC\x8D\xEC\x90\xAC",  // "F2:　ﾀｯｸｼｰﾙ用 ZARO.TAC作成"
     "F 2 \xC0\xAF\xB8\xBC\xB0\xD9\x97p \xBB\xDE\xDB \xC4\xDE\xAF\xC4 \xC0\xAF\xB8 \x8D\xEC\x90\xAC"},  // "F 2 ﾀｯｸｼｰﾙ用 ｻﾞﾛ ﾄﾞｯﾄ ﾀｯｸ 作成"
    {R::kWord, K::kText, "TAC",
     "\xC0\xAF\xB8",  // "ﾀｯｸ"
     "TAC",
     "\xC0\xAF\xB8"},  // "ﾀｯｸ"
    {R::kWord, K::kText, "RIG",
     "\xD8\xB8\xDE",  // "ﾘｸﾞ"
     "RIG\xC9 \xBE\xAF\xC3\xB2\xB6\xDE \xCF\xC1\xB6\xDE\xAF\xC3\xB2\xCF\xBD",  // "RIGﾉ ｾｯﾃｲｶﾞ ﾏﾁｶﾞｯﾃｲﾏｽ"
     "\xD8\xB8\xDE \xC9 \xBE\xAF\xC3\xB2\xB6\xDE \xCF\xC1\xB6\xDE\xAF\xC3\xB2\xCF\xBD"},  // "ﾘｸﾞ ﾉ ｾｯﾃｲｶﾞ ﾏﾁｶﾞｯﾃｲﾏｽ"
    {R::kWord, K::kText, "JARL",
     "\xBC\xDE\xAC\xB0\xD9",  // "ｼﾞｬｰﾙ"
     "JARL",
     "\xBC\xDE\xAC\xB0\xD9"},  // "ｼﾞｬｰﾙ"
    {R::kWord, K::kText, "OK",
     "\xB5\xB0\xB9\xB0",  // "ｵｰｹｰ"
     "OK",
     "\xB5\xB0\xB9\xB0"},  // "ｵｰｹｰ"
    // Symbols in a message: said in words, or a pause ("") where they only
    // part words. Full-width forms are said as their ASCII forms.
    {R::kSymbol, K::kText, "*",
     "\xB1\xBD\xC0\xD8\xBD\xB8",  // "ｱｽﾀﾘｽｸ"
     "*",
     "\xB1\xBD\xC0\xD8\xBD\xB8"},  // "ｱｽﾀﾘｽｸ"
    {R::kSymbol, K::kText, "-",
     "\xCA\xB2\xCC\xDD",  // "ﾊｲﾌﾝ"
     "\x81|",  // "－"
     "\xCA\xB2\xCC\xDD"},  // "ﾊｲﾌﾝ"
    {R::kSymbol, K::kText, "/",
     "\xBD\xD7\xAF\xBC\xAD",  // "ｽﾗｯｼｭ"
     "F5: AJA\xC3\xDE\xB0\xC0\x8C\x9F\x8D\xF5/\x93o\x98^",  // "F5: AJAﾃﾞｰﾀ検索/登録"
     "F 5 AJA \xC3\xDE\xB0\xC0\x8C\x9F\x8D\xF5 \xBD\xD7\xAF\xBC\xAD \x93o\x98^"},  // "F 5 AJA ﾃﾞｰﾀ検索 ｽﾗｯｼｭ 登録"
    {R::kSymbol, K::kText, "&",
     "\xB1\xDD\xC4\xDE",  // "ｱﾝﾄﾞ"
     "A&B",
     "A \xB1\xDD\xC4\xDE B"},  // "A ｱﾝﾄﾞ B"
    {R::kSymbol, K::kText, "+",
     "\xCC\xDF\xD7\xBD",  // "ﾌﾟﾗｽ"
     "+",
     "\xCC\xDF\xD7\xBD"},  // "ﾌﾟﾗｽ"
    {R::kSymbol, K::kText, "=",
     "\xB2\xBA\xB0\xD9",  // "ｲｺｰﾙ"
     "=",
     "\xB2\xBA\xB0\xD9"},  // "ｲｺｰﾙ"
    {R::kSymbol, K::kText, "#",
     "\xBC\xAC\xB0\xCC\xDF",  // "ｼｬｰﾌﾟ"
     "#",
     "\xBC\xAC\xB0\xCC\xDF"},  // "ｼｬｰﾌﾟ"
    {R::kSymbol, K::kText, "%",
     "\xCA\xDF\xB0\xBE\xDD\xC4",  // "ﾊﾟｰｾﾝﾄ"
     "%",
     "\xCA\xDF\xB0\xBE\xDD\xC4"},  // "ﾊﾟｰｾﾝﾄ"
    {R::kSymbol, K::kText, "@",
     "\xB1\xAF\xC4\xCF\xB0\xB8",  // "ｱｯﾄﾏｰｸ"
     "@",
     "\xB1\xAF\xC4\xCF\xB0\xB8"},  // "ｱｯﾄﾏｰｸ"
    {R::kSymbol, K::kText, "$",
     "\xC4\xDE\xD9",  // "ﾄﾞﾙ"
     "$",
     "\xC4\xDE\xD9"},  // "ﾄﾞﾙ"
    {R::kSymbol, K::kText, "\\",
     "\xB4\xDD",  // "ｴﾝ"
     "\\",
     "\xB4\xDD"},  // "ｴﾝ"
    {R::kSymbol, K::kText, "|",
     "\xC0\xC3\xBE\xDD",  // "ﾀﾃｾﾝ"
     "|",
     "\xC0\xC3\xBE\xDD"},  // "ﾀﾃｾﾝ"
    {R::kSymbol, K::kText, "~",
     "\xC1\xD9\xC0\xDE",  // "ﾁﾙﾀﾞ"
     "~",
     "\xC1\xD9\xC0\xDE"},  // "ﾁﾙﾀﾞ"
    {R::kSymbol, K::kText, "^",
     "\xB7\xAC\xDA\xAF\xC4",  // "ｷｬﾚｯﾄ"
     "^",
     "\xB7\xAC\xDA\xAF\xC4"},  // "ｷｬﾚｯﾄ"
    {R::kSymbol, K::kText, ".",
     "\xC4\xDE\xAF\xC4",  // "ﾄﾞｯﾄ"
     "ZARO.RMK not found",
     "\xBB\xDE\xDB \xC4\xDE\xAF\xC4 R M K \xB6\xDE \xD0\xC2\xB6\xD8\xCF\xBE\xDD"},  // "ｻﾞﾛ ﾄﾞｯﾄ R M K ｶﾞ ﾐﾂｶﾘﾏｾﾝ"
    {R::kSymbol, K::kText, ":",
     "",
     "F9: \x82\xE0\x82\xA4\x88\xEA\x93x",  // "F9: もう一度"
     "F 9 \x82\xE0\x82\xA4\x88\xEA\x93x"},  // "F 9 もう一度"
    {R::kSymbol, K::kText, "_",
     "",
     "VIEW_\xD3\xB0\xC4\xDE",  // "VIEW_ﾓｰﾄﾞ"
     "\xCB\xDE\xAD\xB0 \xD3\xB0\xC4\xDE"},  // "ﾋﾞｭｰ ﾓｰﾄﾞ"
    {R::kSymbol, K::kText, "?",
     "",
     "\xB4\xD8\xB1\xC5\xDD\xCA\xDE\xB0?",  // "ｴﾘｱﾅﾝﾊﾞｰ?"
     "\xB4\xD8\xB1\xC5\xDD\xCA\xDE\xB0"},  // "ｴﾘｱﾅﾝﾊﾞｰ"
    {R::kSymbol, K::kText, ",;!\"'()[]{}<>`",
     "",
     "(A)",
     "A"},
    {R::kSymbol, K::kText, "\xA4\xA1\xA5\xA2\xA3",  // "､｡･｢｣"
     "",
     "\xB1\xA5\xB2",  // "ｱ･ｲ"
     "\xB1 \xB2"},  // "ｱ ｲ"
    // In a field's value the operator's own marks are said.
    {R::kValueSymbol, K::kName, ":",
     "\xBA\xDB\xDD",  // "ｺﾛﾝ"
     "A:B",
     "A \xBA\xDB\xDD B"},  // "A ｺﾛﾝ B"
    {R::kValueSymbol, K::kName, "_",
     "\xB1\xDD\xC0\xDE\xB0\xCA\xDE\xB0",  // "ｱﾝﾀﾞｰﾊﾞｰ"
     "A_B",
     "A \xB1\xDD\xC0\xDE\xB0\xCA\xDE\xB0 B"},  // "A ｱﾝﾀﾞｰﾊﾞｰ B"
    {R::kValueSymbol, K::kName, "?",
     "\xCA\xC3\xC5",  // "ﾊﾃﾅ"
     "?",
     "\xCA\xC3\xC5"},  // "ﾊﾃﾅ"
    {R::kArrow, K::kText, "\x81\xA9",  // "←"
     "\xCB\xC0\xDE\xD8",  // "ﾋﾀﾞﾘ"
     "\x81\xA9\x81\xA8: \x8D\x80\x96\xDA\x88\xDA\x93\xAE",  // "←→: 項目移動"
     "\xCB\xC0\xDE\xD8 \xD0\xB7\xDE \x8D\x80\x96\xDA\x88\xDA\x93\xAE"},  // "ﾋﾀﾞﾘ ﾐｷﾞ 項目移動"
    {R::kArrow, K::kText, "\x81\xA8",  // "→"
     "\xD0\xB7\xDE",  // "ﾐｷﾞ"
     "\x81\xA8",  // "→"
     "\xD0\xB7\xDE"},  // "ﾐｷﾞ"
    {R::kArrow, K::kText, "\x81\xAA",  // "↑"
     "\xB3\xB4",  // "ｳｴ"
     "\x81\xAA",  // "↑"
     "\xB3\xB4"},  // "ｳｴ"
    {R::kArrow, K::kText, "\x81\xAB",  // "↓"
     "\xBC\xC0",  // "ｼﾀ"
     "\x81\xAB",  // "↓"
     "\xBC\xC0"},  // "ｼﾀ"
    // The Qsl field by what each position means.
    {R::kQslRoute, K::kQsl, "N",
     "QSL \xC5\xBC",  // "QSL ﾅｼ"
     "n--",
     "QSL \xC5\xBC \xB6\xB0\xC4\xDE \xD0\xC1\xAC\xB8 \xD7\xCD\xDE\xD9 \xD0\xBB\xB8\xBE\xB2"},  // "QSL ﾅｼ ｶｰﾄﾞ ﾐﾁｬｸ ﾗﾍﾞﾙ ﾐｻｸｾｲ"
    {R::kQslRoute, K::kQsl, "",
     "\xD9\xB0\xC4",  // "ﾙｰﾄ"
     "J--",
     "\xD9\xB0\xC4 J \xB6\xB0\xC4\xDE \xD0\xC1\xAC\xB8 \xD7\xCD\xDE\xD9 \xD0\xBB\xB8\xBE\xB2"},  // "ﾙｰﾄ J ｶｰﾄﾞ ﾐﾁｬｸ ﾗﾍﾞﾙ ﾐｻｸｾｲ"
    {R::kQslCard, K::kQsl, "*",
     "\xB6\xB0\xC4\xDE \xB3\xB9\xC4\xD8\xBD\xDE\xD0",  // "ｶｰﾄﾞ ｳｹﾄﾘｽﾞﾐ"
     "J*-",
     "\xD9\xB0\xC4 J \xB6\xB0\xC4\xDE \xB3\xB9\xC4\xD8\xBD\xDE\xD0 \xD7\xCD\xDE\xD9 \xD0\xBB\xB8\xBE\xB2"},  // "ﾙｰﾄ J ｶｰﾄﾞ ｳｹﾄﾘｽﾞﾐ ﾗﾍﾞﾙ ﾐｻｸｾｲ"
    {R::kQslCard, K::kQsl, "-",
     "\xB6\xB0\xC4\xDE \xD0\xC1\xAC\xB8",  // "ｶｰﾄﾞ ﾐﾁｬｸ"
     "J-*",
     "\xD9\xB0\xC4 J \xB6\xB0\xC4\xDE \xD0\xC1\xAC\xB8 \xD7\xCD\xDE\xD9 \xBB\xB8\xBE\xB2\xBD\xDE\xD0"},  // "ﾙｰﾄ J ｶｰﾄﾞ ﾐﾁｬｸ ﾗﾍﾞﾙ ｻｸｾｲｽﾞﾐ"
    {R::kQslLabel, K::kQsl, "*",
     "\xD7\xCD\xDE\xD9 \xBB\xB8\xBE\xB2\xBD\xDE\xD0",  // "ﾗﾍﾞﾙ ｻｸｾｲｽﾞﾐ"
     "J**",
     "\xD9\xB0\xC4 J \xB6\xB0\xC4\xDE \xB3\xB9\xC4\xD8\xBD\xDE\xD0 \xD7\xCD\xDE\xD9 \xBB\xB8\xBE\xB2\xBD\xDE\xD0"},  // "ﾙｰﾄ J ｶｰﾄﾞ ｳｹﾄﾘｽﾞﾐ ﾗﾍﾞﾙ ｻｸｾｲｽﾞﾐ"
    {R::kQslLabel, K::kQsl, "-",
     "\xD7\xCD\xDE\xD9 \xD0\xBB\xB8\xBE\xB2",  // "ﾗﾍﾞﾙ ﾐｻｸｾｲ"
     "D--",
     "\xD9\xB0\xC4 D \xB6\xB0\xC4\xDE \xD0\xC1\xAC\xB8 \xD7\xCD\xDE\xD9 \xD0\xBB\xB8\xBE\xB2"},  // "ﾙｰﾄ D ｶｰﾄﾞ ﾐﾁｬｸ ﾗﾍﾞﾙ ﾐｻｸｾｲ"
    // Dates (Mmm/DD/YYYY) as year, month and day.
    {R::kMonth, K::kDate, "Jan", "\xB2\xC1\xB6\xDE\xC2",  // "ｲﾁｶﾞﾂ"
     "Jan/05/1994", "1994 \xC8\xDD \xB2\xC1\xB6\xDE\xC2 \xB2\xC2\xB6"},  // "1994 ﾈﾝ ｲﾁｶﾞﾂ ｲﾂｶ"
    {R::kMonth, K::kDate, "Feb", "\xC6\xB6\xDE\xC2",  // "ﾆｶﾞﾂ"
     "Feb/01/2027", "2027 \xC8\xDD \xC6\xB6\xDE\xC2 \xC2\xB2\xC0\xC1"},  // "2027 ﾈﾝ ﾆｶﾞﾂ ﾂｲﾀﾁ"
    {R::kMonth, K::kDate, "Mar", "\xBB\xDD\xB6\xDE\xC2",  // "ｻﾝｶﾞﾂ"
     "Mar/14/2027", "2027 \xC8\xDD \xBB\xDD\xB6\xDE\xC2 \xBC\xDE\xAD\xB3\xD6\xAF\xB6"},  // "2027 ﾈﾝ ｻﾝｶﾞﾂ ｼﾞｭｳﾖｯｶ"
    {R::kMonth, K::kDate, "Apr", "\xBC\xB6\xDE\xC2",  // "ｼｶﾞﾂ"
     "apr/20/2027", "2027 \xC8\xDD \xBC\xB6\xDE\xC2 \xCA\xC2\xB6"},  // "2027 ﾈﾝ ｼｶﾞﾂ ﾊﾂｶ"
    {R::kMonth, K::kDate, "May", "\xBA\xDE\xB6\xDE\xC2",  // "ｺﾞｶﾞﾂ"
     "May/31/2027", "2027 \xC8\xDD \xBA\xDE\xB6\xDE\xC2 \xBB\xDD\xBC\xDE\xAD\xB3\xB2\xC1\xC6\xC1"},  // "2027 ﾈﾝ ｺﾞｶﾞﾂ ｻﾝｼﾞｭｳｲﾁﾆﾁ"
    {R::kMonth, K::kDate, "Jun", "\xDB\xB8\xB6\xDE\xC2",  // "ﾛｸｶﾞﾂ"
     "Jun/9/2027", "2027 \xC8\xDD \xDB\xB8\xB6\xDE\xC2 \xBA\xBA\xC9\xB6"},  // "2027 ﾈﾝ ﾛｸｶﾞﾂ ｺｺﾉｶ"
    {R::kMonth, K::kDate, "Jul", "\xBC\xC1\xB6\xDE\xC2",  // "ｼﾁｶﾞﾂ"
     "Jul/07/2027", "2027 \xC8\xDD \xBC\xC1\xB6\xDE\xC2 \xC5\xC9\xB6"},  // "2027 ﾈﾝ ｼﾁｶﾞﾂ ﾅﾉｶ"
    {R::kMonth, K::kDate, "Aug", "\xCA\xC1\xB6\xDE\xC2",  // "ﾊﾁｶﾞﾂ"
     "Aug/24/2027", "2027 \xC8\xDD \xCA\xC1\xB6\xDE\xC2 \xC6\xBC\xDE\xAD\xB3\xD6\xAF\xB6"},  // "2027 ﾈﾝ ﾊﾁｶﾞﾂ ﾆｼﾞｭｳﾖｯｶ"
    {R::kMonth, K::kDate, "Sep", "\xB8\xB6\xDE\xC2",  // "ｸｶﾞﾂ"
     "Sep/10/2027", "2027 \xC8\xDD \xB8\xB6\xDE\xC2 \xC4\xB5\xB6"},  // "2027 ﾈﾝ ｸｶﾞﾂ ﾄｵｶ"
    {R::kMonth, K::kDate, "Oct", "\xBC\xDE\xAD\xB3\xB6\xDE\xC2",  // "ｼﾞｭｳｶﾞﾂ"
     "Oct/03/2027", "2027 \xC8\xDD \xBC\xDE\xAD\xB3\xB6\xDE\xC2 \xD0\xAF\xB6"},  // "2027 ﾈﾝ ｼﾞｭｳｶﾞﾂ ﾐｯｶ"
    {R::kMonth, K::kDate, "Nov", "\xBC\xDE\xAD\xB3\xB2\xC1\xB6\xDE\xC2",  // "ｼﾞｭｳｲﾁｶﾞﾂ"
     "Nov/11/2027", "2027 \xC8\xDD \xBC\xDE\xAD\xB3\xB2\xC1\xB6\xDE\xC2 \xBC\xDE\xAD\xB3\xB2\xC1\xC6\xC1"},  // "2027 ﾈﾝ ｼﾞｭｳｲﾁｶﾞﾂ ｼﾞｭｳｲﾁﾆﾁ"
    {R::kMonth, K::kDate, "Dec", "\xBC\xDE\xAD\xB3\xC6\xB6\xDE\xC2",  // "ｼﾞｭｳﾆｶﾞﾂ"
     "Dec/25/2027", "2027 \xC8\xDD \xBC\xDE\xAD\xB3\xC6\xB6\xDE\xC2 \xC6\xBC\xDE\xAD\xB3\xBA\xDE\xC6\xC1"},  // "2027 ﾈﾝ ｼﾞｭｳﾆｶﾞﾂ ﾆｼﾞｭｳｺﾞﾆﾁ"
    {R::kDay, K::kDate, "1", "\xC2\xB2\xC0\xC1",  // "ﾂｲﾀﾁ"
     "Feb/01/2027", "2027 \xC8\xDD \xC6\xB6\xDE\xC2 \xC2\xB2\xC0\xC1"},  // "2027 ﾈﾝ ﾆｶﾞﾂ ﾂｲﾀﾁ"
    {R::kDay, K::kDate, "2", "\xCC\xC2\xB6",  // "ﾌﾂｶ"
     "Jan/02/2027", "2027 \xC8\xDD \xB2\xC1\xB6\xDE\xC2 \xCC\xC2\xB6"},  // "2027 ﾈﾝ ｲﾁｶﾞﾂ ﾌﾂｶ"
    {R::kDay, K::kDate, "3", "\xD0\xAF\xB6",  // "ﾐｯｶ"
     "Oct/03/2027", "2027 \xC8\xDD \xBC\xDE\xAD\xB3\xB6\xDE\xC2 \xD0\xAF\xB6"},  // "2027 ﾈﾝ ｼﾞｭｳｶﾞﾂ ﾐｯｶ"
    {R::kDay, K::kDate, "4", "\xD6\xAF\xB6",  // "ﾖｯｶ"
     "Jan/04/2027", "2027 \xC8\xDD \xB2\xC1\xB6\xDE\xC2 \xD6\xAF\xB6"},  // "2027 ﾈﾝ ｲﾁｶﾞﾂ ﾖｯｶ"
    {R::kDay, K::kDate, "5", "\xB2\xC2\xB6",  // "ｲﾂｶ"
     "Jan/05/1994", "1994 \xC8\xDD \xB2\xC1\xB6\xDE\xC2 \xB2\xC2\xB6"},  // "1994 ﾈﾝ ｲﾁｶﾞﾂ ｲﾂｶ"
    {R::kDay, K::kDate, "6", "\xD1\xB2\xB6",  // "ﾑｲｶ"
     "Jan/06/2027", "2027 \xC8\xDD \xB2\xC1\xB6\xDE\xC2 \xD1\xB2\xB6"},  // "2027 ﾈﾝ ｲﾁｶﾞﾂ ﾑｲｶ"
    {R::kDay, K::kDate, "7", "\xC5\xC9\xB6",  // "ﾅﾉｶ"
     "Jul/07/2027", "2027 \xC8\xDD \xBC\xC1\xB6\xDE\xC2 \xC5\xC9\xB6"},  // "2027 ﾈﾝ ｼﾁｶﾞﾂ ﾅﾉｶ"
    {R::kDay, K::kDate, "8", "\xD6\xB3\xB6",  // "ﾖｳｶ"
     "Jan/08/2027", "2027 \xC8\xDD \xB2\xC1\xB6\xDE\xC2 \xD6\xB3\xB6"},  // "2027 ﾈﾝ ｲﾁｶﾞﾂ ﾖｳｶ"
    {R::kDay, K::kDate, "9", "\xBA\xBA\xC9\xB6",  // "ｺｺﾉｶ"
     "Jun/9/2027", "2027 \xC8\xDD \xDB\xB8\xB6\xDE\xC2 \xBA\xBA\xC9\xB6"},  // "2027 ﾈﾝ ﾛｸｶﾞﾂ ｺｺﾉｶ"
    {R::kDay, K::kDate, "10", "\xC4\xB5\xB6",  // "ﾄｵｶ"
     "Sep/10/2027", "2027 \xC8\xDD \xB8\xB6\xDE\xC2 \xC4\xB5\xB6"},  // "2027 ﾈﾝ ｸｶﾞﾂ ﾄｵｶ"
    {R::kDay, K::kDate, "11", "\xBC\xDE\xAD\xB3\xB2\xC1\xC6\xC1",  // "ｼﾞｭｳｲﾁﾆﾁ"
     "Nov/11/2027", "2027 \xC8\xDD \xBC\xDE\xAD\xB3\xB2\xC1\xB6\xDE\xC2 \xBC\xDE\xAD\xB3\xB2\xC1\xC6\xC1"},  // "2027 ﾈﾝ ｼﾞｭｳｲﾁｶﾞﾂ ｼﾞｭｳｲﾁﾆﾁ"
    {R::kDay, K::kDate, "12", "\xBC\xDE\xAD\xB3\xC6\xC6\xC1",  // "ｼﾞｭｳﾆﾆﾁ"
     "Jan/12/2027", "2027 \xC8\xDD \xB2\xC1\xB6\xDE\xC2 \xBC\xDE\xAD\xB3\xC6\xC6\xC1"},  // "2027 ﾈﾝ ｲﾁｶﾞﾂ ｼﾞｭｳﾆﾆﾁ"
    {R::kDay, K::kDate, "13", "\xBC\xDE\xAD\xB3\xBB\xDD\xC6\xC1",  // "ｼﾞｭｳｻﾝﾆﾁ"
     "Jan/13/2027", "2027 \xC8\xDD \xB2\xC1\xB6\xDE\xC2 \xBC\xDE\xAD\xB3\xBB\xDD\xC6\xC1"},  // "2027 ﾈﾝ ｲﾁｶﾞﾂ ｼﾞｭｳｻﾝﾆﾁ"
    {R::kDay, K::kDate, "14", "\xBC\xDE\xAD\xB3\xD6\xAF\xB6",  // "ｼﾞｭｳﾖｯｶ"
     "Mar/14/2027", "2027 \xC8\xDD \xBB\xDD\xB6\xDE\xC2 \xBC\xDE\xAD\xB3\xD6\xAF\xB6"},  // "2027 ﾈﾝ ｻﾝｶﾞﾂ ｼﾞｭｳﾖｯｶ"
    {R::kDay, K::kDate, "15", "\xBC\xDE\xAD\xB3\xBA\xDE\xC6\xC1",  // "ｼﾞｭｳｺﾞﾆﾁ"
     "Jan/15/2027", "2027 \xC8\xDD \xB2\xC1\xB6\xDE\xC2 \xBC\xDE\xAD\xB3\xBA\xDE\xC6\xC1"},  // "2027 ﾈﾝ ｲﾁｶﾞﾂ ｼﾞｭｳｺﾞﾆﾁ"
    {R::kDay, K::kDate, "16", "\xBC\xDE\xAD\xB3\xDB\xB8\xC6\xC1",  // "ｼﾞｭｳﾛｸﾆﾁ"
     "Jan/16/2027", "2027 \xC8\xDD \xB2\xC1\xB6\xDE\xC2 \xBC\xDE\xAD\xB3\xDB\xB8\xC6\xC1"},  // "2027 ﾈﾝ ｲﾁｶﾞﾂ ｼﾞｭｳﾛｸﾆﾁ"
    {R::kDay, K::kDate, "17", "\xBC\xDE\xAD\xB3\xBC\xC1\xC6\xC1",  // "ｼﾞｭｳｼﾁﾆﾁ"
     "Jan/17/2027", "2027 \xC8\xDD \xB2\xC1\xB6\xDE\xC2 \xBC\xDE\xAD\xB3\xBC\xC1\xC6\xC1"},  // "2027 ﾈﾝ ｲﾁｶﾞﾂ ｼﾞｭｳｼﾁﾆﾁ"
    {R::kDay, K::kDate, "18", "\xBC\xDE\xAD\xB3\xCA\xC1\xC6\xC1",  // "ｼﾞｭｳﾊﾁﾆﾁ"
     "Jan/18/2027", "2027 \xC8\xDD \xB2\xC1\xB6\xDE\xC2 \xBC\xDE\xAD\xB3\xCA\xC1\xC6\xC1"},  // "2027 ﾈﾝ ｲﾁｶﾞﾂ ｼﾞｭｳﾊﾁﾆﾁ"
    {R::kDay, K::kDate, "19", "\xBC\xDE\xAD\xB3\xB8\xC6\xC1",  // "ｼﾞｭｳｸﾆﾁ"
     "Jan/19/2027", "2027 \xC8\xDD \xB2\xC1\xB6\xDE\xC2 \xBC\xDE\xAD\xB3\xB8\xC6\xC1"},  // "2027 ﾈﾝ ｲﾁｶﾞﾂ ｼﾞｭｳｸﾆﾁ"
    {R::kDay, K::kDate, "20", "\xCA\xC2\xB6",  // "ﾊﾂｶ"
     "apr/20/2027", "2027 \xC8\xDD \xBC\xB6\xDE\xC2 \xCA\xC2\xB6"},  // "2027 ﾈﾝ ｼｶﾞﾂ ﾊﾂｶ"
    {R::kDay, K::kDate, "21", "\xC6\xBC\xDE\xAD\xB3\xB2\xC1\xC6\xC1",  // "ﾆｼﾞｭｳｲﾁﾆﾁ"
     "Jan/21/2027", "2027 \xC8\xDD \xB2\xC1\xB6\xDE\xC2 \xC6\xBC\xDE\xAD\xB3\xB2\xC1\xC6\xC1"},  // "2027 ﾈﾝ ｲﾁｶﾞﾂ ﾆｼﾞｭｳｲﾁﾆﾁ"
    {R::kDay, K::kDate, "22", "\xC6\xBC\xDE\xAD\xB3\xC6\xC6\xC1",  // "ﾆｼﾞｭｳﾆﾆﾁ"
     "Jan/22/2027", "2027 \xC8\xDD \xB2\xC1\xB6\xDE\xC2 \xC6\xBC\xDE\xAD\xB3\xC6\xC6\xC1"},  // "2027 ﾈﾝ ｲﾁｶﾞﾂ ﾆｼﾞｭｳﾆﾆﾁ"
    {R::kDay, K::kDate, "23", "\xC6\xBC\xDE\xAD\xB3\xBB\xDD\xC6\xC1",  // "ﾆｼﾞｭｳｻﾝﾆﾁ"
     "Jan/23/2027", "2027 \xC8\xDD \xB2\xC1\xB6\xDE\xC2 \xC6\xBC\xDE\xAD\xB3\xBB\xDD\xC6\xC1"},  // "2027 ﾈﾝ ｲﾁｶﾞﾂ ﾆｼﾞｭｳｻﾝﾆﾁ"
    {R::kDay, K::kDate, "24", "\xC6\xBC\xDE\xAD\xB3\xD6\xAF\xB6",  // "ﾆｼﾞｭｳﾖｯｶ"
     "Aug/24/2027", "2027 \xC8\xDD \xCA\xC1\xB6\xDE\xC2 \xC6\xBC\xDE\xAD\xB3\xD6\xAF\xB6"},  // "2027 ﾈﾝ ﾊﾁｶﾞﾂ ﾆｼﾞｭｳﾖｯｶ"
    {R::kDay, K::kDate, "25", "\xC6\xBC\xDE\xAD\xB3\xBA\xDE\xC6\xC1",  // "ﾆｼﾞｭｳｺﾞﾆﾁ"
     "Dec/25/2027", "2027 \xC8\xDD \xBC\xDE\xAD\xB3\xC6\xB6\xDE\xC2 \xC6\xBC\xDE\xAD\xB3\xBA\xDE\xC6\xC1"},  // "2027 ﾈﾝ ｼﾞｭｳﾆｶﾞﾂ ﾆｼﾞｭｳｺﾞﾆﾁ"
    {R::kDay, K::kDate, "26", "\xC6\xBC\xDE\xAD\xB3\xDB\xB8\xC6\xC1",  // "ﾆｼﾞｭｳﾛｸﾆﾁ"
     "Jan/26/2027", "2027 \xC8\xDD \xB2\xC1\xB6\xDE\xC2 \xC6\xBC\xDE\xAD\xB3\xDB\xB8\xC6\xC1"},  // "2027 ﾈﾝ ｲﾁｶﾞﾂ ﾆｼﾞｭｳﾛｸﾆﾁ"
    {R::kDay, K::kDate, "27", "\xC6\xBC\xDE\xAD\xB3\xBC\xC1\xC6\xC1",  // "ﾆｼﾞｭｳｼﾁﾆﾁ"
     "Jan/27/2027", "2027 \xC8\xDD \xB2\xC1\xB6\xDE\xC2 \xC6\xBC\xDE\xAD\xB3\xBC\xC1\xC6\xC1"},  // "2027 ﾈﾝ ｲﾁｶﾞﾂ ﾆｼﾞｭｳｼﾁﾆﾁ"
    {R::kDay, K::kDate, "28", "\xC6\xBC\xDE\xAD\xB3\xCA\xC1\xC6\xC1",  // "ﾆｼﾞｭｳﾊﾁﾆﾁ"
     "Jan/28/2027", "2027 \xC8\xDD \xB2\xC1\xB6\xDE\xC2 \xC6\xBC\xDE\xAD\xB3\xCA\xC1\xC6\xC1"},  // "2027 ﾈﾝ ｲﾁｶﾞﾂ ﾆｼﾞｭｳﾊﾁﾆﾁ"
    {R::kDay, K::kDate, "29", "\xC6\xBC\xDE\xAD\xB3\xB8\xC6\xC1",  // "ﾆｼﾞｭｳｸﾆﾁ"
     "Jan/29/2027", "2027 \xC8\xDD \xB2\xC1\xB6\xDE\xC2 \xC6\xBC\xDE\xAD\xB3\xB8\xC6\xC1"},  // "2027 ﾈﾝ ｲﾁｶﾞﾂ ﾆｼﾞｭｳｸﾆﾁ"
    {R::kDay, K::kDate, "30", "\xBB\xDD\xBC\xDE\xAD\xB3\xC6\xC1",  // "ｻﾝｼﾞｭｳﾆﾁ"
     "Jan/30/2027", "2027 \xC8\xDD \xB2\xC1\xB6\xDE\xC2 \xBB\xDD\xBC\xDE\xAD\xB3\xC6\xC1"},  // "2027 ﾈﾝ ｲﾁｶﾞﾂ ｻﾝｼﾞｭｳﾆﾁ"
    {R::kDay, K::kDate, "31", "\xBB\xDD\xBC\xDE\xAD\xB3\xB2\xC1\xC6\xC1",  // "ｻﾝｼﾞｭｳｲﾁﾆﾁ"
     "May/31/2027", "2027 \xC8\xDD \xBA\xDE\xB6\xDE\xC2 \xBB\xDD\xBC\xDE\xAD\xB3\xB2\xC1\xC6\xC1"},  // "2027 ﾈﾝ ｺﾞｶﾞﾂ ｻﾝｼﾞｭｳｲﾁﾆﾁ"
    // Times (HH:MM) as hours and minutes.
    {R::kHour, K::kTime, "0", "\xDA\xB2\xBC\xDE",  // "ﾚｲｼﾞ"
     "00:00", "\xDA\xB2\xBC\xDE \xDA\xB2\xCC\xDD"},  // "ﾚｲｼﾞ ﾚｲﾌﾝ"
    {R::kHour, K::kTime, "1", "\xB2\xC1\xBC\xDE",  // "ｲﾁｼﾞ"
     "01:01", "\xB2\xC1\xBC\xDE \xB2\xAF\xCC\xDF\xDD"},  // "ｲﾁｼﾞ ｲｯﾌﾟﾝ"
    {R::kHour, K::kTime, "2", "\xC6\xBC\xDE",  // "ﾆｼﾞ"
     "02:02", "\xC6\xBC\xDE \xC6\xCC\xDD"},  // "ﾆｼﾞ ﾆﾌﾝ"
    {R::kHour, K::kTime, "3", "\xBB\xDD\xBC\xDE",  // "ｻﾝｼﾞ"
     "03:03", "\xBB\xDD\xBC\xDE \xBB\xDD\xCC\xDF\xDD"},  // "ｻﾝｼﾞ ｻﾝﾌﾟﾝ"
    {R::kHour, K::kTime, "4", "\xD6\xBC\xDE",  // "ﾖｼﾞ"
     "04:04", "\xD6\xBC\xDE \xD6\xDD\xCC\xDF\xDD"},  // "ﾖｼﾞ ﾖﾝﾌﾟﾝ"
    {R::kHour, K::kTime, "5", "\xBA\xDE\xBC\xDE",  // "ｺﾞｼﾞ"
     "05:05", "\xBA\xDE\xBC\xDE \xBA\xDE\xCC\xDD"},  // "ｺﾞｼﾞ ｺﾞﾌﾝ"
    {R::kHour, K::kTime, "6", "\xDB\xB8\xBC\xDE",  // "ﾛｸｼﾞ"
     "06:06", "\xDB\xB8\xBC\xDE \xDB\xAF\xCC\xDF\xDD"},  // "ﾛｸｼﾞ ﾛｯﾌﾟﾝ"
    {R::kHour, K::kTime, "7", "\xBC\xC1\xBC\xDE",  // "ｼﾁｼﾞ"
     "07:07", "\xBC\xC1\xBC\xDE \xC5\xC5\xCC\xDD"},  // "ｼﾁｼﾞ ﾅﾅﾌﾝ"
    {R::kHour, K::kTime, "8", "\xCA\xC1\xBC\xDE",  // "ﾊﾁｼﾞ"
     "08:08", "\xCA\xC1\xBC\xDE \xCA\xAF\xCC\xDF\xDD"},  // "ﾊﾁｼﾞ ﾊｯﾌﾟﾝ"
    {R::kHour, K::kTime, "9", "\xB8\xBC\xDE",  // "ｸｼﾞ"
     "09:09", "\xB8\xBC\xDE \xB7\xAD\xB3\xCC\xDD"},  // "ｸｼﾞ ｷｭｳﾌﾝ"
    {R::kHour, K::kTime, "10", "\xBC\xDE\xAD\xB3\xBC\xDE",  // "ｼﾞｭｳｼﾞ"
     "10:10", "\xBC\xDE\xAD\xB3\xBC\xDE \xBC\xDE\xAF\xCC\xDF\xDD"},  // "ｼﾞｭｳｼﾞ ｼﾞｯﾌﾟﾝ"
    {R::kHour, K::kTime, "11", "\xBC\xDE\xAD\xB3\xB2\xC1\xBC\xDE",  // "ｼﾞｭｳｲﾁｼﾞ"
     "11:11", "\xBC\xDE\xAD\xB3\xB2\xC1\xBC\xDE \xBC\xDE\xAD\xB3\xB2\xAF\xCC\xDF\xDD"},  // "ｼﾞｭｳｲﾁｼﾞ ｼﾞｭｳｲｯﾌﾟﾝ"
    {R::kHour, K::kTime, "12", "\xBC\xDE\xAD\xB3\xC6\xBC\xDE",  // "ｼﾞｭｳﾆｼﾞ"
     "12:34", "\xBC\xDE\xAD\xB3\xC6\xBC\xDE \xBB\xDD\xBC\xDE\xAD\xB3\xD6\xDD\xCC\xDF\xDD"},  // "ｼﾞｭｳﾆｼﾞ ｻﾝｼﾞｭｳﾖﾝﾌﾟﾝ"
    {R::kHour, K::kTime, "13", "\xBC\xDE\xAD\xB3\xBB\xDD\xBC\xDE",  // "ｼﾞｭｳｻﾝｼﾞ"
     "13:20", "\xBC\xDE\xAD\xB3\xBB\xDD\xBC\xDE \xC6\xBC\xDE\xAF\xCC\xDF\xDD"},  // "ｼﾞｭｳｻﾝｼﾞ ﾆｼﾞｯﾌﾟﾝ"
    {R::kHour, K::kTime, "14", "\xBC\xDE\xAD\xB3\xD6\xBC\xDE",  // "ｼﾞｭｳﾖｼﾞ"
     "14:30", "\xBC\xDE\xAD\xB3\xD6\xBC\xDE \xBB\xDD\xBC\xDE\xAF\xCC\xDF\xDD"},  // "ｼﾞｭｳﾖｼﾞ ｻﾝｼﾞｯﾌﾟﾝ"
    {R::kHour, K::kTime, "15", "\xBC\xDE\xAD\xB3\xBA\xDE\xBC\xDE",  // "ｼﾞｭｳｺﾞｼﾞ"
     "15:40", "\xBC\xDE\xAD\xB3\xBA\xDE\xBC\xDE \xD6\xDD\xBC\xDE\xAF\xCC\xDF\xDD"},  // "ｼﾞｭｳｺﾞｼﾞ ﾖﾝｼﾞｯﾌﾟﾝ"
    {R::kHour, K::kTime, "16", "\xBC\xDE\xAD\xB3\xDB\xB8\xBC\xDE",  // "ｼﾞｭｳﾛｸｼﾞ"
     "16:50", "\xBC\xDE\xAD\xB3\xDB\xB8\xBC\xDE \xBA\xDE\xBC\xDE\xAF\xCC\xDF\xDD"},  // "ｼﾞｭｳﾛｸｼﾞ ｺﾞｼﾞｯﾌﾟﾝ"
    {R::kHour, K::kTime, "17", "\xBC\xDE\xAD\xB3\xBC\xC1\xBC\xDE",  // "ｼﾞｭｳｼﾁｼﾞ"
     "17:59", "\xBC\xDE\xAD\xB3\xBC\xC1\xBC\xDE \xBA\xDE\xBC\xDE\xAD\xB3\xB7\xAD\xB3\xCC\xDD"},  // "ｼﾞｭｳｼﾁｼﾞ ｺﾞｼﾞｭｳｷｭｳﾌﾝ"
    {R::kHour, K::kTime, "18", "\xBC\xDE\xAD\xB3\xCA\xC1\xBC\xDE",  // "ｼﾞｭｳﾊﾁｼﾞ"
     "18:05", "\xBC\xDE\xAD\xB3\xCA\xC1\xBC\xDE \xBA\xDE\xCC\xDD"},  // "ｼﾞｭｳﾊﾁｼﾞ ｺﾞﾌﾝ"
    {R::kHour, K::kTime, "19", "\xBC\xDE\xAD\xB3\xB8\xBC\xDE",  // "ｼﾞｭｳｸｼﾞ"
     "19:05", "\xBC\xDE\xAD\xB3\xB8\xBC\xDE \xBA\xDE\xCC\xDD"},  // "ｼﾞｭｳｸｼﾞ ｺﾞﾌﾝ"
    {R::kHour, K::kTime, "20", "\xC6\xBC\xDE\xAD\xB3\xBC\xDE",  // "ﾆｼﾞｭｳｼﾞ"
     "20:05", "\xC6\xBC\xDE\xAD\xB3\xBC\xDE \xBA\xDE\xCC\xDD"},  // "ﾆｼﾞｭｳｼﾞ ｺﾞﾌﾝ"
    {R::kHour, K::kTime, "21", "\xC6\xBC\xDE\xAD\xB3\xB2\xC1\xBC\xDE",  // "ﾆｼﾞｭｳｲﾁｼﾞ"
     "21:05", "\xC6\xBC\xDE\xAD\xB3\xB2\xC1\xBC\xDE \xBA\xDE\xCC\xDD"},  // "ﾆｼﾞｭｳｲﾁｼﾞ ｺﾞﾌﾝ"
    {R::kHour, K::kTime, "22", "\xC6\xBC\xDE\xAD\xB3\xC6\xBC\xDE",  // "ﾆｼﾞｭｳﾆｼﾞ"
     "22:05", "\xC6\xBC\xDE\xAD\xB3\xC6\xBC\xDE \xBA\xDE\xCC\xDD"},  // "ﾆｼﾞｭｳﾆｼﾞ ｺﾞﾌﾝ"
    {R::kHour, K::kTime, "23", "\xC6\xBC\xDE\xAD\xB3\xBB\xDD\xBC\xDE",  // "ﾆｼﾞｭｳｻﾝｼﾞ"
     "23:05", "\xC6\xBC\xDE\xAD\xB3\xBB\xDD\xBC\xDE \xBA\xDE\xCC\xDD"},  // "ﾆｼﾞｭｳｻﾝｼﾞ ｺﾞﾌﾝ"
    {R::kMinuteOnes, K::kTime, "1", "\xB2\xAF\xCC\xDF\xDD",  // "ｲｯﾌﾟﾝ"
     "01:01", "\xB2\xC1\xBC\xDE \xB2\xAF\xCC\xDF\xDD"},  // "ｲﾁｼﾞ ｲｯﾌﾟﾝ"
    {R::kMinuteOnes, K::kTime, "2", "\xC6\xCC\xDD",  // "ﾆﾌﾝ"
     "02:02", "\xC6\xBC\xDE \xC6\xCC\xDD"},  // "ﾆｼﾞ ﾆﾌﾝ"
    {R::kMinuteOnes, K::kTime, "3", "\xBB\xDD\xCC\xDF\xDD",  // "ｻﾝﾌﾟﾝ"
     "03:03", "\xBB\xDD\xBC\xDE \xBB\xDD\xCC\xDF\xDD"},  // "ｻﾝｼﾞ ｻﾝﾌﾟﾝ"
    {R::kMinuteOnes, K::kTime, "4", "\xD6\xDD\xCC\xDF\xDD",  // "ﾖﾝﾌﾟﾝ"
     "12:34", "\xBC\xDE\xAD\xB3\xC6\xBC\xDE \xBB\xDD\xBC\xDE\xAD\xB3\xD6\xDD\xCC\xDF\xDD"},  // "ｼﾞｭｳﾆｼﾞ ｻﾝｼﾞｭｳﾖﾝﾌﾟﾝ"
    {R::kMinuteOnes, K::kTime, "5", "\xBA\xDE\xCC\xDD",  // "ｺﾞﾌﾝ"
     "05:05", "\xBA\xDE\xBC\xDE \xBA\xDE\xCC\xDD"},  // "ｺﾞｼﾞ ｺﾞﾌﾝ"
    {R::kMinuteOnes, K::kTime, "6", "\xDB\xAF\xCC\xDF\xDD",  // "ﾛｯﾌﾟﾝ"
     "06:06", "\xDB\xB8\xBC\xDE \xDB\xAF\xCC\xDF\xDD"},  // "ﾛｸｼﾞ ﾛｯﾌﾟﾝ"
    {R::kMinuteOnes, K::kTime, "7", "\xC5\xC5\xCC\xDD",  // "ﾅﾅﾌﾝ"
     "07:07", "\xBC\xC1\xBC\xDE \xC5\xC5\xCC\xDD"},  // "ｼﾁｼﾞ ﾅﾅﾌﾝ"
    {R::kMinuteOnes, K::kTime, "8", "\xCA\xAF\xCC\xDF\xDD",  // "ﾊｯﾌﾟﾝ"
     "08:08", "\xCA\xC1\xBC\xDE \xCA\xAF\xCC\xDF\xDD"},  // "ﾊﾁｼﾞ ﾊｯﾌﾟﾝ"
    {R::kMinuteOnes, K::kTime, "9", "\xB7\xAD\xB3\xCC\xDD",  // "ｷｭｳﾌﾝ"
     "17:59", "\xBC\xDE\xAD\xB3\xBC\xC1\xBC\xDE \xBA\xDE\xBC\xDE\xAD\xB3\xB7\xAD\xB3\xCC\xDD"},  // "ｼﾞｭｳｼﾁｼﾞ ｺﾞｼﾞｭｳｷｭｳﾌﾝ"
    {R::kMinuteTens, K::kTime, "1", "\xBC\xDE\xAD\xB3",  // "ｼﾞｭｳ"
     "11:11", "\xBC\xDE\xAD\xB3\xB2\xC1\xBC\xDE \xBC\xDE\xAD\xB3\xB2\xAF\xCC\xDF\xDD"},  // "ｼﾞｭｳｲﾁｼﾞ ｼﾞｭｳｲｯﾌﾟﾝ"
    {R::kMinuteTens, K::kTime, "2", "\xC6\xBC\xDE\xAD\xB3",  // "ﾆｼﾞｭｳ"
     "10:21", "\xBC\xDE\xAD\xB3\xBC\xDE \xC6\xBC\xDE\xAD\xB3\xB2\xAF\xCC\xDF\xDD"},  // "ｼﾞｭｳｼﾞ ﾆｼﾞｭｳｲｯﾌﾟﾝ"
    {R::kMinuteTens, K::kTime, "3", "\xBB\xDD\xBC\xDE\xAD\xB3",  // "ｻﾝｼﾞｭｳ"
     "12:34", "\xBC\xDE\xAD\xB3\xC6\xBC\xDE \xBB\xDD\xBC\xDE\xAD\xB3\xD6\xDD\xCC\xDF\xDD"},  // "ｼﾞｭｳﾆｼﾞ ｻﾝｼﾞｭｳﾖﾝﾌﾟﾝ"
    {R::kMinuteTens, K::kTime, "4", "\xD6\xDD\xBC\xDE\xAD\xB3",  // "ﾖﾝｼﾞｭｳ"
     "10:45", "\xBC\xDE\xAD\xB3\xBC\xDE \xD6\xDD\xBC\xDE\xAD\xB3\xBA\xDE\xCC\xDD"},  // "ｼﾞｭｳｼﾞ ﾖﾝｼﾞｭｳｺﾞﾌﾝ"
    {R::kMinuteTens, K::kTime, "5", "\xBA\xDE\xBC\xDE\xAD\xB3",  // "ｺﾞｼﾞｭｳ"
     "17:59", "\xBC\xDE\xAD\xB3\xBC\xC1\xBC\xDE \xBA\xDE\xBC\xDE\xAD\xB3\xB7\xAD\xB3\xCC\xDD"},  // "ｼﾞｭｳｼﾁｼﾞ ｺﾞｼﾞｭｳｷｭｳﾌﾝ"
    {R::kMinuteEven, K::kTime, "0", "\xDA\xB2\xCC\xDD",  // "ﾚｲﾌﾝ"
     "00:00", "\xDA\xB2\xBC\xDE \xDA\xB2\xCC\xDD"},  // "ﾚｲｼﾞ ﾚｲﾌﾝ"
    {R::kMinuteEven, K::kTime, "10", "\xBC\xDE\xAF\xCC\xDF\xDD",  // "ｼﾞｯﾌﾟﾝ"
     "10:10", "\xBC\xDE\xAD\xB3\xBC\xDE \xBC\xDE\xAF\xCC\xDF\xDD"},  // "ｼﾞｭｳｼﾞ ｼﾞｯﾌﾟﾝ"
    {R::kMinuteEven, K::kTime, "20", "\xC6\xBC\xDE\xAF\xCC\xDF\xDD",  // "ﾆｼﾞｯﾌﾟﾝ"
     "13:20", "\xBC\xDE\xAD\xB3\xBB\xDD\xBC\xDE \xC6\xBC\xDE\xAF\xCC\xDF\xDD"},  // "ｼﾞｭｳｻﾝｼﾞ ﾆｼﾞｯﾌﾟﾝ"
    {R::kMinuteEven, K::kTime, "30", "\xBB\xDD\xBC\xDE\xAF\xCC\xDF\xDD",  // "ｻﾝｼﾞｯﾌﾟﾝ"
     "14:30", "\xBC\xDE\xAD\xB3\xD6\xBC\xDE \xBB\xDD\xBC\xDE\xAF\xCC\xDF\xDD"},  // "ｼﾞｭｳﾖｼﾞ ｻﾝｼﾞｯﾌﾟﾝ"
    {R::kMinuteEven, K::kTime, "40", "\xD6\xDD\xBC\xDE\xAF\xCC\xDF\xDD",  // "ﾖﾝｼﾞｯﾌﾟﾝ"
     "15:40", "\xBC\xDE\xAD\xB3\xBA\xDE\xBC\xDE \xD6\xDD\xBC\xDE\xAF\xCC\xDF\xDD"},  // "ｼﾞｭｳｺﾞｼﾞ ﾖﾝｼﾞｯﾌﾟﾝ"
    {R::kMinuteEven, K::kTime, "50", "\xBA\xDE\xBC\xDE\xAF\xCC\xDF\xDD",  // "ｺﾞｼﾞｯﾌﾟﾝ"
     "16:50", "\xBC\xDE\xAD\xB3\xDB\xB8\xBC\xDE \xBA\xDE\xBC\xDE\xAF\xCC\xDF\xDD"},  // "ｼﾞｭｳﾛｸｼﾞ ｺﾞｼﾞｯﾌﾟﾝ"
    // A word of a name or a place written in romaji (Hepburn, and the other
    // common spellings), said in katakana; longest syllable first.
    {R::kRomaji, K::kName, "A", "\xB1",  // "ｱ"
     "ANO", "\xB1\xC9"},  // "ｱﾉ"
    {R::kRomaji, K::kName, "I", "\xB2",  // "ｲ"
     "INO", "\xB2\xC9"},  // "ｲﾉ"
    {R::kRomaji, K::kName, "U", "\xB3",  // "ｳ"
     "UNO", "\xB3\xC9"},  // "ｳﾉ"
    {R::kRomaji, K::kName, "E", "\xB4",  // "ｴ"
     "ENO", "\xB4\xC9"},  // "ｴﾉ"
    {R::kRomaji, K::kName, "O", "\xB5",  // "ｵ"
     "ONO", "\xB5\xC9"},  // "ｵﾉ"
    {R::kRomaji, K::kName, "KA", "\xB6",  // "ｶ"
     "KA", "\xB6"},  // "ｶ"
    {R::kRomaji, K::kName, "KI", "\xB7",  // "ｷ"
     "KI", "\xB7"},  // "ｷ"
    {R::kRomaji, K::kName, "KU", "\xB8",  // "ｸ"
     "KU", "\xB8"},  // "ｸ"
    {R::kRomaji, K::kName, "KE", "\xB9",  // "ｹ"
     "KE", "\xB9"},  // "ｹ"
    {R::kRomaji, K::kName, "KO", "\xBA",  // "ｺ"
     "KO", "\xBA"},  // "ｺ"
    {R::kRomaji, K::kName, "GA", "\xB6\xDE",  // "ｶﾞ"
     "GA", "\xB6\xDE"},  // "ｶﾞ"
    {R::kRomaji, K::kName, "GI", "\xB7\xDE",  // "ｷﾞ"
     "GI", "\xB7\xDE"},  // "ｷﾞ"
    {R::kRomaji, K::kName, "GU", "\xB8\xDE",  // "ｸﾞ"
     "GU", "\xB8\xDE"},  // "ｸﾞ"
    {R::kRomaji, K::kName, "GE", "\xB9\xDE",  // "ｹﾞ"
     "GE", "\xB9\xDE"},  // "ｹﾞ"
    {R::kRomaji, K::kName, "GO", "\xBA\xDE",  // "ｺﾞ"
     "GO", "\xBA\xDE"},  // "ｺﾞ"
    {R::kRomaji, K::kName, "SA", "\xBB",  // "ｻ"
     "SA", "\xBB"},  // "ｻ"
    {R::kRomaji, K::kName, "SU", "\xBD",  // "ｽ"
     "SU", "\xBD"},  // "ｽ"
    {R::kRomaji, K::kName, "SE", "\xBE",  // "ｾ"
     "SE", "\xBE"},  // "ｾ"
    {R::kRomaji, K::kName, "SO", "\xBF",  // "ｿ"
     "SO", "\xBF"},  // "ｿ"
    {R::kRomaji, K::kName, "ZA", "\xBB\xDE",  // "ｻﾞ"
     "ZA", "\xBB\xDE"},  // "ｻﾞ"
    {R::kRomaji, K::kName, "ZU", "\xBD\xDE",  // "ｽﾞ"
     "ZU", "\xBD\xDE"},  // "ｽﾞ"
    {R::kRomaji, K::kName, "ZE", "\xBE\xDE",  // "ｾﾞ"
     "ZE", "\xBE\xDE"},  // "ｾﾞ"
    {R::kRomaji, K::kName, "ZO", "\xBF\xDE",  // "ｿﾞ"
     "ZO", "\xBF\xDE"},  // "ｿﾞ"
    {R::kRomaji, K::kName, "TA", "\xC0",  // "ﾀ"
     "TARO", "\xC0\xDB"},  // "ﾀﾛ"
    {R::kRomaji, K::kName, "TE", "\xC3",  // "ﾃ"
     "TE", "\xC3"},  // "ﾃ"
    {R::kRomaji, K::kName, "TO", "\xC4",  // "ﾄ"
     "TO", "\xC4"},  // "ﾄ"
    {R::kRomaji, K::kName, "DA", "\xC0\xDE",  // "ﾀﾞ"
     "DA", "\xC0\xDE"},  // "ﾀﾞ"
    {R::kRomaji, K::kName, "DE", "\xC3\xDE",  // "ﾃﾞ"
     "DE", "\xC3\xDE"},  // "ﾃﾞ"
    {R::kRomaji, K::kName, "DO", "\xC4\xDE",  // "ﾄﾞ"
     "DO", "\xC4\xDE"},  // "ﾄﾞ"
    {R::kRomaji, K::kName, "NA", "\xC5",  // "ﾅ"
     "NA", "\xC5"},  // "ﾅ"
    {R::kRomaji, K::kName, "NI", "\xC6",  // "ﾆ"
     "NI", "\xC6"},  // "ﾆ"
    {R::kRomaji, K::kName, "NU", "\xC7",  // "ﾇ"
     "NU", "\xC7"},  // "ﾇ"
    {R::kRomaji, K::kName, "NE", "\xC8",  // "ﾈ"
     "NE", "\xC8"},  // "ﾈ"
    {R::kRomaji, K::kName, "NO", "\xC9",  // "ﾉ"
     "NO", "\xC9"},  // "ﾉ"
    {R::kRomaji, K::kName, "HA", "\xCA",  // "ﾊ"
     "HA", "\xCA"},  // "ﾊ"
    {R::kRomaji, K::kName, "HI", "\xCB",  // "ﾋ"
     "HI", "\xCB"},  // "ﾋ"
    {R::kRomaji, K::kName, "HE", "\xCD",  // "ﾍ"
     "HE", "\xCD"},  // "ﾍ"
    {R::kRomaji, K::kName, "HO", "\xCE",  // "ﾎ"
     "HO", "\xCE"},  // "ﾎ"
    {R::kRomaji, K::kName, "BA", "\xCA\xDE",  // "ﾊﾞ"
     "BA", "\xCA\xDE"},  // "ﾊﾞ"
    {R::kRomaji, K::kName, "BI", "\xCB\xDE",  // "ﾋﾞ"
     "BI", "\xCB\xDE"},  // "ﾋﾞ"
    {R::kRomaji, K::kName, "BU", "\xCC\xDE",  // "ﾌﾞ"
     "BU", "\xCC\xDE"},  // "ﾌﾞ"
    {R::kRomaji, K::kName, "BE", "\xCD\xDE",  // "ﾍﾞ"
     "BE", "\xCD\xDE"},  // "ﾍﾞ"
    {R::kRomaji, K::kName, "BO", "\xCE\xDE",  // "ﾎﾞ"
     "BO", "\xCE\xDE"},  // "ﾎﾞ"
    {R::kRomaji, K::kName, "PA", "\xCA\xDF",  // "ﾊﾟ"
     "PA", "\xCA\xDF"},  // "ﾊﾟ"
    {R::kRomaji, K::kName, "PI", "\xCB\xDF",  // "ﾋﾟ"
     "PI", "\xCB\xDF"},  // "ﾋﾟ"
    {R::kRomaji, K::kName, "PU", "\xCC\xDF",  // "ﾌﾟ"
     "PU", "\xCC\xDF"},  // "ﾌﾟ"
    {R::kRomaji, K::kName, "PE", "\xCD\xDF",  // "ﾍﾟ"
     "PE", "\xCD\xDF"},  // "ﾍﾟ"
    {R::kRomaji, K::kName, "PO", "\xCE\xDF",  // "ﾎﾟ"
     "PO", "\xCE\xDF"},  // "ﾎﾟ"
    {R::kRomaji, K::kName, "MA", "\xCF",  // "ﾏ"
     "MA", "\xCF"},  // "ﾏ"
    {R::kRomaji, K::kName, "MI", "\xD0",  // "ﾐ"
     "MI", "\xD0"},  // "ﾐ"
    {R::kRomaji, K::kName, "MU", "\xD1",  // "ﾑ"
     "MU", "\xD1"},  // "ﾑ"
    {R::kRomaji, K::kName, "ME", "\xD2",  // "ﾒ"
     "ME", "\xD2"},  // "ﾒ"
    {R::kRomaji, K::kName, "MO", "\xD3",  // "ﾓ"
     "MO", "\xD3"},  // "ﾓ"
    {R::kRomaji, K::kName, "YA", "\xD4",  // "ﾔ"
     "YA", "\xD4"},  // "ﾔ"
    {R::kRomaji, K::kName, "YU", "\xD5",  // "ﾕ"
     "YU", "\xD5"},  // "ﾕ"
    {R::kRomaji, K::kName, "YO", "\xD6",  // "ﾖ"
     "YO", "\xD6"},  // "ﾖ"
    {R::kRomaji, K::kName, "RA", "\xD7",  // "ﾗ"
     "RA", "\xD7"},  // "ﾗ"
    {R::kRomaji, K::kName, "RI", "\xD8",  // "ﾘ"
     "RI", "\xD8"},  // "ﾘ"
    {R::kRomaji, K::kName, "RU", "\xD9",  // "ﾙ"
     "RU", "\xD9"},  // "ﾙ"
    {R::kRomaji, K::kName, "RE", "\xDA",  // "ﾚ"
     "RE", "\xDA"},  // "ﾚ"
    {R::kRomaji, K::kName, "RO", "\xDB",  // "ﾛ"
     "RO", "\xDB"},  // "ﾛ"
    {R::kRomaji, K::kName, "WA", "\xDC",  // "ﾜ"
     "WA", "\xDC"},  // "ﾜ"
    {R::kRomaji, K::kName, "WO", "\xA6",  // "ｦ"
     "WO", "\xA6"},  // "ｦ"
    {R::kRomaji, K::kName, "SHI", "\xBC",  // "ｼ"
     "SHINJUKU", "\xBC\xDD\xBC\xDE\xAD\xB8"},  // "ｼﾝｼﾞｭｸ"
    {R::kRomaji, K::kName, "CHI", "\xC1",  // "ﾁ"
     "CHI", "\xC1"},  // "ﾁ"
    {R::kRomaji, K::kName, "TSU", "\xC2",  // "ﾂ"
     "TSU", "\xC2"},  // "ﾂ"
    {R::kRomaji, K::kName, "FU", "\xCC",  // "ﾌ"
     "FU", "\xCC"},  // "ﾌ"
    {R::kRomaji, K::kName, "JI", "\xBC\xDE",  // "ｼﾞ"
     "JI", "\xBC\xDE"},  // "ｼﾞ"
    {R::kRomaji, K::kName, "SI", "\xBC",  // "ｼ"
     "SI", "\xBC"},  // "ｼ"
    {R::kRomaji, K::kName, "TI", "\xC1",  // "ﾁ"
     "TI", "\xC1"},  // "ﾁ"
    {R::kRomaji, K::kName, "TU", "\xC2",  // "ﾂ"
     "TU", "\xC2"},  // "ﾂ"
    {R::kRomaji, K::kName, "HU", "\xCC",  // "ﾌ"
     "HU", "\xCC"},  // "ﾌ"
    {R::kRomaji, K::kName, "ZI", "\xBC\xDE",  // "ｼﾞ"
     "ZI", "\xBC\xDE"},  // "ｼﾞ"
    {R::kRomaji, K::kName, "DI", "\xC1\xDE",  // "ﾁﾞ"
     "DI", "\xC1\xDE"},  // "ﾁﾞ"
    {R::kRomaji, K::kName, "DU", "\xC2\xDE",  // "ﾂﾞ"
     "DU", "\xC2\xDE"},  // "ﾂﾞ"
    {R::kRomaji, K::kName, "KYA", "\xB7\xAC",  // "ｷｬ"
     "KYA", "\xB7\xAC"},  // "ｷｬ"
    {R::kRomaji, K::kName, "KYU", "\xB7\xAD",  // "ｷｭ"
     "KYU", "\xB7\xAD"},  // "ｷｭ"
    {R::kRomaji, K::kName, "KYO", "\xB7\xAE",  // "ｷｮ"
     "TOKYO", "\xC4\xB7\xAE"},  // "ﾄｷｮ"
    {R::kRomaji, K::kName, "GYA", "\xB7\xDE\xAC",  // "ｷﾞｬ"
     "GYA", "\xB7\xDE\xAC"},  // "ｷﾞｬ"
    {R::kRomaji, K::kName, "GYU", "\xB7\xDE\xAD",  // "ｷﾞｭ"
     "GYU", "\xB7\xDE\xAD"},  // "ｷﾞｭ"
    {R::kRomaji, K::kName, "GYO", "\xB7\xDE\xAE",  // "ｷﾞｮ"
     "GYO", "\xB7\xDE\xAE"},  // "ｷﾞｮ"
    {R::kRomaji, K::kName, "NYA", "\xC6\xAC",  // "ﾆｬ"
     "NYA", "\xC6\xAC"},  // "ﾆｬ"
    {R::kRomaji, K::kName, "NYU", "\xC6\xAD",  // "ﾆｭ"
     "NYU", "\xC6\xAD"},  // "ﾆｭ"
    {R::kRomaji, K::kName, "NYO", "\xC6\xAE",  // "ﾆｮ"
     "NYO", "\xC6\xAE"},  // "ﾆｮ"
    {R::kRomaji, K::kName, "HYA", "\xCB\xAC",  // "ﾋｬ"
     "HYA", "\xCB\xAC"},  // "ﾋｬ"
    {R::kRomaji, K::kName, "HYU", "\xCB\xAD",  // "ﾋｭ"
     "HYU", "\xCB\xAD"},  // "ﾋｭ"
    {R::kRomaji, K::kName, "HYO", "\xCB\xAE",  // "ﾋｮ"
     "HYO", "\xCB\xAE"},  // "ﾋｮ"
    {R::kRomaji, K::kName, "BYA", "\xCB\xDE\xAC",  // "ﾋﾞｬ"
     "BYA", "\xCB\xDE\xAC"},  // "ﾋﾞｬ"
    {R::kRomaji, K::kName, "BYU", "\xCB\xDE\xAD",  // "ﾋﾞｭ"
     "BYU", "\xCB\xDE\xAD"},  // "ﾋﾞｭ"
    {R::kRomaji, K::kName, "BYO", "\xCB\xDE\xAE",  // "ﾋﾞｮ"
     "BYO", "\xCB\xDE\xAE"},  // "ﾋﾞｮ"
    {R::kRomaji, K::kName, "PYA", "\xCB\xDF\xAC",  // "ﾋﾟｬ"
     "PYA", "\xCB\xDF\xAC"},  // "ﾋﾟｬ"
    {R::kRomaji, K::kName, "PYU", "\xCB\xDF\xAD",  // "ﾋﾟｭ"
     "PYU", "\xCB\xDF\xAD"},  // "ﾋﾟｭ"
    {R::kRomaji, K::kName, "PYO", "\xCB\xDF\xAE",  // "ﾋﾟｮ"
     "PYO", "\xCB\xDF\xAE"},  // "ﾋﾟｮ"
    {R::kRomaji, K::kName, "MYA", "\xD0\xAC",  // "ﾐｬ"
     "MYA", "\xD0\xAC"},  // "ﾐｬ"
    {R::kRomaji, K::kName, "MYU", "\xD0\xAD",  // "ﾐｭ"
     "MYU", "\xD0\xAD"},  // "ﾐｭ"
    {R::kRomaji, K::kName, "MYO", "\xD0\xAE",  // "ﾐｮ"
     "MYO", "\xD0\xAE"},  // "ﾐｮ"
    {R::kRomaji, K::kName, "RYA", "\xD8\xAC",  // "ﾘｬ"
     "RYA", "\xD8\xAC"},  // "ﾘｬ"
    {R::kRomaji, K::kName, "RYU", "\xD8\xAD",  // "ﾘｭ"
     "RYU", "\xD8\xAD"},  // "ﾘｭ"
    {R::kRomaji, K::kName, "RYO", "\xD8\xAE",  // "ﾘｮ"
     "RYO", "\xD8\xAE"},  // "ﾘｮ"
    {R::kRomaji, K::kName, "SHA", "\xBC\xAC",  // "ｼｬ"
     "SHA", "\xBC\xAC"},  // "ｼｬ"
    {R::kRomaji, K::kName, "SHU", "\xBC\xAD",  // "ｼｭ"
     "SHU", "\xBC\xAD"},  // "ｼｭ"
    {R::kRomaji, K::kName, "SHO", "\xBC\xAE",  // "ｼｮ"
     "SHO", "\xBC\xAE"},  // "ｼｮ"
    {R::kRomaji, K::kName, "CHA", "\xC1\xAC",  // "ﾁｬ"
     "CHA", "\xC1\xAC"},  // "ﾁｬ"
    {R::kRomaji, K::kName, "CHU", "\xC1\xAD",  // "ﾁｭ"
     "CHU", "\xC1\xAD"},  // "ﾁｭ"
    {R::kRomaji, K::kName, "CHO", "\xC1\xAE",  // "ﾁｮ"
     "CHO", "\xC1\xAE"},  // "ﾁｮ"
    {R::kRomaji, K::kName, "JA", "\xBC\xDE\xAC",  // "ｼﾞｬ"
     "JA", "\xBC\xDE\xAC"},  // "ｼﾞｬ"
    {R::kRomaji, K::kName, "JU", "\xBC\xDE\xAD",  // "ｼﾞｭ"
     "JU", "\xBC\xDE\xAD"},  // "ｼﾞｭ"
    {R::kRomaji, K::kName, "JO", "\xBC\xDE\xAE",  // "ｼﾞｮ"
     "JO", "\xBC\xDE\xAE"},  // "ｼﾞｮ"
    {R::kRomaji, K::kName, "SYA", "\xBC\xAC",  // "ｼｬ"
     "SYA", "\xBC\xAC"},  // "ｼｬ"
    {R::kRomaji, K::kName, "SYU", "\xBC\xAD",  // "ｼｭ"
     "SYU", "\xBC\xAD"},  // "ｼｭ"
    {R::kRomaji, K::kName, "SYO", "\xBC\xAE",  // "ｼｮ"
     "SYO", "\xBC\xAE"},  // "ｼｮ"
    {R::kRomaji, K::kName, "TYA", "\xC1\xAC",  // "ﾁｬ"
     "TYA", "\xC1\xAC"},  // "ﾁｬ"
    {R::kRomaji, K::kName, "TYU", "\xC1\xAD",  // "ﾁｭ"
     "TYU", "\xC1\xAD"},  // "ﾁｭ"
    {R::kRomaji, K::kName, "TYO", "\xC1\xAE",  // "ﾁｮ"
     "TYO", "\xC1\xAE"},  // "ﾁｮ"
    {R::kRomaji, K::kName, "ZYA", "\xBC\xDE\xAC",  // "ｼﾞｬ"
     "ZYA", "\xBC\xDE\xAC"},  // "ｼﾞｬ"
    {R::kRomaji, K::kName, "ZYU", "\xBC\xDE\xAD",  // "ｼﾞｭ"
     "ZYU", "\xBC\xDE\xAD"},  // "ｼﾞｭ"
    {R::kRomaji, K::kName, "ZYO", "\xBC\xDE\xAE",  // "ｼﾞｮ"
     "ZYO", "\xBC\xDE\xAE"},  // "ｼﾞｮ"
    {R::kRomaji, K::kName, "JYA", "\xBC\xDE\xAC",  // "ｼﾞｬ"
     "JYA", "\xBC\xDE\xAC"},  // "ｼﾞｬ"
    {R::kRomaji, K::kName, "JYU", "\xBC\xDE\xAD",  // "ｼﾞｭ"
     "JYU", "\xBC\xDE\xAD"},  // "ｼﾞｭ"
    {R::kRomaji, K::kName, "JYO", "\xBC\xDE\xAE",  // "ｼﾞｮ"
     "JYO", "\xBC\xDE\xAE"},  // "ｼﾞｮ"
    {R::kRomaji, K::kName, "SHE", "\xBC\xAA",  // "ｼｪ"
     "SHE", "\xBC\xAA"},  // "ｼｪ"
    {R::kRomaji, K::kName, "CHE", "\xC1\xAA",  // "ﾁｪ"
     "CHE", "\xC1\xAA"},  // "ﾁｪ"
    {R::kRomaji, K::kName, "JE", "\xBC\xDE\xAA",  // "ｼﾞｪ"
     "JE", "\xBC\xDE\xAA"},  // "ｼﾞｪ"
    {R::kRomaji, K::kName, "N", "\xDD",  // "ﾝ"
     "KANDA", "\xB6\xDD\xC0\xDE"},  // "ｶﾝﾀﾞ"
    // The rules of the code itself.
    {R::kCode, K::kText, "a blank where Latin letters or digits meet kana or kanji", "",
     "\xC3\xDE\xB0\xC0 30\xB9\xDD ABC\xB8\xD7\xCC\xDE",  // "ﾃﾞｰﾀ 30ｹﾝ ABCｸﾗﾌﾞ"
     "\xC3\xDE\xB0\xC0 30 \xB9\xDD A B C \xB8\xD7\xCC\xDE"},  // "ﾃﾞｰﾀ 30 ｹﾝ A B C ｸﾗﾌﾞ"
    {R::kCode, K::kText, "labels among other words are said as words", "",
     "\xC3\xDE\xB0\xC0\xB6\xDE \xCC\xBF\xB8 Frq&Mode: hRS:",  // "ﾃﾞｰﾀｶﾞ ﾌｿｸ Frq&Mode: hRS:"
     "\xC3\xDE\xB0\xC0\xB6\xDE \xCC\xBF\xB8 \xBC\xAD\xB3\xCA\xBD\xB3\xC4 \xD3\xB0\xC4\xDE \xCB\xBD\xDE \xDA\xCE\xDF\xB0\xC4"},  // "ﾃﾞｰﾀｶﾞ ﾌｿｸ ｼｭｳﾊｽｳﾄ ﾓｰﾄﾞ ﾋｽﾞ ﾚﾎﾟｰﾄ"
    {R::kCode, K::kText, "a word no rule knows is spelled letter by letter", "",
     "xyz",
     "X Y Z"},
    {R::kCode, K::kText, "a number in a message is a quantity; a decimal point is \xC3\xDD", "",  // "a number in a message is a quantity; a decimal point is ﾃﾝ"
     "\xC3\xDE\xB0\xC0 120 \xB9\xDD 7.5",  // "ﾃﾞｰﾀ 120 ｹﾝ 7.5"
     "\xC3\xDE\xB0\xC0 120 \xB9\xDD 7 \xC3\xDD 5"},  // "ﾃﾞｰﾀ 120 ｹﾝ 7 ﾃﾝ 5"
    {R::kCode, K::kCall, "a call sign: every character on its own, \"/\" included", "",
     "7K1XYZ/1",
     "7 K 1 X Y Z \xBD\xD7\xAF\xBC\xAD 1"},  // "7 K 1 X Y Z ｽﾗｯｼｭ 1"
    {R::kCode, K::kCall, "a call sign in lower case is said in upper case", "",
     "ja1abc",
     "J A 1 A B C"},
    {R::kCode, K::kDigits, "a code or a report: digit by digit", "",
     "100103",
     "1 0 0 1 0 3"},
    {R::kCode, K::kGrid, "a grid locator: letters and digits one by one", "",
     "PM95vq",
     "P M 9 5 V Q"},
    {R::kCode, K::kFrqMode, "Frq&Mode: the whole MHz as a number, the rest digit by digit, then the mode", "",
     "1200.100_FM",
     "1200 \xC3\xDD 1 0 0 FM"},  // "1200 ﾃﾝ 1 0 0 FM"
    {R::kCode, K::kDate, "a date that is not Mmm/DD/YYYY is said as a message", "",
     "Foo/05/1994",
     "F O O \xBD\xD7\xAF\xBC\xAD 05 \xBD\xD7\xAF\xBC\xAD 1994"},  // "F O O ｽﾗｯｼｭ 05 ｽﾗｯｼｭ 1994"
    {R::kCode, K::kName, "in romaji a doubled consonant is a small \xC2, M before B, M or P is \xDD", "",  // "in romaji a doubled consonant is a small ﾂ, M before B, M or P is ﾝ"
     "SAPPORO SHIMBASHI MATCHA",
     "\xBB\xAF\xCE\xDF\xDB \xBC\xDD\xCA\xDE\xBC \xCF\xAF\xC1\xAC"},  // "ｻｯﾎﾟﾛ ｼﾝﾊﾞｼ ﾏｯﾁｬ"
    {R::kCode, K::kName, "a word that is no romaji is spelled; so is one letter", "",
     "MEMBER T.SUZUKI",
     "M E M B E R T \xC4\xDE\xAF\xC4 \xBD\xBD\xDE\xB7"},  // "M E M B E R T ﾄﾞｯﾄ ｽｽﾞｷ"
    {R::kCode, K::kName, "a name or a place: as a message, with the value's symbols", "",
     "ABC\xB8\xD7\xCC\xDE \x93\x8C\x8B\x9E",  // "ABCｸﾗﾌﾞ 東京"
     "A B C \xB8\xD7\xCC\xDE \x93\x8C\x8B\x9E"},  // "A B C ｸﾗﾌﾞ 東京"
    {R::kCode, K::kText, "symbols no rule names (and control bytes, bytes of no character): a pause", "",
     "\xB1\x81\x9B\xB2\x81\x9D\xB3",  // "ｱ○ｲ◎ｳ"
     "\xB1 \xB2 \xB3"},  // "ｱ ｲ ｳ"
    {R::kCode, K::kText, "full-width letters, digits and symbols as their ASCII forms", "",
     "\x82p\x82r\x82n\x81@\x82P\x82Q",  // "ＱＳＯ　１２"
     "QSO 12"},
};

const size_t kSpokenRuleCount = sizeof kSpokenRules / sizeof kSpokenRules[0];

namespace {

// What the text being made ends with, for the blank where Latin and
// Japanese meet.
enum class Cls { kNone, kLatin, kJapanese };

class Spoken {
 public:
  // A piece of one class; `word`: set apart by blanks on both sides.
  void put(std::string_view piece, Cls cls, bool word) {
    if (piece.empty()) return;
    if (!out_.empty() && (blank_ || word || last_word_ || (cls != last_ && last_ != Cls::kNone))) {
      if (out_.size() + 1 + piece.size() > kSpokenMaxOut) {
        full_ = true;
        return;
      }
      out_.push_back(' ');
    }
    if (out_.size() + piece.size() > kSpokenMaxOut) {
      full_ = true;
      return;
    }
    out_.append(piece);
    last_ = cls;
    blank_ = false;
    last_word_ = word;
    last_kana_ = !word && piece.size() == 1 ? static_cast<unsigned char>(piece[0]) : 0;
  }
  // A Japanese word of a rule: always set apart.
  void word(std::string_view piece) { put(piece, Cls::kJapanese, true); }
  void latin_word(std::string_view piece) { put(piece, Cls::kLatin, true); }
  void blank() { blank_ = true; }
  bool full() const { return full_; }
  // Whether the voiced (0xDE) or semi-voiced (0xDF) mark joins the last piece
  // put: a half-width kana of the text that takes it, with no blank between.
  bool takes_mark(unsigned char mark) const {
    const unsigned char k = blank_ ? 0 : last_kana_;
    const bool ha_row = k >= 0xCA && k <= 0xCE;  // "\xCA\xCB\xCC\xCD\xCE"  // "ﾊﾋﾌﾍﾎ"
    if (mark == 0xDF) return ha_row;
  // "ｦ"
  // "ｳ"
  // "ｶ-ﾄ"
     return ha_row || k == 0xA6 || k == 0xB3 || (k >= 0xB6 && k <= 0xC4) || k == 0xDC;  // "\xA6" "\xB3" "\xB6-\xC4" "\xDC"  // "ﾜ"
  }
  std::string take() { return std::move(out_); }

 private:
  std::string out_;
  Cls last_ = Cls::kNone;
  bool blank_ = false;
  bool last_word_ = false;
  bool full_ = false;
  unsigned char last_kana_ = 0;  // the last piece when it is one half-width kana
};

bool iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

const SpokenRule* find(SpokenRule::Group g, std::string_view from, bool any_case = false) {
  for (size_t i = 0; i < kSpokenRuleCount; ++i) {
    const SpokenRule& r = kSpokenRules[i];
    if (r.group == g && (any_case ? iequal(r.from, from) : from == r.from)) return &r;
  }
  return nullptr;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_alnum(char c) { return is_digit(c) || is_letter(c); }

// A full-width form (lead 0x81 or 0x82) as the ASCII character it stands
// for, 0 for none. Arrows and the rest are looked at by the caller.
char ascii_of(unsigned char lead, unsigned char trail) {
  if (lead == 0x82) {
    if (trail >= 0x4F && trail <= 0x58) return static_cast<char>('0' + trail - 0x4F);
    if (trail >= 0x60 && trail <= 0x79) return static_cast<char>('A' + trail - 0x60);
    if (trail >= 0x81 && trail <= 0x9A) return static_cast<char>('a' + trail - 0x81);
    return 0;
  }
  if (lead != 0x81) return 0;
  switch (trail) {
    case 0x40: return ' ';   // "\x81@"  // "　"
  // "、"
  // "。"
     case 0x41: case 0x42: case 0x45: return ',';  // "\x81" "A" "\x81" "B" "\x81" "E": a pause  // "・"
    case 0x43: return ',';
    case 0x44: return '.';
    case 0x46: return ':';
    case 0x47: return ';';
    case 0x48: return '?';
    case 0x49: return '!';
    case 0x51: return '_';
  // "―"
  // "‐"
     case 0x5C: case 0x5D: case 0x7C: return '-';  // "\x81\\" "\x81]" "\x81|"  // "－"
    case 0x5E: return '/';
  // "＼"
     case 0x5F: case 0x8F: return '\\';  // "\x81_" "\x81\x8F"  // "￥"
    case 0x60: return '~';
    case 0x62: return '|';
    case 0x69: return '(';
    case 0x6A: return ')';
    case 0x7B: return '+';
    case 0x81: return '=';
    case 0x90: return '$';
    case 0x93: return '%';
    case 0x94: return '#';
    case 0x95: return '&';
    case 0x96: return '*';
    case 0x97: return '@';
    default: break;
  }
  if (trail >= 0x65 && trail <= 0x7A) return ',';  // quotes and brackets
  return 0;
}

// Whether a double-byte character is one a voice reads: kana, the long
// vowel and iteration marks, kanji.
bool readable_double(unsigned char lead, unsigned char trail) {
  if (lead == 0x81) return trail >= 0x52 && trail <= 0x5B;  // "\x81R\x81S\x81T\x81U\x81V\x81W\x81X\x81Y\x81Z\x81["  // "ヽヾゝゞ〃仝々〆〇ー"
  if (lead == 0x82) return trail >= 0x9F && trail <= 0xF1;  // hiragana
  if (lead == 0x83) return trail >= 0x40 && trail <= 0x96;  // katakana
  return (lead >= 0x88 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xEA) || lead == 0xED ||
         lead == 0xEE || (lead >= 0xFA && lead <= 0xFC);
}

void say_text(Spoken& out, std::string_view t, bool value, bool names = false);

void spell(Spoken& out, std::string_view letters) {
  for (char c : letters) {
    char u[2] = {ascii_upper_char(c), 0};
    out.latin_word(u);
  }
}

bool is_vowel(char c) { return c == 'A' || c == 'I' || c == 'U' || c == 'E' || c == 'O'; }

// A word of two letters or more as romaji, in katakana; false when it is
// not made of the syllables of the table.
bool romaji(std::string_view run, std::string* kana) {
  if (run.size() < 2) return false;
  std::string up;
  for (char c : run) up.push_back(ascii_upper_char(c));
  size_t i = 0;
  while (i < up.size()) {
    const char c = up[i];
    const char next = i + 1 < up.size() ? up[i + 1] : 0;
    if ((c == next && c != 'N' && !is_vowel(c)) || (c == 'T' && up.compare(i, 3, "TCH") == 0)) {
      *kana += "\xAF";  // "ｯ"
      ++i;
      continue;
    }
    if (c == 'M' && (next == 'B' || next == 'M' || next == 'P')) {
      *kana += "\xDD";  // "ﾝ"
      ++i;
      continue;
    }
    const SpokenRule* syllable = nullptr;
    size_t len = 0;
    for (size_t l = 3; l > 0 && !syllable; --l) {
      if (i + l > up.size()) continue;
      syllable = find(SpokenRule::kRomaji, std::string_view(up).substr(i, l));
      len = l;
    }
    if (!syllable) return false;
    *kana += syllable->to;
    i += len;
  }
  return true;
}

// A run of letters: an abbreviation, a word, a name in romaji, or its
// letters.
void say_letters(Spoken& out, std::string_view run, bool names) {
  std::string kana;
  if (const SpokenRule* r = find(SpokenRule::kAbbrev, run, true)) {
    out.latin_word(r->to);
  } else if (const SpokenRule* w = find(SpokenRule::kWord, run, true)) {
    out.word(w->to);
  } else if (names && romaji(run, &kana)) {
    out.put(kana, Cls::kJapanese, false);
  } else {
    spell(out, run);
  }
}

// A run of letters and digits in a message (in a name or a place: `names`).
void say_alnum(Spoken& out, std::string_view run, bool names = false) {
  if (const SpokenRule* r = find(SpokenRule::kAbbrev, run, true)) {
    out.latin_word(r->to);
    return;
  }
  size_t i = 0;
  while (i < run.size()) {
    size_t j = i;
    bool digits = is_digit(run[i]);
    while (j < run.size() && is_digit(run[j]) == digits) ++j;
    if (digits) {
      out.put(run.substr(i, j - i), Cls::kLatin, i > 0 || j < run.size());
    } else {
      say_letters(out, run.substr(i, j - i), names);
    }
    i = j;
  }
}

void say_digits_apart(Spoken& out, std::string_view digits) {
  for (char c : digits) {
    char d[2] = {c, 0};
    out.latin_word(d);
  }
}

void say_symbol(Spoken& out, char c, bool value) {
  char s[2] = {c, 0};
  if (value) {
    if (const SpokenRule* r = find(SpokenRule::kValueSymbol, s)) {
      out.word(r->to);
      return;
    }
  }
  for (size_t i = 0; i < kSpokenRuleCount; ++i) {
    const SpokenRule& r = kSpokenRules[i];
    if (r.group != SpokenRule::kSymbol) continue;
    if (std::strchr(r.from, c) == nullptr) continue;
    if (*r.to) {
      out.word(r.to);
    } else {
      out.blank();
    }
    return;
  }
  out.blank();  // a symbol no rule names
}

// An ASCII text (after full-width forms were made ASCII) with Japanese
// characters among it: `t` is CP932.
void say_text(Spoken& out, std::string_view t, bool value, bool names) {
  size_t i = 0;
  const size_t n = t.size();
  // A piece of ASCII letters and digits being gathered (full-width ones too).
  std::string run;
  auto flush = [&] {
    if (!run.empty()) say_alnum(out, run, names);
    run.clear();
  };
  while (i < n && !out.full()) {
    unsigned char b = static_cast<unsigned char>(t[i]);
    char ascii = 0;
    size_t w = 1;
    if (b < 0x80) {
      ascii = static_cast<char>(b);
    } else if (cp932_is_lead(b) && i + 1 < n && cp932_is_trail(static_cast<unsigned char>(t[i + 1]))) {
      unsigned char tr = static_cast<unsigned char>(t[i + 1]);
      w = 2;
      ascii = ascii_of(b, tr);
      if (ascii == 0) {
        flush();
        if (b == 0x81 && tr >= 0xA8 && tr <= 0xAB) {
          static const char* const kArrowOf[4] = {"\x81\xA8",  // "→"
     "\x81\xA9",  // "←"
     "\x81\xAA",  // "↑"
     "\x81\xAB"};  // "↓"
          if (const SpokenRule* r = find(SpokenRule::kArrow, kArrowOf[tr - 0xA8])) out.word(r->to);
        } else if (readable_double(b, tr)) {
          out.put(t.substr(i, 2), Cls::kJapanese, false);
        } else {
          out.blank();
        }
        i += 2;
        continue;
      }
    } else if (cp932_is_kana(b)) {
      flush();
      if (b >= 0xA1 && b <= 0xA5) {
        out.blank();  // "\xA1\xA2\xA3\xA4\xA5"  // "｡｢｣､･"
      } else if ((b == 0xDE || b == 0xDF) && !out.takes_mark(b)) {
        // A voiced mark on its own, or on a kana that takes none: not said.
      } else {
        out.put(t.substr(i, 1), Cls::kJapanese, false);
      }
      ++i;
      continue;
    } else {
      flush();  // a lone lead byte, or a byte of no character
      out.blank();
      ++i;
      continue;
    }
    // An ASCII character (or the ASCII form of a full-width one).
    if (is_alnum(ascii)) {
      run.push_back(ascii);
    } else if (ascii == '.' && !run.empty() && is_digit(run.back()) && i + w < n &&
               is_digit(t[i + w])) {
      // A decimal point: the number before, "ﾃﾝ", the digits after one by one.
      flush();
      out.word("\xC3\xDD");  // "ﾃﾝ"
      size_t j = i + w;
      while (j < n && is_digit(t[j])) ++j;
      say_digits_apart(out, t.substr(i + w, j - i - w));
      i = j;
      continue;
    } else {
      flush();
      if (ascii == ' ' || static_cast<unsigned char>(ascii) < 0x20 || ascii == 0x7F) {
        out.blank();
      } else {
        say_symbol(out, ascii, value);
      }
    }
    i += w;
  }
  flush();
}

std::string_view trimmed(std::string_view t) {
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  return t;
}

void say_message(Spoken& out, std::string_view t) {
  std::string_view x = trimmed(t);
  for (size_t i = 0; i < kSpokenRuleCount; ++i) {
    const SpokenRule& r = kSpokenRules[i];
    if ((r.group == SpokenRule::kPhrase || r.group == SpokenRule::kLabel) && iequal(x, r.from)) {
      out.word(r.to);
      return;
    }
    if (r.group == SpokenRule::kEnding) {
      size_t len = std::strlen(r.from);
      if (x.size() > len && x.substr(x.size() - len) == r.from) {
        say_text(out, x.substr(0, x.size() - len), false);
        out.put(r.to, Cls::kJapanese, false);
        return;
      }
    }
  }
  // Labels among other words (the fields a refusal names): each said as
  // its words, the rest as a message.
  size_t i = 0;
  while (i < t.size() && !out.full()) {
    size_t j = t.find(' ', i);
    if (j == std::string_view::npos) j = t.size();
    std::string_view word = t.substr(i, j - i);
    const SpokenRule* label = nullptr;
    for (size_t k = 0; k < kSpokenRuleCount && !word.empty(); ++k)
      if (kSpokenRules[k].group == SpokenRule::kLabel && iequal(word, kSpokenRules[k].from)) label = &kSpokenRules[k];
    if (label) {
      out.word(label->to);
    } else {
      say_text(out, word, false);
    }
    out.blank();
    i = j + 1;
  }
}

// Every character on its own: a call sign, a grid locator, a code.
void say_each(Spoken& out, std::string_view t) {
  for (size_t i = 0; i < t.size() && !out.full();) {
    char c = t[i];
    if (is_alnum(c)) {
      char s[2] = {ascii_upper_char(c), 0};
      out.latin_word(s);
      ++i;
      continue;
    }
    // Anything else as a value's text, one character at a time.
    size_t w = cp932_is_lead(static_cast<unsigned char>(c)) && i + 1 < t.size() ? 2 : 1;
    out.blank();
    say_text(out, t.substr(i, w), true);
    out.blank();
    i += w;
  }
}

bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!is_digit(c)) return false;
  return true;
}

int number_of(std::string_view s) {
  int v = 0;
  for (char c : s) v = v * 10 + (c - '0');
  return v;
}

std::string small_number(int v) { return std::to_string(v); }

bool say_date(Spoken& out, std::string_view t) {
  std::string_view x = trimmed(t);
  size_t a = x.find('/');
  if (a == std::string_view::npos) return false;
  size_t b = x.find('/', a + 1);
  if (b == std::string_view::npos) return false;
  std::string_view mon = x.substr(0, a), day = x.substr(a + 1, b - a - 1), year = x.substr(b + 1);
  if (day.size() > 2 || !all_digits(day) || year.size() > 4 || !all_digits(year)) return false;
  const SpokenRule* m = find(SpokenRule::kMonth, mon, true);
  const SpokenRule* d = find(SpokenRule::kDay, small_number(number_of(day)));
  if (!m || !d) return false;
  out.put(year, Cls::kLatin, true);
  out.word("\xC8\xDD");  // "ﾈﾝ"
  out.word(m->to);
  out.word(d->to);
  return true;
}

bool say_time(Spoken& out, std::string_view t) {
  std::string_view x = trimmed(t);
  size_t c = x.find(':');
  if (c == std::string_view::npos) return false;
  std::string_view hh = x.substr(0, c), mm = x.substr(c + 1);
  if (hh.size() > 2 || mm.size() != 2 || !all_digits(hh) || !all_digits(mm)) return false;
  const SpokenRule* h = find(SpokenRule::kHour, small_number(number_of(hh)));
  int m = number_of(mm);
  if (!h || m > 59) return false;
  out.word(h->to);
  if (const SpokenRule* even = find(SpokenRule::kMinuteEven, small_number(m))) {
    out.word(even->to);
    return true;
  }
  const SpokenRule* tens = find(SpokenRule::kMinuteTens, small_number(m / 10));
  const SpokenRule* ones = find(SpokenRule::kMinuteOnes, small_number(m % 10));
  if (!ones) return false;
  out.word(std::string(tens ? tens->to : "") + ones->to);
  return true;
}

bool say_frq_mode(Spoken& out, std::string_view t) {
  std::string_view x = trimmed(t);
  size_t u = x.find('_');
  std::string_view frq = x.substr(0, u), mode = u == std::string_view::npos ? "" : x.substr(u + 1);
  size_t dot = frq.find('.');
  std::string_view whole = frq.substr(0, dot), part = dot == std::string_view::npos ? "" : frq.substr(dot + 1);
  if (!all_digits(whole) || (dot != std::string_view::npos && !all_digits(part))) return false;
  for (char c : mode)
    if (!is_alnum(c)) return false;
  out.put(whole, Cls::kLatin, true);
  if (!part.empty()) {
    out.word("\xC3\xDD");  // "ﾃﾝ"
    say_digits_apart(out, part);
  }
  if (!mode.empty()) say_alnum(out, mode);
  return true;
}

bool say_qsl(Spoken& out, std::string_view t) {
  if (t.size() < 3 || !is_alnum(t[0])) return false;
  const SpokenRule* card = find(SpokenRule::kQslCard, t.substr(1, 1));
  const SpokenRule* label = find(SpokenRule::kQslLabel, t.substr(2, 1));
  if (!card || !label) return false;
  if (ascii_upper_char(t[0]) == 'N') {
    out.word(find(SpokenRule::kQslRoute, "N")->to);
  } else {
    out.word(find(SpokenRule::kQslRoute, "")->to);
    char r[2] = {ascii_upper_char(t[0]), 0};
    out.latin_word(r);
  }
  out.word(card->to);
  out.word(label->to);
  if (t.size() > 3) say_text(out, t.substr(3), true);
  return true;
}

}  // namespace

std::string spoken_form(SpokenKind kind, std::string_view cp932) {
  std::string_view t = cp932.substr(0, kSpokenMaxIn);
  if (t.size() == kSpokenMaxIn && t.size() < cp932.size()) {
    // Cut at a character's end.
    size_t i = 0;
    while (i < t.size()) i += cp932_is_lead(static_cast<unsigned char>(t[i])) ? 2 : 1;
    if (i > t.size()) t.remove_suffix(1);
  }
  Spoken out;
  bool done = false;
  switch (kind) {
    case SpokenKind::kText:
      say_message(out, t);
      done = true;
      break;
    case SpokenKind::kName:
      say_text(out, t, true, true);
      done = true;
      break;
    case SpokenKind::kCall:
    case SpokenKind::kGrid:
    case SpokenKind::kDigits:
      say_each(out, t);
      done = true;
      break;
    case SpokenKind::kDate:
      done = say_date(out, t);
      break;
    case SpokenKind::kTime:
      done = say_time(out, t);
      break;
    case SpokenKind::kFrqMode:
      done = say_frq_mode(out, t);
      break;
    case SpokenKind::kQsl:
      done = say_qsl(out, t);
      break;
  }
  if (!done) {
    out = Spoken();
    say_text(out, t, true);
  }
  return out.take();
}

// An evening at the station, heard as a new user hears it: the real zaro
// with the real speech-dispatcher at the settings it is installed with
// (punctuation, symbol preprocessing), a recording output module, MeCab's
// readings as they come, the dummy radio of rigctld, a DX cluster's spots,
// and every key of both modes (the help lists, the AJA and club lookups,
// F1/F2, the radio, a refusal and an error). Every text that reached the module is held against
// what a listener needs:
//   - no character the server's punctuation drops, from any text handed over;
//   - nothing espeak-ng's Japanese voice reads as a "letter" it cannot say;
//   - texts that differ on the screen differ in what the module got;
//   - no English word but the abbreviations a Japanese operator says as
//     letters and the modes;
//   - no code or report handed over as a number of three or more digits.
// The checks look at what arrived, not at a list of expected texts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/helpers/cluster_standin.h"
#include "tests/helpers/live_zaro.h"
#include "tests/helpers/rig_daemon.h"
#include "tests/helpers/run_process.h"
#include "tests/helpers/speechd_server.h"

namespace fs = std::filesystem;

namespace {

const std::string kZaro = std::string(ZARO_BINARY_DIR) + "/zaro";
const std::string kScenarios = std::string(ZARO_SOURCE_DIR) + "/tests/scenarios";

std::u32string code_points(const std::string& u) {
  std::u32string out;
  for (size_t i = 0; i < u.size();) {
    unsigned char b = static_cast<unsigned char>(u[i]);
    int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k < n && i + k < u.size(); ++k) c = (c << 6) | (static_cast<unsigned char>(u[i + k]) & 0x3F);
    out.push_back(c);
    i += n;
  }
  return out;
}

// What MeCab's readings may rewrite: kanji and hiragana (a word's reading
// takes their place).
bool rewritten_by_readings(char32_t c) {
  return (c >= 0x3040 && c <= 0x309F) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
         (c >= 0xF900 && c <= 0xFAFF) || c == 0x3005;
}

bool blank(char32_t c) { return c == ' ' || c == 0x3000 || c == '\t'; }

std::u32string without_blanks(const std::u32string& s) {
  std::u32string o;
  for (char32_t c : s)
    if (!blank(c)) o.push_back(c);
  return o;
}

// What the screen shows, as a listener could tell texts apart: width, case
// and blanks are not heard (nor the "_" that Frq&Mode writes for a blank).
std::u32string heard_apart(const std::string& shown) {
  std::u32string o;
  for (char32_t c : code_points(nfkc(shown))) {
    if (blank(c) || c == '_') continue;
    o.push_back(c >= 'A' && c <= 'Z' ? c + 32 : c);
  }
  return o;
}

// The texts of the trace (said, and typed and said back), each with what
// its voice was given (the voice line after it, where there is one).
struct Handed {
  std::string shown;
  std::string voice;
};
std::vector<Handed> handed_over(const std::string& trace) {
  std::vector<Handed> v;
  for (const std::string& l : lines_of(trace)) {
    if (l.rfind("speak ", 0) == 0) v.push_back({l.substr(6), l.substr(6)});
    if (l.rfind("echo ", 0) == 0) v.push_back({l.substr(5), l.substr(5)});  // what is typed, said back
    if (l.rfind("voice ", 0) == 0 && !v.empty()) v.back().voice = l.substr(6);
  }
  return v;
}

// The words of a text made of ASCII letters and digits.
std::vector<std::string> latin_words(const std::string& u) {
  std::vector<std::string> words;
  std::string w;
  for (char c : u) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      w.push_back(c);
    } else if (!w.empty()) {
      words.push_back(w);
      w.clear();
    }
  }
  if (!w.empty()) words.push_back(w);
  return words;
}

// The codes of a list file: the digits of a fixed field of each record.
std::vector<std::string> codes_of(const std::string& path, size_t record, size_t at, size_t width) {
  std::vector<std::string> out;
  std::string bytes = read_file(path);
  for (size_t r = 0; r + record <= bytes.size(); r += record) {
    std::string code;
    for (size_t i = at; i < at + width; ++i)
      if (bytes[r + i] >= '0' && bytes[r + i] <= '9') code.push_back(bytes[r + i]);
    if (code.size() >= 3) out.push_back(code);
  }
  return out;
}

std::string to_utf8(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    s.push_back(static_cast<char>(0xC0 | (c >> 6)));
    s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    s.push_back(static_cast<char>(0xE0 | (c >> 12)));
    s.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
  return s;
}


// Whether espeak-ng's IPA holds its word for what it cannot read: "Japanese
// letter" or "Chinese letter" in English ("(en)dʒˈapəniːz(ja)lˈe̞tə"), with
// its stress and diacritic marks.
bool says_letter(const std::string& ipa) {
  std::string plain;
  for (char32_t c : code_points(ipa)) {
    if (c == 0x02C8 || c == 0x02CC || (c >= 0x0300 && c <= 0x036F)) continue;
    plain += to_utf8(c);
  }
  for (const char* w : {"letə", "lɛtə", "letter", "niːz(ja)l"})
    if (plain.find(w) != std::string::npos) return true;
  return false;
}

// The whole evening after the opening and the radio's first reading: five
// contacts (a portable call sign with every field typed and the AJA lookup
// by reading, the same call without the mark and the lookup by code after
// the area question, the club lookup, a refusal for missing reports, a
// station worked before, a code in the call), F7, F9, Shift+F9 and F8,
// Input mode's help list to both ends and its other keys, the cluster's
// spots (said between keys, and F3's list); View mode through
// the records and every field, the QSL marks (the label failing without
// ZARO.RMK), the search and its continuation, an AJA lookup after the area
// question, the count and an export to a folder that is not there, a
// correction, View mode's help list; back to Input mode, a contact begun,
// and Esc asked twice. What is said is not written down.
const char kEvening[] =
    "type 7k1xyz/1\nkey RET\ntype 599\nkey RET\ntype 579\nkey RET\ntype ﾀﾛｳ\nkey RET\n"
    "type ｻｯﾎﾟﾛ\nkey RET\nkey LEFT\nkey F5\nkey RIGHT\nkey RIGHT\ntype ｸﾗﾌﾞABC\nkey RET\n"
    "type J\nkey RET\ntype PM95vq\nkey RET\nkey F9\nkey SHIFT+F9\nkey UP\nkey F7\nkey F8\nkey F10\n"
    "type 7k1xyz1\nkey RET\nkey RET\nkey RET\nkey RIGHT\nkey RIGHT\ntype 100102\nkey RET\n"
    "key LEFT\nkey F5\ntype 1\nkey F10\ntype ja1abc\nkey RET\nkey F6\nkey F10\nkey TAB\n"
    "type ja1abc\nkey RET\nkey RET\nkey RET\nkey F6\nkey F10\ntype ja1abc\nkey RET\nkey RET\n"
    "key RET\nkey F10\ntype 8j100a\nkey RET\ntype 59\nkey RET\nkey RET\nkey F10\nkey HELP\n"
    "key UP\nkey DOWN\nkey DOWN\nkey DOWN\nkey DOWN\nkey DOWN\nkey DOWN\nkey DOWN\nkey DOWN\n"
    "key DOWN\nkey DOWN\nkey DOWN\nkey DOWN\nkey RET\nkey F1\nkey F2\nkey F3\nkey DOWN\nkey DOWN\nkey DOWN\nkey UP\nkey ESC\nkey F4\n"
    "key ROLLUP\nkey ROLLDOWN\nkey UP\nkey DOWN\nkey HOME\nkey ROLLUP\nkey ROLLUP\n"
    "key ROLLDOWN\nkey KP7\nkey KP1\nkey KP7\nkey RIGHT\nkey RIGHT\nkey RIGHT\nkey RIGHT\n"
    "key RIGHT\nkey RIGHT\nkey RIGHT\nkey RIGHT\nkey RIGHT\nkey RIGHT\nkey RIGHT\nkey RIGHT\n"
    "key LEFT\nkey F1\nkey F2\nkey ROLLDOWN\nkey LEFT\nkey F1\nkey F1\ntype f\ntype 7k1\n"
    "key RET\ntype s\ntype s\ntype f\ntype zz9zz\nkey RET\nkey LEFT\nkey LEFT\nkey F5\ntype 1\nkey F6\n"
    "type 札\nkey RET\nkey SHIFT+F6\ntype nowhere/x/OUT.TXT\nkey RET\ntype 札\nkey RET\n"
    "key SHIFT RET\ntype ﾅﾆﾜ\nkey RET\nkey F7\nkey F8\nkey F9\nkey SHIFT+F9\nkey HELP\nkey DOWN\nkey DOWN\n"
    "key DOWN\nkey DOWN\nkey DOWN\nkey DOWN\nkey DOWN\nkey DOWN\nkey DOWN\nkey DOWN\nkey DOWN\n"
    "key DOWN\nkey DOWN\nkey ESC\nkey HOME\ntype ja9zzz\nkey RET\nkey ESC\nkey ESC\n";

class Hearing : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!PrivateSpeechd::available()) GTEST_SKIP() << "speech-dispatcher is not installed";
    if (access("/usr/bin/espeak-ng", X_OK) != 0) GTEST_SKIP() << "espeak-ng is not installed";
#ifndef ZARO_TEST_GLIB
    GTEST_SKIP() << "no GLib for the server's NFKC";
#endif
    dir_ = make_temp_dir("hearing");
  }
  void TearDown() override {
    if (!dir_.empty() && !HasFailure()) fs::remove_all(dir_);
  }
  std::string dir_;
};

TEST_F(Hearing, AnEveningThroughTheStockServerIsUnderstood) {
  // The lists of the lookups' scenarios.
  fs::create_directories(dir_ + "/aja");
  for (const char* f : {"1AJA.DBL", "4AJA.DBL"})
    fs::copy_file(kScenarios + "/input_aja_lookup/files/aja/" + f, dir_ + "/aja/" + f);
  fs::copy_file(kScenarios + "/input_club_lookup/files/club.dbl", dir_ + "/club.dbl");

  Rigctld rig(free_tcp_port());
  ASSERT_TRUE(rig.start());
  ASSERT_TRUE(rig.set("F 7050000"));
  ASSERT_TRUE(rig.set("M CW 500"));
  ClusterStandIn cluster;
  ASSERT_TRUE(cluster.start());
  write_file(dir_ + "/ZARO.CFG", "DATA_PATH=./\r\nAJAPATH=./aja/\r\nDATABASE1=./club.dbl\r\nRIG=" + rig.address() +
                                     "\r\nRSNUM=599\r\nMYCALL=ja1xyz\r\nCLUSTER=" + cluster.address() + "\r\n");

  PrivateSpeechd server(dir_ + "/speechd");
  fs::create_directories(dir_ + "/speechd");
  server.use_stock_settings();
  ASSERT_TRUE(server.start()) << server.error();

  auto env = program_env();
  env.erase("ZARO_RIG");
  env["ZARO_SPEECH"] = "speechd";
  env["SPEECHD_ADDRESS"] = server.address();
  env["ZARO_READINGS"] = "auto";
  // Keys come faster than anything is said: no key cuts a text off, so
  // that every text handed over reaches the module, in order.
  env["ZARO_INTERRUPT"] = "off";
  env["ZARO_SCREEN"] = dir_ + "/screen";

  LiveZaro z;
  ASSERT_TRUE(z.start({kZaro, "ZARO.CFG"}, env, dir_, dir_ + "/trace")) << z.error();
  ASSERT_TRUE(z.wait_for("speak Call:", 20000)) << z.err();
  // F8 until the radio is known (its worker asks every 500 ms).
  bool radio = false;
  for (int i = 0; i < 60 && !radio; ++i) {
    z.send("key F8\n");
    radio = z.next_line() == "speak 7.050 CW";
    if (!radio) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  ASSERT_TRUE(radio) << "the radio was never read";
  // The cluster's spots, live ones said between keys and the listing kept
  // for F3.
  ASSERT_TRUE(cluster.wait_received("sh/dx 20\n")) << cluster.received();
  cluster.send_fixture(cluster_fixture());
  ASSERT_TRUE(cluster.wait_sent());
  cluster.send("DX de JA1XYZ:     7025.0  JA2ABC       CW 599 TNX          1234Z JA\r\n"
               "DX de K1TTT:     14025.0  ja6qqq/1       CW 23 dB          1241Z\r\n");
  ASSERT_TRUE(z.wait_for("speak ｽﾎﾟｯﾄ", 20000)) << z.err();
  z.send(kEvening);
  ASSERT_EQ(z.finish(60000), 0) << z.err();

  // What was handed over, and what reached the module.
  std::vector<Handed> texts;
  for (const Handed& h : handed_over(read_file(dir_ + "/trace")))
    if (!without_blanks(code_points(nfkc(h.voice))).empty()) texts.push_back(h);
  ASSERT_GT(texts.size(), 150u) << "the evening was cut short";
  std::vector<std::string> got;
  for (int i = 0; i < 600; ++i) {
    got = lines_of(server.recorded());
    if (got.size() >= texts.size()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_EQ(got.size(), texts.size()) << "every text reaches the module once";

  // The codes and reports of the evening: the lists' and the ones typed.
  std::vector<std::string> codes = codes_of(dir_ + "/aja/1AJA.DBL", 144, 0, 8);
  for (const std::string& c : codes_of(dir_ + "/club.dbl", 81, 9, 8)) codes.push_back(c);
  for (const char* c : {"599", "579", "100102"}) codes.push_back(c);

  const std::set<std::string> letters_allowed = {"QSO", "QSL", "CW", "SSB", "FM", "AM", "RTTY", "FT8", "JCC",
                                                 "JCG", "AJA", "USB", "LSB", "CWR", "RTTYR", "PKTUSB", "PKTLSB",
                                                 "PKTFM", "WFM", "FT4", "PSK"};
  std::map<std::u32string, std::pair<std::u32string, std::string>> heard_as;  // what the module got, by screen text
  std::map<std::string, std::string> ipa;
  for (size_t i = 0; i < texts.size(); ++i) {
    const std::string& shown = texts[i].shown;
    const std::string& module = got[i];
    SCOPED_TRACE("shown \"" + shown + "\", handed over \"" + texts[i].voice + "\", the module got \"" + module + "\"");

    // (a) Every character handed over arrives, in order, but what the
    // readings rewrite and the blanks.
    std::u32string arrived = without_blanks(code_points(module));
    size_t at = 0;
    for (char32_t c : code_points(nfkc(texts[i].voice))) {
      if (blank(c) || rewritten_by_readings(c)) continue;
      size_t p = arrived.find(c, at);
      EXPECT_NE(p, std::u32string::npos) << "\"" << to_utf8(c) << "\" was dropped by the server";
      if (p != std::u32string::npos) at = p + 1;
    }

    // (b) Nothing the Japanese voice can only call a "letter".
    if (!ipa.count(module)) {
      ProcessResult r = run_process({"/usr/bin/espeak-ng", "-v", "ja", "-q", "--ipa", module}, {}, dir_, "", 30);
      ipa[module] = r.out;
    }
    EXPECT_FALSE(says_letter(ipa[module])) << "espeak-ng: " << ipa[module];

    // (d) No English word: a word of two letters or more is an abbreviation
    // said as letters or a mode; single letters are spelled characters.
    for (const std::string& w : latin_words(module)) {
      size_t letters = std::count_if(w.begin(), w.end(), [](char c) { return c > '9'; });
      if (letters < 2) continue;
      std::string up = w;
      for (char& c : up) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      EXPECT_TRUE(letters_allowed.count(up)) << "the English word \"" << w << "\"";
    }

    // (e) No run of three digits or more out of a code or a report.
    for (const std::string& w : latin_words(module)) {
      std::string digits;
      for (size_t k = 0; k <= w.size(); ++k) {
        if (k < w.size() && w[k] >= '0' && w[k] <= '9') {
          digits.push_back(w[k]);
          continue;
        }
        if (digits.size() >= 3) {
          for (const std::string& c : codes)
            EXPECT_EQ(c.find(digits), std::string::npos) << "\"" << digits << "\" of the code " << c << " as a number";
        }
        digits.clear();
      }
    }

    // (c) Texts told apart on the screen are told apart by ear.
    std::u32string key = heard_apart(shown);
    std::u32string ear = without_blanks(code_points(module));
    heard_as.emplace(key, std::make_pair(ear, shown));
  }
  std::map<std::u32string, std::string> by_ear;
  for (const auto& [key, v] : heard_as) {
    auto [it, fresh] = by_ear.emplace(v.first, v.second);
    std::string ear;
    for (char32_t c : v.first) ear += to_utf8(c);
    EXPECT_TRUE(fresh) << "\"" << it->second << "\" and \"" << v.second << "\" are both heard as \"" << ear << "\"";
  }

  // The evening went through what it is for.
  std::string all = read_file(dir_ + "/trace");
  for (const char* must : {"speak 7K1XYZ/1", "speak 7K1XYZ1", "speak J--", "speak J*-", "speak ESC: DOSに戻る",
                           "speak ←→: 項目移動", "speak F5: AJAﾃﾞｰﾀ検索/登録", "speak ZARO.RMK not found",
                           "speak ｶｺﾆQSOｶﾞｱﾘﾏｽ", "speak ok", "speak 7.050 CW", "speak ｽﾎﾟｯﾄ"})
    EXPECT_NE(all.find(std::string(must) + "\n"), std::string::npos) << "the evening never said " << must;
  for (const char* part : {"ﾊﾞﾝﾒ", "ﾓｳｲﾁﾄﾞ ESCﾃﾞ", "ｽﾎﾟｯﾄ ｲﾁﾗﾝ"})  // where the operator is; Esc asked; F3
    EXPECT_NE(all.find(part), std::string::npos) << "the evening never said " << part;
}

}  // namespace

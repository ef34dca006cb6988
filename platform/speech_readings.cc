// MeCab is loaded with dlopen when the first kanji is to be read, so a
// machine without it runs as any other, only without readings.
#include "platform/speech_readings.h"

#ifdef ZARO_HAVE_MECAB
#include <mecab.h>
#endif

#include <cstring>

#include "platform/shared_library.h"

namespace {

#ifdef ZARO_HAVE_MECAB
// Holds one tagger for the whole run and the MeCab functions looked up at run time. It is in one
// of three states: not tried, failed (tried set, m null, the reason in why) or ready (tried and m
// both set). load leaves the first state once and never returns to it.
struct MecabApi {
  bool tried = false;
  mecab_t* m = nullptr;
  mecab_t* (*new2)(const char*) = nullptr;
  const mecab_node_t* (*sparse_tonode)(mecab_t*, const char*) = nullptr;
  const char* (*strerror_)(mecab_t*) = nullptr;
  std::string why;

  bool load() {
    if (tried) return m != nullptr;
    // Set before the attempt so that a failure counts too: later texts with kanji get the stored
    // answer at once, and the library is not searched for again.
    tried = true;
    SharedLibrary l;
    if (!l.open("libmecab.so.2", "MeCab", &why)) {
      why += "; kanji are not read out";
      return false;
    }
    l.get(new2, "mecab_new2");
    l.get(sparse_tonode, "mecab_sparse_tonode");
    l.get(strerror_, "mecab_strerror");
    if (!l.complete("MeCab", &why)) {
      why += "; kanji are not read out";
      return false;
    }
    m = new2("");
    if (!m) {
      // With no tagger to ask, mecab_strerror is given a null pointer and tells why the creation
      // failed; its text is added only when it is not empty.
      const char* e = strerror_ ? strerror_(nullptr) : nullptr;
      why = std::string("no MeCab dictionary, kanji are not read out") + (e && *e ? std::string(": ") + e : "");
      return false;
    }
    return true;
  }
};

MecabApi& mecab() {
  static MecabApi a;
  return a;
}
#endif

// A kanji (CJK ideographs, their extension A, compatibility ideographs, 々).
bool has_kanji(const std::string& u) {
  // Stepping byte by byte is enough: continuation bytes lie in 0x80 .. 0xBF and fail the 0xE0
  // test, so decoding begins only at the lead of a three-byte character. The bound i + 2 keeps a
  // text cut short from being read past its end.
  for (size_t i = 0; i + 2 < u.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(u[i]);
    if ((b & 0xF0) != 0xE0) continue;
    // Four bits of the lead and six of each following byte: 登 is E7 99 BB and gives 0x767B, inside
    // the first range.
    unsigned cp = ((b & 0x0Fu) << 12) | ((static_cast<unsigned char>(u[i + 1]) & 0x3Fu) << 6) |
                  (static_cast<unsigned char>(u[i + 2]) & 0x3Fu);
    if ((cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0x3400 && cp <= 0x4DBF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
        cp == 0x3005)
      return true;
  }
  return false;
}

#ifdef ZARO_HAVE_MECAB
// Field n (from 0) of a MeCab feature text "名詞,サ変接続,*,*,*,*,登録,トウロク,トーロク".
std::string feature_field(const char* feature, int n) {
  // Steps over n commas; p turns null when they run out, so a short feature gives an empty string.
  // With n = 7 the example above stops at トウロク, and the next comma ends it.
  const char* p = feature;
  for (int i = 0; i < n && p; ++i) {
    p = std::strchr(p, ',');
    if (p) ++p;
  }
  if (!p) return "";
  const char* e = std::strchr(p, ',');
  return e ? std::string(p, static_cast<size_t>(e - p)) : std::string(p);
}
#endif

// Writes at most three bytes, so cp must not exceed 0xFFFF; 0x30AC (ガ) becomes E3 82 AC.
void put_utf8(std::string& out, unsigned cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// U+FF61 .. U+FF9F as their full-width forms.
constexpr unsigned short kWide[63] = {
    0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30E3,
    0x30E5, 0x30E7, 0x30C3, 0x30FC, 0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB, 0x30AD, 0x30AF,
    0x30B1, 0x30B3, 0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF, 0x30C1, 0x30C4, 0x30C6, 0x30C8,
    0x30CA, 0x30CB, 0x30CC, 0x30CD, 0x30CE, 0x30CF, 0x30D2, 0x30D5, 0x30D8, 0x30DB, 0x30DE, 0x30DF,
    0x30E0, 0x30E1, 0x30E2, 0x30E4, 0x30E6, 0x30E8, 0x30E9, 0x30EA, 0x30EB, 0x30EC, 0x30ED, 0x30EF,
    0x30F3, 0x3099, 0x309A};

}  // namespace

// The values are matched exactly, upper and lower case apart. *note is written only for an unknown
// value, of which at most 40 bytes are quoted.
ReadingsMode readings_mode_of(const char* value, std::string* note) {
  std::string v = value ? value : "";
  if (v.empty() || v == "auto") return ReadingsMode::kAuto;
  if (v == "on") return ReadingsMode::kOn;
  if (v == "off") return ReadingsMode::kOff;
  if (note) *note = "ZARO_READINGS=" + v.substr(0, 40) + " is not auto, on or off: auto is used";
  return ReadingsMode::kAuto;
}

#ifndef ZARO_HAVE_MECAB
bool readings_available(std::string* note) {
  static bool said = false;
  if (!said && note) *note = "built without MeCab, kanji are not read out";
  said = true;
  return false;
}
std::string with_readings(const std::string& utf8, std::string* note) {
  if (has_kanji(utf8)) readings_available(note);
  return utf8;
}
#else
bool readings_available(std::string* note) {
  MecabApi& a = mecab();
  // Read before load sets the flag: only the call that makes the attempt passes the reason on, and
  // later ones return false with *note untouched.
  bool first = !a.tried;
  bool ok = a.load();
  if (!ok && first && note) *note = a.why;
  return ok;
}

std::string with_readings(const std::string& utf8, std::string* note) {
  if (!has_kanji(utf8)) return utf8;
  if (!readings_available(note)) return utf8;
  MecabApi& a = mecab();
  // The nodes belong to the tagger and last until its next parse, so the list is used up before
  // this function returns. A failed parse gives the text back as it came.
  const mecab_node_t* node = a.sparse_tonode(a.m, utf8.c_str());
  if (!node) return utf8;
  std::string out;
  for (; node; node = node->next) {
    if (node->stat == MECAB_BOS_NODE || node->stat == MECAB_EOS_NODE) continue;
    // surface points into a running text with no zero byte after the word; length alone says where
    // it ends.
    std::string surface(node->surface, node->length);
    // Blanks before a word are part of the text too.
    if (node->rlength > node->length) out.append(node->surface - (node->rlength - node->length), node->rlength - node->length);
    // Every word the dictionary knows by its reading (the voice then hears
    // one kind of kana); others (call signs, half-width kana) as written.
    std::string reading = node->stat == MECAB_NOR_NODE ? feature_field(node->feature, 7) : "";
    // A "*" is the dictionary's mark for an empty field. Falling back to the surface keeps a word
    // without a reading from vanishing from the speech.
    out += (reading.empty() || reading == "*") ? surface : reading;
  }
  return out;
}
#endif

std::string widen_kana(const std::string& u) {
  std::string out;
  // Enough for any input: a widened kana takes three bytes as before, and joined marks and ASCII
  // only shorten the text.
  out.reserve(u.size());
  for (size_t i = 0; i < u.size();) {
    unsigned char b = static_cast<unsigned char>(u[i]);
    // Both ranges handled here (U+FF01 .. U+FF5E and U+FF61 .. U+FF9F) have the lead byte EF in
    // UTF-8; everything else falls through to the plain copy.
    if (b == 0xEF && i + 2 < u.size()) {
      unsigned cp = ((b & 0x0Fu) << 12) | ((static_cast<unsigned char>(u[i + 1]) & 0x3Fu) << 6) |
                    (static_cast<unsigned char>(u[i + 2]) & 0x3Fu);
      if (cp >= 0xFF61 && cp <= 0xFF9F) {
        unsigned w = kWide[cp - 0xFF61];
        // A voiced or semi-voiced mark after a kana joins it where a joined form exists.
        if (cp == 0xFF9E || cp == 0xFF9F) {
          bool joined = false;
          if (out.size() >= 3) {
            std::string last = out.substr(out.size() - 3);
            unsigned lc = ((static_cast<unsigned char>(last[0]) & 0x0Fu) << 12) |
                          ((static_cast<unsigned char>(last[1]) & 0x3Fu) << 6) | (static_cast<unsigned char>(last[2]) & 0x3Fu);
            unsigned j = 0;
            if (cp == 0xFF9E) {
              // Voiced forms sit one above their base: odd codes from カ to チ, then, past the small
              // ッ at 0x30C3, even codes from ツ to ト. ハ to ホ come in threes (ハ, バ, パ), hence the
              // step of 3. ウ, ワ and ヲ have theirs further off.
              if ((lc >= 0x30AB && lc <= 0x30C2 && lc % 2 == 1) || (lc >= 0x30C4 && lc <= 0x30C8 && lc % 2 == 0) ||
                  (lc >= 0x30CF && lc <= 0x30DB && (lc - 0x30CF) % 3 == 0))
                j = lc + 1;
              else if (lc == 0x30A6)
                j = 0x30F4;
              else if (lc == 0x30EF)
                j = 0x30F7;
              else if (lc == 0x30F2)
                j = 0x30FA;
            } else if (lc >= 0x30CF && lc <= 0x30DB && (lc - 0x30CF) % 3 == 0) {
              // The semi-voiced form is the third of each group: ハ 0x30CF gives パ 0x30D1.
              j = lc + 2;
            }
            if (j) {
              // The base kana is already in out, so its three bytes are taken back before the
              // joined one is written: ｶ then ﾞ leaves only ガ.
              out.resize(out.size() - 3);
              put_utf8(out, j);
              joined = true;
            }
          }
          if (!joined) put_utf8(out, w);  // the combining mark, as NFKC leaves it
        } else {
          put_utf8(out, w);
        }
        i += 3;
        continue;
      }
      if (cp >= 0xFF01 && cp <= 0xFF5E) {
        // The two blocks run in the same order: Ａ, 0xFF21, gives 0x41.
        put_utf8(out, cp - 0xFF01 + 0x21);
        i += 3;
        continue;
      }
    }
    out.push_back(static_cast<char>(b));
    ++i;
  }
  return out;
}

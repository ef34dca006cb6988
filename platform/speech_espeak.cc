// espeak-ng with its Japanese voice, the fallback when no speech server can
// be reached. The voice reads kana but not kanji, so each text is first
// brought to NFKC (half-width katakana become full-width) and its words are
// replaced by their readings from MeCab.
#include <espeak-ng/speak_lib.h>
#include <glib.h>
#include <mecab.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/speech_backend.h"

namespace {
bool g_open = false;
mecab_t* g_mecab = nullptr;
bool g_mecab_tried = false;

mecab_t* mecab() {
  if (!g_mecab_tried) {
    g_mecab_tried = true;
    g_mecab = mecab_new2("");
    if (!g_mecab) std::fprintf(stderr, "zaro: no MeCab dictionary: kanji are not read out\n");
  }
  return g_mecab;
}

// Field n (from 0) of a MeCab feature text "名詞,サ変接続,*,*,*,*,登録,トウロク,トーロク".
std::string feature_field(const char* feature, int n) {
  const char* p = feature;
  for (int i = 0; i < n && p; ++i) {
    p = std::strchr(p, ',');
    if (p) ++p;
  }
  if (!p) return "";
  const char* e = std::strchr(p, ',');
  return e ? std::string(p, static_cast<size_t>(e - p)) : std::string(p);
}

bool open_espeak() {
  if (g_open) return true;
  if (espeak_Initialize(AUDIO_OUTPUT_PLAYBACK, 0, nullptr, 0) < 0) return false;
  if (espeak_SetVoiceByName("ja") != EE_OK) {
    espeak_Terminate();
    return false;
  }
  g_open = true;
  return true;
}

void close_espeak() {
  if (!g_open) return;
  espeak_Synchronize();  // what was handed over is still said
  espeak_Terminate();
  g_open = false;
  if (g_mecab) mecab_destroy(g_mecab);
  g_mecab = nullptr;
  g_mecab_tried = false;
}

void say_espeak(const char* utf8) {
  if (!g_open || !utf8 || !*utf8) return;
  std::string r;
  if (!speech_reading(utf8, r)) r = utf8;
  // Queued and spoken in order; the call returns at once.
  espeak_Synth(r.c_str(), r.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
}

// The two settings as the speech server has them (-100 .. 100), mapped to
// espeak's words per minute (80 .. 175 .. 450) and pitch (0 .. 50 .. 100).
void set_espeak(int rate, int pitch) {
  if (!g_open) return;
  if (rate < -100) rate = -100;
  if (rate > 100) rate = 100;
  if (pitch < -100) pitch = -100;
  if (pitch > 100) pitch = 100;
  int wpm = espeakRATE_NORMAL +
            (rate < 0 ? rate * (espeakRATE_NORMAL - espeakRATE_MINIMUM) / 100
                      : rate * (espeakRATE_MAXIMUM - espeakRATE_NORMAL) / 100);
  espeak_SetParameter(espeakRATE, wpm, 0);
  espeak_SetParameter(espeakPITCH, 50 + pitch / 2, 0);
}

void get_espeak(int* rate, int* pitch) {
  *rate = 0;
  *pitch = 0;
  if (!g_open) return;
  int wpm = espeak_GetParameter(espeakRATE, 1);
  int p = espeak_GetParameter(espeakPITCH, 1);
  *rate = wpm < espeakRATE_NORMAL
              ? (wpm - espeakRATE_NORMAL) * 100 / (espeakRATE_NORMAL - espeakRATE_MINIMUM)
              : (wpm - espeakRATE_NORMAL) * 100 / (espeakRATE_MAXIMUM - espeakRATE_NORMAL);
  *pitch = (p - 50) * 2;
}

const SpeechBackend kEspeak = {"espeak", open_espeak, close_espeak, say_espeak, set_espeak,
                               get_espeak};
}  // namespace

bool speech_reading(const char* utf8, std::string& out) {
  out.clear();
  gchar* n = g_utf8_normalize(utf8, -1, G_NORMALIZE_NFKC);
  if (!n) return false;
  std::string text(n);
  g_free(n);
  mecab_t* m = mecab();
  if (!m) {
    out = text;
    return true;
  }
  const mecab_node_t* node = mecab_sparse_tonode(m, text.c_str());
  if (!node) {
    out = text;
    return true;
  }
  // Each word by its reading; a word the dictionary does not know (call
  // signs, numbers, kana) as it is written.
  for (; node; node = node->next) {
    if (node->stat == MECAB_BOS_NODE || node->stat == MECAB_EOS_NODE) continue;
    std::string surface(node->surface, node->length);
    std::string reading = node->stat == MECAB_NOR_NODE ? feature_field(node->feature, 7) : "";
    // Blanks before a word are part of the text too.
    if (node->rlength > node->length) out.append(node->surface - (node->rlength - node->length), node->rlength - node->length);
    out += (reading.empty() || reading == "*") ? surface : reading;
  }
  return true;
}

const SpeechBackend* speech_backend_espeak() { return &kEspeak; }

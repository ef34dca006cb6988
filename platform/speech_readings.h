// Texts made ready for a voice: kanji words by their MeCab readings in
// katakana, and half-width katakana widened for voices that want them so.
#pragma once
#include <string>

enum class ReadingsMode { kAuto, kOn, kOff };

// ZARO_READINGS (auto, on, off; unset is auto). An unknown value gives auto
// and a note in *note.
ReadingsMode readings_mode_of(const char* value, std::string* note);

// A text with a kanji: each word MeCab knows replaced by its reading in
// katakana ("登録しました" -> "トウロクシマシタ"), the others (call signs,
// numbers, half-width katakana) as they were. A text without kanji is left
// exactly as it is. MeCab is loaded at the first
// text with a kanji; without it (or its dictionary) the text stays as it is
// and *note says why, once. Not thread-safe: one caller (the speech worker).
std::string with_readings(const std::string& utf8, std::string* note);

// Whether with_readings has MeCab to work with (loads it on the first call).
bool readings_available(std::string* note);

// Half-width katakana as full-width (with their voiced and semi-voiced marks
// joined: "ｶﾞ" -> "ガ", else combining), and full-width ASCII as ASCII; the
// rest unchanged.
// This is what NFKC does to the texts of this program.
std::string widen_kana(const std::string& utf8);

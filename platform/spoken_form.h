// The spoken form of a text: what the voice is given for a text the program
// shows and says, so that a listener understands it. The screen and the
// trace's "speak" lines keep the text itself; the voice gets this.
//
// Pure functions on CP932 texts. The rules are the table kSpokenRules
// (spoken_form.cc), each with an example; what no rule knows (control bytes,
// bytes that are no CP932 character, symbols without a name) is skipped, so
// that nothing reaches a voice raw.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/spoken_kind.h"

// The text as the voice is to be given it (CP932). A text longer than
// kSpokenMaxIn bytes is said up to there; the result is at most kSpokenMaxOut
// bytes, cut between words.
std::string spoken_form(SpokenKind kind, std::string_view cp932);

inline constexpr size_t kSpokenMaxIn = 2048;
inline constexpr size_t kSpokenMaxOut = 8192;

// One rule of the spoken form. `from` is what the rule matches (a whole text,
// a word, a symbol, a field's position, a month...; for the rules of the code
// itself, what they do in words), `to` what the voice is given for it, and
// `example` a text of the kind `kind` that the rule changes, `said` its
// whole spoken form.
struct SpokenRule {
  enum Group {
    kPhrase,      // a whole English text of the program, said in Japanese
    kEnding,      // a text ending in English: the head as it is said, then this
    kLabel,       // a field's label, said as words
    kAbbrev,      // an abbreviation said as letters (upper case)
    kWord,        // an English word in a text, said in katakana
    kSymbol,      // a symbol in a message ("" = a pause)
    kValueSymbol, // a symbol in a field's value, where it differs from a message
    kArrow,       // the arrows
    kQslRoute,    // the Qsl field's first position
    kQslCard,     // its second: the card received
    kQslLabel,    // its third: the label made
    kMonth,       // the month of a date
    kDay,         // the day of a date
    kHour,        // the hour of a time
    kMinuteOnes,  // a minute's last digit (after the tens)
    kMinuteTens,  // the tens of a minute with a last digit
    kMinuteEven,  // a minute of whole tens, and 0
    kRomaji,      // a syllable of a name or a place in romaji
    kCode,        // a rule of the code itself, in words
  };
  Group group;
  SpokenKind kind;  // the kind of text of the example
  const char* from;
  const char* to;
  const char* example;
  const char* said;
};

extern const SpokenRule kSpokenRules[];
extern const size_t kSpokenRuleCount;

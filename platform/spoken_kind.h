// What a text handed to the voice is, so that the spoken form can say it as
// a listener understands it: a message is read as words, a call sign letter
// by letter, a code or a report digit by digit, a date as a date. The screen
// and the trace's "speak" lines keep the text itself.
#pragma once

enum class SpokenKind {
  kText,     // a message, a prompt, a help line, a field's label
  kCall,     // a call sign: every character heard, "/" included
  kDigits,   // a code or a report (JccG, AJA codes, hRS, mRS): digit by digit
  kGrid,     // a grid locator: letters and digits one by one
  kDate,     // Mmm/DD/YYYY
  kTime,     // HH:MM
  kFrqMode,  // Frq&Mode: a frequency and a mode ("7.050_CW")
  kQsl,      // the Qsl field: route, card received, label made ("J*-")
  kName,     // a name or a place (Qra, Qth, Memo): read as words
};

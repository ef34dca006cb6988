// The key script of the headless console (ZARO_KEYS=FILE): one item a line,
// UTF-8; blank lines and lines beginning with '#' are passed over.
//   key NAME | key MODS NAME   one keystroke (MODS: SHIFT CAPS KANA GRPH CTRL
//                              joined by '+', the shift-key state with it)
//   type TEXT                  the CP932 bytes of TEXT, one keystroke each;
//                              a capital letter carries SHIFT
//   screen                     write the screen to ZARO_SCREEN
// The file may be a FIFO fed by another process: it is read a line at a time,
// only when the program needs the next item.
#pragma once
#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <string_view>

struct ScriptItem {
  enum Kind { kKey, kScreen } kind = kKey;
  uint16_t code = 0;
  uint8_t shift = 0;
};

// Parses one line into items appended to out. Returns false with a message in
// err for a line that is not one of the forms above.
bool parse_key_script_line(std::string_view line, std::deque<ScriptItem>& out, std::string& err);

// The code of a key NAME of the script (ESC, RET, SHIFT+F6, KP1, ...);
// 0 when unknown.
uint16_t key_code_of_name(std::string_view name);

class KeyScript {
 public:
  KeyScript() = default;
  ~KeyScript();
  KeyScript(const KeyScript&) = delete;
  KeyScript& operator=(const KeyScript&) = delete;

  // Opens the file (a FIFO blocks until its writer opens it). False with a
  // message in err when it cannot be opened.
  bool open(const std::string& path, std::string& err);
  enum Result { kItem, kEnd, kError };
  // The next item; kEnd when the file has none left, kError (message in err,
  // with the line number) for a line that cannot be read as an item.
  Result next(ScriptItem& item, std::string& err);
  // Whether next() has something to give (an item, the end or an error)
  // within ms milliseconds without waiting longer for its writer.
  bool ready(int ms);

 private:
  FILE* f_ = nullptr;
  std::deque<ScriptItem> queue_;
  long line_no_ = 0;
};

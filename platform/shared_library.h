// A library loaded with dlopen when the part that needs it is first used (a
// speech engine, the readings of kanji, the .adx reader), so that a run which
// does not use it neither loads it nor needs it installed. Its functions are
// looked up by name into the caller's pointers.
#pragma once
#include <dlfcn.h>

#include <string>
#include <type_traits>

class SharedLibrary {
 public:
  // Opens soname; false, with *err "WHAT is not there: <why>", when it is not there.
  bool open(const char* soname, const char* what, std::string* err) {
    handle_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle_) *err = std::string(what) + " is not there: " + dlerror();
    return handle_ != nullptr;
  }
  // Looks a function up into fn (null when the library lacks it).
  template <class Fn>
  void get(Fn& fn, const char* name) {
    static_assert(std::is_pointer_v<Fn>, "a function pointer");
    fn = reinterpret_cast<Fn>(dlsym(handle_, name));
    if (!fn) missing_ = true;
  }
  // True when every function was found (the library then stays loaded for
  // the rest of the run); else it is closed, with *err "WHAT lacks a function
  // this program uses".
  bool complete(const char* what, std::string* err) {
    if (!missing_) return true;
    *err = std::string(what) + " lacks a function this program uses";
    dlclose(handle_);
    handle_ = nullptr;
    return false;
  }

 private:
  void* handle_ = nullptr;
  bool missing_ = false;
};

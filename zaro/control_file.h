// The control file: KEY=value lines that configure one log (g.cfg).
#pragma once

#include "platform/file.h"
#include "zaro/state.h"

namespace zaro {

enum class ControlFileResult { kRead, kNotFound, kNoDataPath };

// Reads the control file `name` (found as DOS would) into cfg: DATA_PATH
// afresh, each key the file gives, and the defaults of those it leaves empty.
ControlFileResult control_file_load(FileSystem& files, const char* name, Config* cfg);

// Prints why the control file `name` cannot be used (standard output): not
// found, or no DATA_PATH.
void control_file_say_why(ControlFileResult r, const char* name);

// control_file_load, and the message of control_file_say_why when the file
// cannot be used: false then (the program's layer decides to end).
bool control_file_read(FileSystem& files, const char* name, Config* cfg);

// The control file a first run makes: the sample's lines and defaults, with
// DATA_PATH=./ (the log beside the control file).
extern const char kControlFileSample[];

// Makes the control file `name` of kControlFileSample, whole or not at all:
// written under a name of its own, synced, renamed, and its folder synced.
// An existing file of that name is never replaced. False, with the reason in
// err, when it could not be made.
bool control_file_create(FileSystem& files, const std::string& name, std::string* err);

}  // namespace zaro

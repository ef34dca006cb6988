// File names as DOS found them: letter case does not matter when opening an
// existing file. Files are created under the name as the program makes it.
#pragma once
#include <string>

// When no file of exactly `path` exists, and one in the same directory has a
// name that differs only in letter case, returns that one's path; otherwise
// returns path unchanged.
std::string dos_find(const std::string& path);

/*
 * Tries the exact path first and scans the directory only when that fails, so the directory part
 * must already be spelled in its real case.
 */
#include "common/dos_path.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

std::string dos_find(const std::string& path) {
  struct stat st;
  if (path.empty() || lstat(path.c_str(), &st) == 0) return path;
  size_t slash = path.rfind('/');
  // For "/X" the slash is at 0, and the directory is "/", not an empty name.
  std::string dir = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (base.empty()) return path;
  DIR* d = opendir(dir.c_str());
  if (!d) return path;
  std::string found = path;
  while (struct dirent* e = readdir(d)) {
    if (strcasecmp(e->d_name, base.c_str()) == 0) {
      found = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + e->d_name;
      break;
    }
  }
  closedir(d);
  return found;
}

#include "zaro/run_files.h"

#include <sys/stat.h>

#include <string_view>
#include <vector>

#include "common/ascii_fold.h"
#include "common/dos_path.h"
#include "platform/file_replace.h"

namespace zaro {
namespace {

bool ends_without_case(const std::string& s, const char* tail) {
  const std::string_view t = tail;
  return s.size() >= t.size() && ascii_same_letters(std::string_view(s).substr(s.size() - t.size()), t);
}

// True when name is one of the AJA lists AJAPATH leads to: AJAPATH itself
// (the name a call without an area gives) or a file "?AJA.DBL" beside it,
// any letter case (an empty AJAPATH: in the current folder).
bool is_aja_list(FileSystem& files, const std::string& aja_path, const std::string& name) {
  if (!aja_path.empty() && same_file_names(name, dos_find(aja_path))) return true;
  size_t slash = aja_path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : aja_path.substr(0, slash + 1);
  const std::string lead = slash == std::string::npos ? aja_path : aja_path.substr(slash + 1);
  std::vector<std::string> names;
  if (!files.folder_names(folder, &names)) return false;
  for (const std::string& n : names) {
    if (n.size() == lead.size() + 8 && n.compare(0, lead.size(), lead) == 0 && ends_without_case(n, "AJA.DBL") &&
        same_file_names(name, (slash == std::string::npos ? "" : folder) + n)) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::string run_file_named(const State& s, const std::string& name) {
  struct stat st;
  if (stat(name.c_str(), &st) != 0) return "";
  for (int fd : {s.log.idx_fd, s.log.dat_fd}) {
    if (fd >= 0 && s.log.files->same_file(name, fd)) return "a file of the log itself";
  }
  if (!s.run.control_name.empty() && same_file_names(name, dos_find(s.run.control_name))) return "the control file";
  if (same_file_names(name, dos_find("ZARO.RMK"))) return "the remarks file";
  if (!s.cfg.database1.empty() && same_file_names(name, dos_find(s.cfg.database1))) return "the club list";
  if (is_aja_list(*s.files, s.cfg.aja_path, name)) return "an AJA list";
  return "";
}

}  // namespace zaro

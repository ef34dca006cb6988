// Export: the whole log as an ADIF (.adi), ADX (.adx) or Japanese logger CSV
// (.csv) text, and that text put in place of a file only as a whole.
#pragma once
#include <string>
#include <vector>

#include "platform/file.h"
#include "zaro/interchange/import.h"
#include "zaro/interchange/station_time.h"
#include "zaro/state.h"

namespace zaro {

struct ExportResult {
  bool ok = false;
  std::string error;
  std::string text;          // the file's bytes
  long exported = 0;
  long adx_only_texts = 0;   // texts left out of an .adi file (not ASCII)
  std::vector<std::string> lines;  // one per record with something that could not go as it is
};

// created_utc: "YYYYMMDD HHMMSS" for the ADIF header.
ExportResult export_log(const LogStore& log, Format format, const StationZone& zone, const std::string& created_utc);

// True when name is one of the log's two open files, under whatever name.
bool is_log_file(const LogStore& log, const std::string& name);

// Writes bytes to a temporary file beside name, syncs it, renames it over
// name and syncs the folder, all through files: name holds its old bytes or
// all the new ones, never a part, and once this returns true the new ones
// outlast a power cut.
bool write_file_whole(FileSystem& files, const std::string& name, const std::string& bytes, std::string* err);

}  // namespace zaro

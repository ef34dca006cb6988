// One conversion of a call area's pair of files, in either direction. Each
// replaces its whole output file. On a failure it writes its message to
// standard output and returns false (the run then ends); what was converted
// before the failure stays written, in whole records or lines.
#pragma once
#include <string>

// AJA list file -> AJA text file (/t). A list whose length is not a multiple
// of the record size converts its whole records and says that the incomplete
// tail was left out; that is not a failure.
bool aja_to_text(const std::string& list_name, const std::string& text_name);

// AJA text file -> AJA list file (/b).
bool aja_to_list(const std::string& text_name, const std::string& list_name);

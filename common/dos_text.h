// DOS text files: lines ended by CR LF (a lone LF is accepted too). A line is
// read whole however long it is, and only its real line end is removed: a last
// line without a line end keeps every character.
#pragma once
#include <cstdio>
#include <string>

// Reads the next line of f into line, without its line end. Returns false at
// the end of the file when nothing was left to read. *had_end (optional) tells
// whether the line was ended by a line end.
bool dos_read_line(FILE* f, std::string& line, bool* had_end = nullptr);

// Writes the bytes and CR LF. Returns false when the write failed.
bool dos_write_line(FILE* f, const char* s, size_t n);

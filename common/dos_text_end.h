// DOS text files may end with the end-of-file mark Ctrl-Z (0x1A), as DOS
// editors wrote it; DOS programs reading in text mode stopped there.
#pragma once
#include <cstdio>
#include <string>

constexpr char kDosEofMark = 0x1A;

// Reads the next line as dos_read_line does (whole, only its real line end
// removed), except that a Ctrl-Z ends the text: the line is cut before it and
// nothing after it is read. Returns false when no line was left.
bool dos_read_text_line(FILE* f, std::string& line, bool* had_end = nullptr);

// Opening and writing the files of one conversion: an input that must be an
// existing regular file (found as DOS found it), and writes that either finish
// whole or say so. (The output is made by a FileReplacement, platform/file_replace.h.)
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

// Opens an existing regular file for reading, the name matched without regard
// to letter case when no file of exactly that name exists. Returns the file
// descriptor, or -1 (errno set; EISDIR for a directory or other non-file).
int open_existing(const std::string& name);

// The same as a stdio stream in binary mode; nullptr when it cannot be opened.
FILE* fopen_existing(const std::string& name);

// Writes all n bytes at the current position. False when the write failed or
// stopped short (a full disk, a file size limit); errno tells why.
bool write_all(int fd, const void* buf, size_t n);

// Cuts the file back to `length` bytes, so that after a failed write it holds
// whole records or lines only. False when it could not (a device, say).
bool truncate_to(int fd, long long length);

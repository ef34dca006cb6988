// Files of fixed-size records with no header: record n at byte n x size.
#pragma once
#include <cstddef>
#include <cstdint>

// Reads record n into buf. Returns true when a whole record was there; a read
// at or past the end, or of a torn last record, returns false and leaves buf as
// it was.
bool rec_read(int fd, long n, size_t size, void* buf);

// Reads up to max whole records from record `first` on into buf; returns how
// many were read (0 at the end or on an error).
long rec_read_block(int fd, long first, size_t size, void* buf, long max);

// Writes record n whole. Returns 0, or -1 when the write failed or was short
// (a full disk, a file size limit); errno tells why.
int rec_write(int fd, long n, size_t size, const void* buf);

// Number of whole records in the file (its length divided by size), -1 on error.
long rec_count(int fd, size_t size);

// Length of the file in bytes, -1 on error.
long long file_length(int fd);

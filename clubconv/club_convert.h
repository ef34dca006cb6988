// The two conversions of clubconv, between club.dbl and club.txt in the
// current directory. Each replaces its whole output file, writes its count or
// its message to standard output, and returns the exit code: 0 after a
// conversion, 1 on a failure. What was converted before a failure stays
// written, in whole records or lines.
#pragma once

// club.dbl -> club.txt (/t). A club.dbl whose length is not a multiple of the
// record size converts its whole records and says that the incomplete tail
// was left out.
int club_to_text();

// club.txt -> club.dbl (/b).
int club_to_list();

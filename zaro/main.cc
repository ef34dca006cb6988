/*
 * Hands the command line to zaro_main and exits with its result.
 */
#include "zaro/startup.h"

int main(int argc, char** argv) { return zaro::zaro_main(argc, argv); }

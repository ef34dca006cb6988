// A process that does nothing, the start-up benchmark's yardstick: built as
// the programs are (C++, the same compiler and flags) and, like every C++
// program, with the C++ library loaded (CMakeLists.txt links it with
// --no-as-needed, since nothing here uses it).
int main() { return 0; }

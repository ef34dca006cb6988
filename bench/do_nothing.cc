// A process that does nothing, built and linked as the programs are (C++,
// the same compiler and flags): the start-up benchmark's yardstick.
int main() { return 0; }

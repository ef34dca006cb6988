#include <cstdio>
int main() {
  std::printf("\n  usage: awdconv  /t | /b    <return>\n");
  return 1;
}

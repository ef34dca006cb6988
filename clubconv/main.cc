#include <cstdio>
int main() {
  std::printf("usage: a>clubconv  /t | /b   <return>\n");
  return 1;
}

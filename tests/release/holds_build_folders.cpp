// A program that does what the shipped one must not: it holds the folders it was built in, the
// source folder as narrow text and the build folder as UTF-16, for the check to find.
#include <cstdio>
#include <cwchar>

int main() {
  std::puts(ORBELIN_SOURCE_FOLDER);
  std::fputws(ORBELIN_BUILD_FOLDER, stdout);
  return 0;
}

// Writes a complete content tree and exits, for builds that keep one ready for the tests.
//   ds_contentgen ROOT
#include <cstdio>

#include "ContentTree.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: ds_contentgen ROOT\n");
    return 2;
  }
  std::string error;
  if (!ds::content::generate(argv[1], ds::content::GenerateOptions{}, error)) {
    std::fprintf(stderr, "ds_contentgen: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

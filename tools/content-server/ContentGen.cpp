// Writes a complete content tree and exits, for builds that keep one ready for the tests.
//   ds_contentgen ROOT [VERSION]
// VERSION (default 1) is the catalogue's version; each version's icon bundle differs.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ContentTree.h"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: ds_contentgen ROOT [VERSION]\n");
    return 2;
  }
  ds::content::GenerateOptions options;
  if (argc == 3) {
    char* end = nullptr;
    const long version = std::strtol(argv[2], &end, 10);
    if (*argv[2] == '\0' || *end != '\0' || version < 1 || version > 255) {
      std::fprintf(stderr, "ds_contentgen: the version is a number from 1 to 255, not %s\n", argv[2]);
      return 2;
    }
    options.version = static_cast<int>(version);
  }
  std::string error;
  if (!ds::content::generate(argv[1], options, error)) {
    std::fprintf(stderr, "ds_contentgen: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

// Unpacks one SDK archive with corvel's Unzip, so that archive extraction can be
// timed on its own, side by side with other unpackers.
#include <iostream>
#include <string>

#include "corvel/utils/unzip.hpp"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: unzip_bench ARCHIVE.zip TARGET_DIR\n";
    return 2;
  }
  const vantle::Status unpacked = corvel::utils::Unzip(argv[1], argv[2]);
  if (!unpacked) {
    std::cerr << unpacked.error().message << '\n';
    return 1;
  }
  return 0;
}

// Reading the document of `-f`: a pipe or a device has no size to go by and may
// never end, so it is read up to the cap of a local server's document.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "corvel/api/local_file.hpp"
#include "support/temp_dir.hpp"

namespace corvel::api {
namespace {

TEST(ReadLocalFile, ReadsAPipeToItsEnd) {
  corvel::testing::TempDir dir;
  const std::string fifo = (dir.path() / "openapi.yaml").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string document = "openapi: 3.0.3\npaths: {}\n";
  std::thread writer([&] {
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return;
    for (int i = 0; i < 1000; ++i) {
      if (::write(fd, document.data(), document.size()) < 0) break;
    }
    ::close(fd);
  });
  auto content = ReadLocalFile(fifo);
  writer.join();
  ASSERT_TRUE(content) << content.error().message;
  EXPECT_EQ(content->size(), document.size() * 1000);
  EXPECT_TRUE(content->starts_with(document));
}

TEST(ReadLocalFile, RefusesARegularFileLargerThanTheCapByItsSizeAlone) {
  corvel::testing::TempDir dir;
  const std::string path = (dir / "huge.yaml").string();
  // Sparse: the size is there, the blocks are not, and nothing is read.
  {
    std::ofstream create(path);
  }
  std::filesystem::resize_file(path, (std::uintmax_t{256} << 20) + 1);
  auto content = ReadLocalFile(path);
  ASSERT_FALSE(content);
  EXPECT_EQ(content.error().message,
            "read " + path + ": the file is 268435457 bytes, larger than the limit of 268435456 bytes (256 MiB)");
}

TEST(ReadLocalFile, StopsAnEndlessDeviceAtTheCapNamingTheFile) {
  auto content = ReadLocalFile("/dev/zero");
  ASSERT_FALSE(content);
  EXPECT_EQ(content.error().message, "read /dev/zero: the file is larger than the limit of 268435456 bytes (256 MiB)");
}

}  // namespace
}  // namespace corvel::api

/*
 * Checks reads that are bounded in size. BlockBuffer joins pieces and reports when they pass its
 * limit; ReadUpTo returns a descriptor's content or an error marked overLimit.
 */
#include "hostlib/common/bounded_read.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "hostlib/platform/unique_fd.hpp"
#include "support/temp_dir.hpp"

namespace vantle {
namespace {

TEST(BlockBuffer, KeepsWhatItIsGivenUpToItsLimit) {
  BlockBuffer buffer(3u << 20);
  // Five bytes past 1 MiB, so the tail is added at an odd position.
  const std::string block((1u << 20) + 5, 'x');
  EXPECT_TRUE(buffer.Add(block));
  EXPECT_TRUE(buffer.Add("tail"));
  EXPECT_EQ(buffer.Take(), block + "tail");

  BlockBuffer small(4);
  EXPECT_TRUE(small.Add("abcd"));
  EXPECT_FALSE(small.Add("e"));
  // The refused byte still counts, so the size shows that the limit of 4 was passed.
  EXPECT_EQ(small.size(), 5u);
}

TEST(ReadUpTo, RefusesARegularFileBySizeAndCutsADeviceAtTheLimit) {
  corvel::testing::TempDir dir;
  corvel::testing::WriteFile(dir.path() / "doc.yaml", "0123456789");
  UniqueFd file(::open((dir.path() / "doc.yaml").c_str(), O_RDONLY | O_CLOEXEC));
  // A file of exactly the limit, 10 bytes, is accepted.
  auto whole = ReadUpTo(file.get(), 10);
  ASSERT_TRUE(whole);
  EXPECT_EQ(*whole, "0123456789");

  // Past the limit by its size, so nothing is read at all.
  std::filesystem::resize_file(dir.path() / "doc.yaml", std::uintmax_t{1} << 30);
  UniqueFd huge(::open((dir.path() / "doc.yaml").c_str(), O_RDONLY | O_CLOEXEC));
  auto refused = ReadUpTo(huge.get(), 1u << 20);
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().overLimit);

  // The device has no end, so the limit can only be noticed while reading.
  UniqueFd zero(::open("/dev/zero", O_RDONLY | O_CLOEXEC));
  auto endless = ReadUpTo(zero.get(), 3u << 20);
  ASSERT_FALSE(endless);
  EXPECT_TRUE(endless.error().overLimit);
}

}  // namespace
}  // namespace vantle

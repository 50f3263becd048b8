#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostlib/i18n/asset_table.hpp"
#include "hostlib/i18n/gunzip.hpp"
#include "hostlib/i18n/host_assets.hpp"

namespace vantle::i18n {
namespace {

// A table over one block of bytes, built from a real embedded catalogue so the
// damaged variants differ from a sound stream in one known way.
class AssetTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(HostAssets().empty());
    const EmbeddedAsset& first = HostAssets().front();
    sound_.assign(first.data, first.data + first.size);
    expected_ = Gunzip(std::string_view(reinterpret_cast<const char*>(first.data), first.size)).value();
  }

  Result<std::string> LookupBlock(const std::vector<unsigned char>& block, std::string_view name = "dir/a.json") {
    const EmbeddedAsset asset{"dir/a.json", block.data(), block.size()};
    return LookupAsset(AssetTable(&asset, 1), name);
  }

  std::vector<unsigned char> sound_;
  std::string expected_;
};

TEST_F(AssetTableTest, FindsTheBlockAndDecompressesIt) {
  const auto content = LookupBlock(sound_);
  ASSERT_TRUE(content) << content.error().message;
  EXPECT_EQ(*content, expected_);
  EXPECT_TRUE(expected_.starts_with("[\n  {\n    \"id\": "));
}

TEST_F(AssetTableTest, BackslashesReadAsSlashes) {
  EXPECT_TRUE(LookupBlock(sound_, "dir\\a.json"));
}

TEST_F(AssetTableTest, UnknownNameIsNotFound) {
  const auto content = LookupBlock(sound_, "dir\\b.json");
  ASSERT_FALSE(content);
  EXPECT_EQ(content.error().message, "Asset dir\\b.json not found");
}

TEST_F(AssetTableTest, DamagedBlocksReportTheReadError) {
  std::vector<unsigned char> badHeader = sound_;
  badHeader[0] = 0;
  std::vector<unsigned char> badChecksum = sound_;
  badChecksum[badChecksum.size() - 8] ^= 0xff;  // first byte of the CRC-32 trailer
  const std::vector<unsigned char> truncated(sound_.begin(), sound_.begin() + static_cast<long>(sound_.size() / 2));

  const struct {
    const char* what;
    const std::vector<unsigned char>& block;
    const char* readError;
  } cases[] = {
      {"header", badHeader, "gzip: invalid header"},
      {"checksum", badChecksum, "gzip: invalid checksum"},
      {"truncated", truncated, "unexpected EOF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto content = LookupBlock(c.block, "dir\\a.json");
    ASSERT_FALSE(content);
    EXPECT_EQ(content.error().message,
              std::string("Asset dir\\a.json can't read by error: Read \"dir\\\\a.json\": ") + c.readError);
  }
}

TEST(GunzipTest, RejectsEmptyAndPlainInput) {
  EXPECT_EQ(Gunzip("").error().message, "gzip: invalid header");
  EXPECT_EQ(Gunzip("[{\"id\": \"A\"}] plain text").error().message, "gzip: invalid header");
}

TEST(AssetTableNamesTest, ListsEveryName) {
  const unsigned char byte = 0;
  const EmbeddedAsset assets[] = {{"a", &byte, 1}, {"b/c", &byte, 1}};
  EXPECT_EQ(AssetTableNames(assets), (std::vector<std::string>{"a", "b/c"}));
}

}  // namespace
}  // namespace vantle::i18n

// Files opened below a folder: links planted at each element of the path, the
// walk and the kernel's resolution alike, and a folder swapped for a link
// between the check of a reference and its reading.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <tuple>

#include "corvel/bundle/bundle_files.hpp"
#include "corvel/bundle/file_source.hpp"
#include "corvel/bundle/open_beneath.hpp"
#include "support/temp_dir.hpp"

namespace corvel::bundle {
namespace {

namespace fs = std::filesystem;

std::string Contents(int fd) {
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  return text;
}

// base/allowed/a/b/doc.yaml holds "inside"; base/outside mirrors it with "outside".
class Folders {
 public:
  Folders() {
    WriteAll(dir_.path(), {{"allowed/a/b/doc.yaml", "inside"}, {"outside/b/doc.yaml", "outside"},
                           {"outside/doc.yaml", "outside"}});
    allowed_ = fs::canonical(dir_.path() / "allowed");
  }
  const fs::path& allowed() const { return allowed_; }
  fs::path outside() const { return fs::canonical(dir_.path() / "outside"); }
  // A link at `at` (below the allowed folder) to `target`, written as given.
  void Link(const std::string& at, const std::string& target) const { fs::create_symlink(target, allowed_ / at); }

 private:
  corvel::testing::TempDir dir_;
  fs::path allowed_;
};

struct LinkCase {
  const char* name;
  const char* link;    // where a link is planted, below the allowed folder ("" for none)
  const char* target;  // what it points to; "OUTSIDE" stands for the absolute outside folder, "ALLOWED" for the allowed one
  const char* open;    // the path opened
  // Either where the file was found, or the failure.
  const char* found;
  BeneathFailure::Reason failure = BeneathFailure::System;
  int error = 0;
};

class PlantedLinks : public ::testing::TestWithParam<std::tuple<LinkCase, BeneathResolution>> {};

TEST_P(PlantedLinks, AreFollowedOnlyInsideTheFolder) {
  const auto& [c, resolution] = GetParam();
  Folders folders;
  if (*c.link != '\0') {
    std::string target = c.target;
    if (target.starts_with("OUTSIDE")) target = folders.outside().string() + target.substr(7);
    if (target.starts_with("ALLOWED")) target = folders.allowed().string() + target.substr(7);
    folders.Link(c.link, target);
  }
  if (std::string_view(c.name) == "LinkLoop") folders.Link("a/y.yaml", "x.yaml");
  vantle::UniqueFd folder(::open(folders.allowed().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(folder.valid());

  auto opened = OpenBeneath(folder.get(), folders.allowed().string(), c.open, resolution);
  if (c.found != nullptr) {
    ASSERT_TRUE(opened) << "failure " << opened.error().reason << ", error " << opened.error().error;
    EXPECT_EQ(opened->path, c.found);
    EXPECT_EQ(Contents(opened->file.get()), "inside");
    return;
  }
  ASSERT_FALSE(opened) << "opened " << opened->path;
  EXPECT_EQ(opened.error().reason, c.failure);
  EXPECT_EQ(opened.error().error, c.error);
}

INSTANTIATE_TEST_SUITE_P(
    Bundler, PlantedLinks,
    ::testing::Combine(
        ::testing::Values(
            LinkCase{"NoLink", "", "", "a/b/doc.yaml", "a/b/doc.yaml"},
            LinkCase{"FirstElementInside", "l", "a", "l/b/doc.yaml", "a/b/doc.yaml"},
            LinkCase{"FirstElementAbsoluteInside", "l", "ALLOWED/a", "l/b/doc.yaml", "a/b/doc.yaml"},
            LinkCase{"FirstElementOutside", "l", "../outside", "l/b/doc.yaml", nullptr, BeneathFailure::Outside},
            LinkCase{"FirstElementAbsoluteOutside", "l", "OUTSIDE", "l/b/doc.yaml", nullptr, BeneathFailure::Outside},
            LinkCase{"MiddleElementUpAndBack", "a/m", "../a/b", "a/m/doc.yaml", "a/b/doc.yaml"},
            LinkCase{"MiddleElementOutside", "a/m", "../../outside/b", "a/m/doc.yaml", nullptr, BeneathFailure::Outside},
            LinkCase{"LastElementInside", "a/b/l.yaml", "doc.yaml", "a/b/l.yaml", "a/b/doc.yaml"},
            LinkCase{"LastElementOutside", "a/b/l.yaml", "../../../outside/doc.yaml", "a/b/l.yaml", nullptr,
                     BeneathFailure::Outside},
            LinkCase{"LastElementAbsoluteOutside", "a/b/l.yaml", "OUTSIDE/doc.yaml", "a/b/l.yaml", nullptr,
                     BeneathFailure::Outside},
            LinkCase{"LinkToTheFolderItself", "a/b/top", "ALLOWED", "a/b/top/a/b/doc.yaml", "a/b/doc.yaml"},
            LinkCase{"LinkLoop", "a/x.yaml", "y.yaml", "a/x.yaml", nullptr, BeneathFailure::System, ELOOP},
            LinkCase{"DanglingLink", "a/d.yaml", "none.yaml", "a/d.yaml", nullptr, BeneathFailure::Missing},
            LinkCase{"MissingFile", "", "", "a/none.yaml", nullptr, BeneathFailure::Missing},
            LinkCase{"FileUsedAsAFolder", "", "", "a/b/doc.yaml/x", nullptr, BeneathFailure::System, ENOTDIR}),
        ::testing::Values(BeneathResolution::KernelFirst, BeneathResolution::WalkOnly)),
    [](const ::testing::TestParamInfo<std::tuple<LinkCase, BeneathResolution>>& info) {
      return std::string(std::get<0>(info.param).name) +
             (std::get<1>(info.param) == BeneathResolution::WalkOnly ? "_Walk" : "_Kernel");
    });

class SwappedFolder : public ::testing::TestWithParam<BeneathResolution> {};

// The reference is checked, then its folder becomes a link to files outside:
// what is read is still the file that was checked, and the reference checked
// again is refused.
TEST_P(SwappedFolder, AfterTheCheckIsNeverRead) {
  corvel::testing::TempDir dir;
  WriteAll(dir.path(), {{"allowed/sub/a.yaml", "type: string\n"}, {"outside/a.yaml", "secret: 1\n"}});
  const fs::path allowed = fs::canonical(dir.path() / "allowed");
  FileSource source(allowed, GetParam());
  const DocumentAddress from{(allowed / "openapi.yaml").string(), "openapi.yaml", DocumentFormat::Yaml};

  auto located = source.Locate(from, "sub/a.yaml");
  ASSERT_TRUE(located && *located) << (located ? "left as it is" : located.error().message);
  fs::rename(allowed / "sub", allowed / "sub-old");
  fs::create_directory_symlink(dir.path() / "outside", allowed / "sub");

  auto text = source.Read(**located, 1024);
  ASSERT_TRUE(text) << text.error().message;
  EXPECT_EQ(*text, "type: string\n");

  auto again = source.Locate(from, "sub/a.yaml");
  ASSERT_FALSE(again);
  EXPECT_TRUE(again.error().message.starts_with("leaves the folder of the document, " + allowed.string() + " ("))
      << again.error().message;
}

INSTANTIATE_TEST_SUITE_P(Bundler, SwappedFolder,
                         ::testing::Values(BeneathResolution::KernelFirst, BeneathResolution::WalkOnly),
                         [](const ::testing::TestParamInfo<BeneathResolution>& info) {
                           return info.param == BeneathResolution::WalkOnly ? "Walk" : "Kernel";
                         });

}  // namespace
}  // namespace corvel::bundle

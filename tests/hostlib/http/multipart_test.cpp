/*
 * Checks the exact bytes of multipart/form-data bodies and the boundary announced in their content
 * type. The boundary differs from body to body, so tests read it back with BoundaryOf before
 * building or comparing expected text. The general builder is checked against literal text, then
 * serves as the reference for the single-file builder, which must also reuse or size its buffer as
 * expected.
 */
#include "hostlib/http/multipart.hpp"

#include <gtest/gtest.h>

#include <regex>

namespace vantle::http {
namespace {

std::string BoundaryOf(const MultipartBody& multipart) {
  const std::string prefix = "multipart/form-data; boundary=";
  EXPECT_TRUE(multipart.contentType.starts_with(prefix)) << multipart.contentType;
  return multipart.contentType.substr(prefix.size());
}

TEST(BuildMultipart, WritesFilePartsThenFields) {
  // The explicit length keeps the leading NUL, which would otherwise end the string at once. The
  // bytes also hold a line break and two dashes, the start of a delimiter, and must pass through
  // unchanged.
  const std::string binary("\x00\xff\r\n--x", 7);
  const MultipartBody multipart = BuildMultipart(
      {{"file", "spec.yaml", "", "openapi: 3"}, {"file", "b.bin", "image/png", binary}}, {{"name", "My Api"}, {"empty", ""}});
  const std::string b = BoundaryOf(multipart);
  EXPECT_TRUE(std::regex_match(b, std::regex("[0-9a-f]{60}"))) << b;
  // An empty content type becomes application/octet-stream, and an empty field still gets its
  // part, with nothing between the blank line and the closing line break.
  EXPECT_EQ(multipart.body,
            "--" + b + "\r\n"
            "Content-Disposition: form-data; name=\"file\"; filename=\"spec.yaml\"\r\n"
            "Content-Type: application/octet-stream\r\n\r\n"
            "openapi: 3\r\n"
            "--" + b + "\r\n"
            "Content-Disposition: form-data; name=\"file\"; filename=\"b.bin\"\r\n"
            "Content-Type: image/png\r\n\r\n" + binary + "\r\n"
            "--" + b + "\r\n"
            "Content-Disposition: form-data; name=\"name\"\r\n\r\n"
            "My Api\r\n"
            "--" + b + "\r\n"
            "Content-Disposition: form-data; name=\"empty\"\r\n\r\n"
            "\r\n"
            "--" + b + "--\r\n");
}

TEST(BuildMultipart, EscapesQuotesAndBackslashesInNames) {
  const MultipartBody multipart = BuildMultipart({{"fi\"eld", "my \"api\"\\v1.json", "", "{}"}});
  EXPECT_NE(multipart.body.find("Content-Disposition: form-data; name=\"fi\\\"eld\"; filename=\"my \\\"api\\\"\\\\v1.json\"\r\n"),
            std::string::npos)
      << multipart.body;
}

TEST(BuildMultipart, EachBodyHasItsOwnBoundary) {
  EXPECT_NE(BoundaryOf(BuildMultipart({{"f", "a", "", "x"}})), BoundaryOf(BuildMultipart({{"f", "a", "", "x"}})));
}

TEST(BuildFileMultipart, FramesTheContentInItsOwnBufferAsTheGeneralFormDoes) {
  for (const std::string& content : {std::string(), std::string("openapi: 3\n"), std::string(100'000, '\0')}) {
    for (const bool room : {true, false}) {
      std::string buffer = content;
      if (room) buffer.reserve(content.size() + 8192);
      // Taken before the move, for comparison with the finished body. The reserved room keeps the
      // text on the heap, where a move can hand over the pointer; a short string held inside the
      // object would be copied.
      const char* const storage = buffer.data();
      const MultipartBody single = BuildFileMultipart("file", "dir/\"a\".yaml", "", std::move(buffer));
      const std::string b = BoundaryOf(single);
      const MultipartBody reference = BuildMultipart({{"file", "dir/\"a\".yaml", "", content}});
      // The two bodies carry different boundaries, so the reference's is replaced by the other's
      // before comparing. Being hex digits, it needs no escaping as a pattern.
      const std::string general = std::regex_replace(reference.body, std::regex(BoundaryOf(reference)), b);
      EXPECT_EQ(single.body, general) << content.size() << " room " << room;
      if (room && !content.empty()) {
        // The content's own buffer became the body.
        EXPECT_EQ(single.body.data(), storage);
      } else if (!room) {
        // Without room the body is made once at its size, not grown by doubling.
        EXPECT_EQ(single.body.capacity(), single.body.size()) << content.size();
      }
    }
  }
}

}  // namespace
}  // namespace vantle::http

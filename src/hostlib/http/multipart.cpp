#include "hostlib/http/multipart.hpp"

#include <random>

namespace vantle::http {
namespace {

// 30 random bytes in hexadecimal: no content is going to hold this by chance.
std::string RandomBoundary() {
  static constexpr char kHex[] = "0123456789abcdef";
  std::random_device random;
  std::uniform_int_distribution<int> byte(0, 255);
  std::string boundary;
  boundary.reserve(60);
  for (int i = 0; i < 30; ++i) {
    const int b = byte(random);
    boundary += kHex[b >> 4];
    boundary += kHex[b & 15];
  }
  return boundary;
}

// A name inside a quoted header parameter: backslash and double quote escaped.
std::string EscapeQuotes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out;
}

class Writer {
 public:
  // Room for the boundaries and part headers beside the contents.
  static constexpr std::size_t kPartOverhead = 4096;

  Writer(std::string boundary, std::size_t contentSize) : boundary_(std::move(boundary)) {
    body_.reserve(contentSize + kPartOverhead);
  }

  // Starts a part; header lines are written in ascending name order.
  void BeginPart(const std::string& disposition, const std::string& contentType) {
    body_ += first_ ? "--" : "\r\n--";
    first_ = false;
    body_ += boundary_;
    body_ += "\r\nContent-Disposition: " + disposition + "\r\n";
    if (!contentType.empty()) body_ += "Content-Type: " + contentType + "\r\n";
    body_ += "\r\n";
  }
  void Write(std::string_view content) { body_ += content; }
  // What was written so far, without the end of the body.
  std::string TakeWritten() { return std::move(body_); }
  std::string End() const { return "\r\n--" + boundary_ + "--\r\n"; }
  std::string Close() {
    body_ += End();
    return std::move(body_);
  }

 private:
  std::string boundary_;
  std::string body_;
  bool first_ = true;
};

}  // namespace

MultipartBody BuildMultipart(const std::vector<FilePart>& files,
                             const std::vector<std::pair<std::string, std::string>>& fields) {
  const std::string boundary = RandomBoundary();
  std::size_t contentSize = 0;
  for (const auto& file : files) contentSize += file.content.size() + file.fileName.size() + file.fieldName.size();
  for (const auto& [name, value] : fields) contentSize += name.size() + value.size();
  Writer writer(boundary, contentSize + (files.size() + fields.size()) * 256);
  for (const auto& file : files) {
    writer.BeginPart("form-data; name=\"" + EscapeQuotes(file.fieldName) + "\"; filename=\"" +
                         EscapeQuotes(file.fileName) + "\"",
                     file.contentType.empty() ? "application/octet-stream" : file.contentType);
    writer.Write(file.content);
  }
  for (const auto& [name, value] : fields) {
    writer.BeginPart("form-data; name=\"" + EscapeQuotes(name) + "\"", "");
    writer.Write(value);
  }
  return MultipartBody{"multipart/form-data; boundary=" + boundary, writer.Close()};
}

MultipartBody BuildFileMultipart(const std::string& fieldName, const std::string& fileName,
                                 const std::string& contentType, std::string content) {
  const std::string boundary = RandomBoundary();
  Writer framing(boundary, 0);
  framing.BeginPart("form-data; name=\"" + EscapeQuotes(fieldName) + "\"; filename=\"" + EscapeQuotes(fileName) + "\"",
                    contentType.empty() ? "application/octet-stream" : contentType);
  const std::string tail = framing.End();
  const std::string prefix = framing.TakeWritten();
  const std::size_t size = prefix.size() + content.size() + tail.size();
  if (content.capacity() >= size) {
    // The reader left room for the framing: the content stays where it is.
    content.insert(0, prefix);
    content += tail;
    return MultipartBody{"multipart/form-data; boundary=" + boundary, std::move(content)};
  }
  // One buffer of the exact size; growing `content` would reserve twice its size
  // and hold the old buffer while the new one fills.
  std::string body;
  body.reserve(size);
  body.append(prefix).append(content).append(tail);
  return MultipartBody{"multipart/form-data; boundary=" + boundary, std::move(body)};
}

}  // namespace vantle::http

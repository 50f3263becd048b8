// multipart/form-data bodies (RFC 7578), written into memory.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantle::http {

struct FilePart {
  std::string fieldName;
  std::string fileName;     // written as given, with \ and " escaped by a backslash
  std::string contentType;  // empty means application/octet-stream
  std::string_view content;  // not copied until the body is written: a file may be large
};

struct MultipartBody {
  std::string contentType;  // "multipart/form-data; boundary=..."
  std::string body;
};

// File parts first, in order, then one plain part per field value. The body is
// written into one buffer of its final size.
MultipartBody BuildMultipart(const std::vector<FilePart>& files,
                             const std::vector<std::pair<std::string, std::string>>& fields = {});

// A body of one file part whose `content` becomes the body itself: the framing
// is written around it in the same buffer, so that a large file is in memory
// once (when the buffer has room for the framing, no copy is made at all).
MultipartBody BuildFileMultipart(const std::string& fieldName, const std::string& fileName,
                                 const std::string& contentType, std::string content);

}  // namespace vantle::http

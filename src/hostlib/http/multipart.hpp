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

}  // namespace vantle::http

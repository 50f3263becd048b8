/*
 * Builds a zip archive in a growable libzip memory buffer and returns its bytes as a string.
 * WriteZip registers the entries, closes the archive to produce the output and lets ReadSource
 * copy it out. Most of the care goes into ownership: which of the caller and libzip must free a
 * source depends on whether the last call succeeded.
 */
#include "zip_writer.hpp"

#include <zip.h>

#include <cstdio>

namespace corvel::devservice {
namespace {

std::string ZipProblem(zip_error_t* error) {
  // Copied before zip_error_fini, which may free the text.
  std::string text = zip_error_strerror(error);
  zip_error_fini(error);
  return "cannot write the archive: " + text;
}

// Reads the whole of a finished in-memory source.
vantle::Result<std::string> ReadSource(zip_source_t* source) {
  if (zip_source_open(source) < 0) return vantle::Fail(ZipProblem(zip_source_error(source)));
  // Seeking to the end and asking for the position gives the size to allocate.
  zip_source_seek(source, 0, SEEK_END);
  const zip_int64_t size = zip_source_tell(source);
  zip_source_seek(source, 0, SEEK_SET);
  std::string bytes(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
  const zip_int64_t read = bytes.empty() ? 0 : zip_source_read(source, bytes.data(), bytes.size());
  zip_source_close(source);
  if (read < 0 || static_cast<std::size_t>(read) != bytes.size()) return vantle::Fail("cannot read back the archive");
  return bytes;
}

}  // namespace

vantle::Result<std::string> WriteZip(const std::vector<ZipEntry>& entries) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (buffer == nullptr) return vantle::Fail(ZipProblem(&error));
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  if (archive == nullptr) {
    // A failed open leaves the buffer with the caller; a successful one hands it to the archive.
    zip_source_free(buffer);
    return vantle::Fail(ZipProblem(&error));
  }
  // The buffer must outlive zip_close, which writes the archive into it.
  zip_source_keep(buffer);
  for (const auto& entry : entries) {
    zip_int64_t index = -1;
    if (!entry.name.empty() && entry.name.back() == '/') {
      index = zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_UTF_8);
    } else {
      // The final 0 tells libzip not to take over the memory. It is not copied either, so entries
      // must stay unchanged until zip_close has read them.
      zip_source_t* content = zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0);
      if (content != nullptr) {
        index = zip_file_add(archive, entry.name.c_str(), content, ZIP_FL_ENC_UTF_8);
        // The archive owns the content only once zip_file_add succeeds.
        if (index < 0) zip_source_free(content);
      }
    }
    if (index < 0) {
      // The text belongs to the archive, so it is copied before zip_discard.
      std::string problem = "cannot add '" + entry.name + "' to the archive: " + zip_strerror(archive);
      zip_discard(archive);
      zip_source_free(buffer);
      return vantle::Fail(std::move(problem));
    }
  }
  if (zip_close(archive) < 0) {
    std::string problem = std::string("cannot write the archive: ") + zip_strerror(archive);
    // A failed zip_close leaves the archive open, so it still has to be discarded.
    zip_discard(archive);
    zip_source_free(buffer);
    return vantle::Fail(std::move(problem));
  }
  auto bytes = ReadSource(buffer);
  zip_source_free(buffer);
  return bytes;
}

}  // namespace corvel::devservice

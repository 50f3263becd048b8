/*
 * Inflates a gzip stream held in memory by running zlib over it in chunks and collecting the
 * output in a string. The header and size are tested before zlib is started; from then on each way
 * out has to release zlib's state with inflateEnd. Output gathered before an error is dropped, so
 * callers get the whole content or none.
 */
#include "hostlib/i18n/gunzip.hpp"

#include <zlib.h>

#include <array>
#include <climits>

namespace vantle::i18n {

namespace {

constexpr unsigned char kMagic1 = 0x1f;
constexpr unsigned char kMagic2 = 0x8b;
constexpr unsigned char kDeflate = 8;

// Ten bytes is the fixed part of a gzip header, so anything shorter cannot be one.
bool HasGzipHeader(std::string_view bytes) {
  return bytes.size() >= 10 && static_cast<unsigned char>(bytes[0]) == kMagic1 &&
         static_cast<unsigned char>(bytes[1]) == kMagic2 && static_cast<unsigned char>(bytes[2]) == kDeflate;
}

// zlib tells a failed CRC or length check apart from corrupt data only by its message.
std::string DataErrorText(const z_stream& stream) {
  const std::string_view message = stream.msg != nullptr ? stream.msg : "";
  if (message.find("check") != std::string_view::npos) return "gzip: invalid checksum";
  if (message.find("header") != std::string_view::npos) return "gzip: invalid header";
  return "flate: corrupt input";
}

}  // namespace

Result<std::string> Gunzip(std::string_view compressed) {
  if (!HasGzipHeader(compressed)) return Fail("gzip: invalid header", ErrorKind::Decode);
  // zlib counts its input in an unsigned int, and the cast below would cut a larger size short.
  if (compressed.size() > UINT_MAX) return Fail("gzip: stream too large", ErrorKind::Decode);

  z_stream stream{};
  // 16 + MAX_WBITS: expect a gzip wrapper and check its CRC-32 and length.
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return Fail("gzip: cannot start decompression");
  // The cast only satisfies zlib's pointer type; inflate reads the input and does not write to it.
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  stream.avail_in = static_cast<uInt>(compressed.size());

  std::string out;
  std::array<char, 16384> buffer{};
  int status = Z_OK;
  while (status != Z_STREAM_END) {
    stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
    stream.avail_out = static_cast<uInt>(buffer.size());
    status = inflate(&stream, Z_NO_FLUSH);
    // Taken before the status is judged, because the call that reports the stream's end can also
    // deliver the last bytes.
    out.append(buffer.data(), buffer.size() - stream.avail_out);
    if (status == Z_DATA_ERROR) {
      std::string text = DataErrorText(stream);
      inflateEnd(&stream);
      return Fail(std::move(text), ErrorKind::Decode);
    }
    // A full buffer with no input left is not yet an error: zlib may still hold output, so another
    // round is needed.
    if (status == Z_BUF_ERROR || (status == Z_OK && stream.avail_in == 0 && stream.avail_out != 0)) {
      // The input ran out before the stream's end.
      inflateEnd(&stream);
      return Fail("unexpected EOF", ErrorKind::Decode);
    }
    // Covers the remaining codes, such as Z_MEM_ERROR or Z_NEED_DICT, which would otherwise keep
    // the loop running.
    if (status != Z_OK && status != Z_STREAM_END) {
      inflateEnd(&stream);
      return Fail("gzip: decompression failed", ErrorKind::Decode);
    }
  }
  inflateEnd(&stream);
  return out;
}

}  // namespace vantle::i18n

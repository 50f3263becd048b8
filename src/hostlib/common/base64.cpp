/*
 * Turns bytes into Base64 and back, with one strict decoder serving both alphabets. Both
 * directions pass through a 24-bit number that is three bytes on one side and four six-bit digits
 * on the other. Decoding yields the whole text or an Error of kind Decode, never a partial result.
 */
#include "hostlib/common/base64.hpp"

#include <array>

namespace vantle::base64 {
namespace {

constexpr std::string_view kStd = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view kURL = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

std::array<int, 256> ReverseTable(std::string_view alphabet) {
  std::array<int, 256> table{};
  // -1 marks a byte outside the alphabet; 0 cannot, because it is the value of 'A'.
  table.fill(-1);
  for (std::size_t i = 0; i < alphabet.size(); ++i) table[static_cast<unsigned char>(alphabet[i])] = static_cast<int>(i);
  return table;
}

Result<std::string> Decode(std::string_view text, std::string_view alphabet) {
  // Built on the first call and kept for later ones.
  static const auto stdTable = ReverseTable(kStd);
  static const auto urlTable = ReverseTable(kURL);
  const auto& table = alphabet == kStd ? stdTable : urlTable;
  if (text.size() % 4 != 0) return Fail("illegal base64 data: length is not a multiple of 4", ErrorKind::Decode);
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    int v[4];
    int padding = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = text[i + k];
      // '=' is padding only in the last two places of the final group; anywhere else it fails the
      // table lookup below.
      if (c == '=' && i + 4 == text.size() && k >= 2) {
        ++padding;
        v[k] = 0;
        continue;
      }
      // A digit after padding is refused as well: "QQ=A" fails at input byte 3.
      if (padding > 0 || table[static_cast<unsigned char>(c)] < 0) {
        return Fail("illegal base64 data at input byte " + std::to_string(i + k), ErrorKind::Decode);
      }
      v[k] = table[static_cast<unsigned char>(c)];
    }
    const unsigned triple = (unsigned(v[0]) << 18) | (unsigned(v[1]) << 12) | (unsigned(v[2]) << 6) | unsigned(v[3]);
    out += static_cast<char>((triple >> 16) & 0xff);
    // Each '=' takes one byte off the group: "QQ==" has the digits 16, 16, 0, 0, which make
    // 0x410000 and so the single byte 'A'.
    if (padding < 2) out += static_cast<char>((triple >> 8) & 0xff);
    if (padding < 1) out += static_cast<char>(triple & 0xff);
  }
  return out;
}

}  // namespace

std::string StdEncode(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned n = (unsigned(static_cast<unsigned char>(bytes[i])) << 16) |
                       (unsigned(static_cast<unsigned char>(bytes[i + 1])) << 8) |
                       unsigned(static_cast<unsigned char>(bytes[i + 2]));
    out += kStd[(n >> 18) & 63];
    out += kStd[(n >> 12) & 63];
    out += kStd[(n >> 6) & 63];
    out += kStd[n & 63];
  }
  // One or two bytes are left over; they still fill four characters, the missing ones written as
  // '='.
  if (const std::size_t rest = bytes.size() - i; rest > 0) {
    unsigned n = unsigned(static_cast<unsigned char>(bytes[i])) << 16;
    if (rest == 2) n |= unsigned(static_cast<unsigned char>(bytes[i + 1])) << 8;
    out += kStd[(n >> 18) & 63];
    out += kStd[(n >> 12) & 63];
    out += rest == 2 ? kStd[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

Result<std::string> StdDecode(std::string_view text) { return Decode(text, kStd); }
Result<std::string> URLDecode(std::string_view text) { return Decode(text, kURL); }

}  // namespace vantle::base64

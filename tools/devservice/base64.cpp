/*
 * Converts between bytes and base64 text by moving bits through an integer, six per character and
 * eight per byte. Encoding writes the URL-safe alphabet without padding; decoding maps both
 * alphabets to the same values.
 */
#include "base64.hpp"

#include <array>

namespace corvel::devservice {
namespace {

constexpr std::string_view kUrlAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

int SextetOf(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+' || c == '-') return 62;
  if (c == '/' || c == '_') return 63;
  return -1;
}

}  // namespace

std::string Base64UrlEncode(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const unsigned triple = (unsigned(static_cast<unsigned char>(bytes[i])) << 16) |
                            (unsigned(static_cast<unsigned char>(bytes[i + 1])) << 8) |
                            unsigned(static_cast<unsigned char>(bytes[i + 2]));
    for (int shift = 18; shift >= 0; shift -= 6) out += kUrlAlphabet[(triple >> shift) & 0x3F];
  }
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    // One or two bytes remain and give two or three characters. The single byte "M" (77) splits
    // into 19 and 16, which is "TQ".
    unsigned triple = unsigned(static_cast<unsigned char>(bytes[i])) << 16;
    if (rest == 2) triple |= unsigned(static_cast<unsigned char>(bytes[i + 1])) << 8;
    out += kUrlAlphabet[(triple >> 18) & 0x3F];
    out += kUrlAlphabet[(triple >> 12) & 0x3F];
    if (rest == 2) out += kUrlAlphabet[(triple >> 6) & 0x3F];
  }
  return out;
}

std::optional<std::string> Base64Decode(std::string_view text) {
  while (!text.empty() && text.back() == '=') text.remove_suffix(1);
  // A lone last character carries six bits, too few for a byte, so no input encodes to such a
  // length.
  if (text.size() % 4 == 1) return std::nullopt;
  std::string out;
  out.reserve(text.size() * 3 / 4);
  unsigned buffer = 0;
  int bits = 0;
  for (const char c : text) {
    const int sextet = SextetOf(c);
    if (sextet < 0) return std::nullopt;
    buffer = (buffer << 6) | unsigned(sextet);
    bits += 6;
    // For "TQ" the buffer reaches 19 * 64 + 16 = 1232 with 12 bits; shifting out the spare 4 gives
    // 77, "M". Spare bits at the end are dropped unchecked.
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((buffer >> bits) & 0xFF);
    }
  }
  return out;
}

}  // namespace corvel::devservice

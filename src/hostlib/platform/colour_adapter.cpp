/*
 * Filters a character stream one byte at a time and takes colour sequences out of it. Both write
 * entry points feed Put, which holds a possible sequence in pending_ until it is complete or
 * disproved. A complete one ending in "m" goes through ApplySgr and updates current_, which the
 * next sequence builds on; a disproved one is released through Emit.
 */
#include "hostlib/platform/colour_adapter.hpp"

#include <charconv>

namespace vantle::platform {
namespace {

// The longest sequence the colour functions write is "ESC [ 1 ; 3 8 m"; longer
// ones are not theirs and pass as text.
constexpr std::size_t kLongestSequence = 16;

// ANSI numbers red 1, green 2, blue 4; the console's bits are the other way round.
std::uint16_t ConsoleColour(int ansi) {
  std::uint16_t bits = 0;
  if (ansi & 1) bits |= kAttributeRed;
  if (ansi & 2) bits |= kAttributeGreen;
  if (ansi & 4) bits |= kAttributeBlue;
  return bits;
}

bool IsParameterChar(char c) { return (c >= '0' && c <= '9') || c == ';'; }

}  // namespace

std::uint16_t ApplySgr(std::string_view parameters, std::uint16_t current, std::uint16_t original) {
  if (parameters.empty()) return original;
  std::size_t start = 0;
  while (start <= parameters.size()) {
    std::size_t end = parameters.find(';', start);
    if (end == std::string_view::npos) end = parameters.size();
    // An empty or unreadable parameter leaves 0 here and so resets: "1;" sets bright, then its
    // empty second part restores the original.
    int value = 0;
    std::from_chars(parameters.data() + start, parameters.data() + end, value);
    if (value == 0) {
      current = original;
    } else if (value == 1) {
      current |= kAttributeBright;
    } else if (value == 22) {
      current = static_cast<std::uint16_t>((current & ~kAttributeBright) | (original & kAttributeBright));
    } else if (value >= 30 && value <= 37) {
      // Only the three colour bits are replaced, so bright survives: 0xF with parameter 31 becomes
      // 0x8 | 0x4 = 0xC.
      current = static_cast<std::uint16_t>((current & ~(kForegroundMask & ~kAttributeBright)) | ConsoleColour(value - 30));
    } else if (value == 39) {
      current = static_cast<std::uint16_t>((current & ~kForegroundMask) | (original & kForegroundMask));
    }
    start = end + 1;
  }
  return current;
}

ColourAdapterBuffer::ColourAdapterBuffer(std::streambuf* out, std::uint16_t original, SetAttributes setAttributes)
    : out_(out), original_(original), current_(original), setAttributes_(std::move(setAttributes)) {}

bool ColourAdapterBuffer::Emit(std::string_view text) {
  return out_->sputn(text.data(), static_cast<std::streamsize>(text.size())) ==
         static_cast<std::streamsize>(text.size());
}

bool ColourAdapterBuffer::Put(char c) {
  if (pending_.empty()) {
    if (c != '\x1b') return out_->sputc(c) != traits_type::eof();
    pending_ += c;
    return true;
  }
  pending_ += c;
  if (pending_.size() == 2) {
    if (c == '[') return true;
  } else if (IsParameterChar(c) && pending_.size() < kLongestSequence) {
    return true;
  } else if (c == 'm' || c == 'K') {
    if (c == 'm') {
      // Drops "ESC [" and the final "m": a pending text of 7 characters yields the 4 of "1;31".
      current_ = ApplySgr(std::string_view(pending_).substr(2, pending_.size() - 3), current_, original_);
      out_->pubsync();  // the text before the sequence keeps the colour it had
      setAttributes_(current_);
    }
    // A sequence ending in "K" is dropped without any effect on the console.
    pending_.clear();
    return true;
  }
  // Not a sequence after all: the bytes pass unchanged.
  const std::string text = std::move(pending_);
  pending_.clear();
  // The last ESC may itself open a sequence, so it is held again while the bytes before it pass.
  if (text.back() == '\x1b') return Emit(text.substr(0, text.size() - 1)) && Put('\x1b');
  return Emit(text);
}

ColourAdapterBuffer::int_type ColourAdapterBuffer::overflow(int_type c) {
  // An eof argument carries no character, so success is reported with a value other than eof.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  return Put(traits_type::to_char_type(c)) ? c : traits_type::eof();
}

std::streamsize ColourAdapterBuffer::xsputn(const char* s, std::streamsize n) {
  for (std::streamsize i = 0; i < n; ++i) {
    if (!Put(s[i])) return i;
  }
  return n;
}

// Bytes in pending_ stay held, so a sequence split by a flush is still recognised.
int ColourAdapterBuffer::sync() { return out_->pubsync(); }

}  // namespace vantle::platform

// Colour escape sequences turned into console colour attributes, for Windows
// consoles that cannot process the sequences themselves. Written without
// Windows' headers so that its translation is tested on every system.
#pragma once

#include <cstdint>
#include <functional>
#include <streambuf>
#include <string>
#include <string_view>

namespace vantle::platform {

// Console attribute bits as Windows defines them (FOREGROUND_BLUE and so on).
inline constexpr std::uint16_t kAttributeBlue = 0x1;
inline constexpr std::uint16_t kAttributeGreen = 0x2;
inline constexpr std::uint16_t kAttributeRed = 0x4;
inline constexpr std::uint16_t kAttributeBright = 0x8;
inline constexpr std::uint16_t kForegroundMask = 0xF;

// The attributes after the select-graphic-rendition `parameters` ("1;31", ""),
// from `current`; `original` is what the console had before any colour. 0 resets,
// 1 is bright (the console's bold), 22 ends it, 30 to 37 choose the colour, 39
// the original colour; other parameters (the bare 38 among them) change nothing.
std::uint16_t ApplySgr(std::string_view parameters, std::uint16_t current, std::uint16_t original);

// Passes everything written to `out` but the escape sequences "ESC [ ... m" and
// "ESC [ ... K", whose colours it hands to `setAttributes` at the point of the
// text where they stood. A text that only looks like the start of a sequence is
// passed unchanged.
class ColourAdapterBuffer : public std::streambuf {
 public:
  using SetAttributes = std::function<void(std::uint16_t)>;
  ColourAdapterBuffer(std::streambuf* out, std::uint16_t original, SetAttributes setAttributes);

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

 private:
  bool Put(char c);
  bool Emit(std::string_view text);

  std::streambuf* out_;
  std::uint16_t original_;
  std::uint16_t current_;
  SetAttributes setAttributes_;
  std::string pending_;  // the start of an escape sequence, not yet complete
};

}  // namespace vantle::platform

/*
 * Reads a catalogue in one forward pass without building a JSON document. ScanCatalogue walks the
 * array, Entry walks one object, and both draw tokens from a shared Scanner whose position only
 * moves forward. Any failure ends the whole scan with an empty result, so there is no need to
 * rewind or to clean up half-read entries.
 */
#include "hostlib/i18n/catalogue_scanner.hpp"

#include <cstdint>

#include "hostlib/common/utf8.hpp"

namespace vantle::i18n {

namespace {

// A cursor over the text. Its position stays at or below the text's size, which the unsigned
// subtractions and the substr calls rely on. The text is borrowed and must outlive the scanner.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  // Skips white space, then takes `c` if it comes next.
  bool Take(char c) {
    SkipSpace();
    // On a mismatch the white space stays consumed but the character does not, so a caller can go
    // on to try another one.
    if (pos_ == text_.size() || text_[pos_] != c) return false;
    ++pos_;
    return true;
  }

  bool AtEnd() {
    SkipSpace();
    return pos_ == text_.size();
  }

  // A JSON string, unescaped into `out`.
  bool String(std::string& out) {
    if (!Take('"')) return false;
    out.clear();
    while (pos_ < text_.size()) {
      const std::size_t start = pos_;
      while (pos_ < text_.size() && IsPlain(Byte(pos_))) ++pos_;
      // Runs of plain characters are copied in one piece; only quotes, escapes, control characters
      // and bytes from 0x80 up leave the fast loop.
      out.append(text_.substr(start, pos_ - start));
      if (pos_ == text_.size()) return false;
      const unsigned char c = Byte(pos_);
      if (c == '"') {
        ++pos_;
        return true;
      }
      if (c == '\\') {
        if (!Escape(out)) return false;
      } else if (c >= 0x80) {
        if (!MultiByte(out)) return false;
      } else {
        return false;  // a raw control character
      }
    }
    return false;
  }

 private:
  static bool IsPlain(unsigned char c) { return c >= 0x20 && c < 0x80 && c != '"' && c != '\\'; }

  unsigned char Byte(std::size_t at) const { return static_cast<unsigned char>(text_[at]); }

  void SkipSpace() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\n' || text_[pos_] == '\r' ||
                                   text_[pos_] == '\t')) {
      ++pos_;
    }
  }

  // One well-formed UTF-8 sequence, as the parser demands.
  bool MultiByte(std::string& out) {
    // A length of 0 marks an ill-formed sequence, which makes the scan give up.
    const std::size_t length = utf8::RuneLength(text_, pos_);
    if (length == 0) return false;
    out.append(text_.substr(pos_, length));
    pos_ += length;
    return true;
  }

  bool Hex4(std::uint32_t& value) {
    if (text_.size() - pos_ < 4) return false;
    value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      const char c = text_[pos_ + i];
      // Each digit shifts the earlier ones up by four bits: "00e9" ends as 0xE9.
      value <<= 4;
      if (c >= '0' && c <= '9') {
        value |= static_cast<std::uint32_t>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        value |= static_cast<std::uint32_t>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        value |= static_cast<std::uint32_t>(c - 'A' + 10);
      } else {
        return false;
      }
    }
    pos_ += 4;
    return true;
  }

  // The escape at `pos_` (a backslash); a lone surrogate is left to the parser.
  bool Escape(std::string& out) {
    // A backslash as the last character has no kind to read.
    if (text_.size() - pos_ < 2) return false;
    const char kind = text_[pos_ + 1];
    pos_ += 2;
    switch (kind) {
      case '"': out += '"'; return true;
      case '\\': out += '\\'; return true;
      case '/': out += '/'; return true;
      case 'b': out += '\b'; return true;
      case 'f': out += '\f'; return true;
      case 'n': out += '\n'; return true;
      case 'r': out += '\r'; return true;
      case 't': out += '\t'; return true;
      case 'u': break;
      default: return false;
    }
    std::uint32_t code = 0;
    if (!Hex4(code)) return false;
    // A low surrogate may only follow a high one, so it cannot start an escape.
    if (code >= 0xDC00 && code <= 0xDFFF) return false;
    if (code >= 0xD800 && code <= 0xDBFF) {
      std::uint32_t low = 0;
      if (text_.substr(pos_, 2) != "\\u") return false;
      pos_ += 2;
      if (!Hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    }
    utf8::AppendRune(out, code);
    return true;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

// One {"id": ..., "translation": ...} object; other string members are passed
// over, and a repeated key keeps its last value, as the parser does.
bool Entry(Scanner& scanner, CatalogueEntries& entries) {
  if (!scanner.Take('{')) return false;
  std::string id;
  std::string translation;
  bool hasID = false;
  bool hasTranslation = false;
  std::string key;
  std::string value;
  if (!scanner.Take('}')) {
    do {
      // A value that is not a string fails here, under whatever key it stands. So does a trailing
      // comma, because another key must follow it.
      if (!scanner.String(key) || !scanner.Take(':') || !scanner.String(value)) return false;
      if (key == "id") {
        // The moved-from value can be reused, since String clears its target before filling it.
        id = std::move(value);
        hasID = true;
      } else if (key == "translation") {
        translation = std::move(value);
        hasTranslation = true;
      }
    } while (scanner.Take(','));
    if (!scanner.Take('}')) return false;
  }
  // The flags, not the texts, decide: an empty "id" or "translation" is accepted, an absent one is
  // not.
  if (!hasID || !hasTranslation) return false;
  entries.emplace_back(std::move(id), std::move(translation));
  return true;
}

}  // namespace

std::optional<CatalogueEntries> ScanCatalogue(std::string_view json) {
  Scanner scanner(json);
  CatalogueEntries entries;
  if (!scanner.Take('[')) return std::nullopt;
  if (!scanner.Take(']')) {
    do {
      if (!Entry(scanner, entries)) return std::nullopt;
    } while (scanner.Take(','));
    if (!scanner.Take(']')) return std::nullopt;
  }
  // Anything but white space after the closing bracket makes the text invalid JSON, even if every
  // entry was read.
  if (!scanner.AtEnd()) return std::nullopt;
  return entries;
}

}  // namespace vantle::i18n

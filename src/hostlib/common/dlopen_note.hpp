// Declares in the executable a library that it opens at run time, so that
// packaging tools and people reading the binary still see the dependency: an ELF
// note of owner "FDO" in the section .note.dlopen, the form systemd documents
// for this, holding a JSON array of {soname, feature, description, priority}.
#pragma once

#include <cstdint>

namespace vantle::elf {

inline constexpr std::uint32_t kDlopenNoteType = 0x407c0c0a;

// One note as it lies in the section: the header, the owner name and the
// zero-terminated JSON, each part padded to four bytes.
template <std::uint32_t JsonSize>
struct DlopenNote {
  std::uint32_t nameSize = 4;
  std::uint32_t descriptionSize = JsonSize;
  std::uint32_t type = kDlopenNoteType;
  char name[4] = {'F', 'D', 'O', '\0'};
  char json[(JsonSize + 3) / 4 * 4];
};

}  // namespace vantle::elf

// VANTLE_DLOPEN_NOTE(variable, "[{...}]") places one note in the object file; it
// reaches the executable with the rest of that object.
#define VANTLE_DLOPEN_NOTE(variable, json_literal)                                              \
  [[gnu::used, gnu::section(".note.dlopen"), gnu::aligned(4)]] constexpr ::vantle::elf::DlopenNote< \
      sizeof(json_literal)>                                                                     \
      variable {                                                                                \
    .json = json_literal                                                                        \
  }

// The libraries corvel opens at run time are declared in each executable's
// .note.dlopen note, where packaging tools look for them.
#include <elf.h>

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "support/temp_dir.hpp"
#include "support/test_paths.hpp"

namespace {

// One entry of an ELF note section, with its name and description as text.
struct Note {
  std::string owner;
  std::uint32_t type = 0;
  std::string description;
};

// The notes of the section `name` of the ELF file `image`, or none when the
// section is missing or is not a note section.
std::vector<Note> SectionNotes(const std::string& image, const std::string& name) {
  std::vector<Note> notes;
  // Beyond this check the image has to be a complete 64-bit ELF file in the machine's byte order,
  // since the offsets below are used as they stand.
  if (image.size() < sizeof(Elf64_Ehdr)) return notes;
  Elf64_Ehdr header;
  std::memcpy(&header, image.data(), sizeof header);
  // Copies the entry out, because the bytes in the string need not be aligned for the struct.
  const auto section = [&](std::size_t index) {
    Elf64_Shdr entry;
    std::memcpy(&entry, image.data() + header.e_shoff + index * sizeof(Elf64_Shdr), sizeof entry);
    return entry;
  };
  // Section names are offsets into this string table, each name ending at a zero byte.
  const Elf64_Shdr names = section(header.e_shstrndx);
  for (std::size_t i = 0; i < header.e_shnum; ++i) {
    const Elf64_Shdr entry = section(i);
    if (image.c_str() + names.sh_offset + entry.sh_name != name || entry.sh_type != SHT_NOTE) continue;
    std::size_t at = entry.sh_offset;
    // Each round reads a header, then the owner, then the description.
    while (at + sizeof(Elf64_Nhdr) <= entry.sh_offset + entry.sh_size) {
      Elf64_Nhdr note;
      std::memcpy(&note, image.data() + at, sizeof note);
      at += sizeof note;
      const std::string owner(image.c_str() + at);
      // Both texts are padded to four bytes: "FDO" with its zero byte has size 4 and takes 4,
      // while a size of 5 would take 8.
      at += (note.n_namesz + 3) / 4 * 4;
      notes.push_back({owner, note.n_type, std::string(image.c_str() + at)});
      at += (note.n_descsz + 3) / 4 * 4;
    }
  }
  return notes;
}

TEST(DlopenNote, EachExecutableDeclaresLibcurlAndLibzip) {
  for (const char* variable : {"CORVEL_BINARY", "CORVEL_LOCAL_BINARY"}) {
    const std::filesystem::path executable = corvel::testing::PathFromEnvironment(variable);
    std::set<std::string> sonames;
    for (const Note& note : SectionNotes(corvel::testing::ReadFile(executable), ".note.dlopen")) {
      EXPECT_EQ(note.owner, "FDO");
      EXPECT_EQ(note.type, 0x407c0c0au);
      const nlohmann::json entries = nlohmann::json::parse(note.description);
      ASSERT_TRUE(entries.is_array()) << note.description;
      for (const nlohmann::json& entry : entries) {
        EXPECT_TRUE(entry.at("feature").is_string());
        EXPECT_TRUE(entry.at("description").is_string());
        const std::set<std::string> priorities = {"required", "recommended", "suggested"};
        EXPECT_TRUE(priorities.contains(entry.at("priority").get<std::string>())) << entry;
        for (const nlohmann::json& soname : entry.at("soname")) sonames.insert(soname.get<std::string>());
      }
    }
    // Names are pooled from all notes of the executable, so their grouping does not matter, but a
    // missing or additional library fails. An executable without the section fails here too, with
    // an empty set.
    EXPECT_EQ(sonames, (std::set<std::string>{"libcurl.so.4", "libzip.so.4"})) << executable;
  }
}

}  // namespace

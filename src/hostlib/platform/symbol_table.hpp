// Tables of the C functions a program calls through pointers: filled from a
// library of the system opened at run time, or, where the library is linked
// into the executable, from its functions themselves. A table lists its
// functions once, as X(member, symbol) lines, and gets from that list its
// members, the walk a loader resolves them by, and its linked form.
#pragma once

#include "hostlib/common/error.hpp"
#include "hostlib/platform/system_library.hpp"

#define VANTLE_SYMBOL_TABLE_MEMBER(member, symbol) decltype(&::symbol) member = nullptr;
#define VANTLE_SYMBOL_TABLE_VISIT(member, symbol) visit(member, #symbol);
#define VANTLE_SYMBOL_TABLE_LINK(member, symbol) table.member = &::symbol;

// The body of a table struct: one member per function, with its own type, and
// ForEachFunction(visit), which calls visit(member, "symbol") for each.
#define VANTLE_SYMBOL_TABLE_BODY(FUNCTIONS)      \
  FUNCTIONS(VANTLE_SYMBOL_TABLE_MEMBER)          \
  template <class Visit>                         \
  void ForEachFunction(Visit&& visit) {          \
    FUNCTIONS(VANTLE_SYMBOL_TABLE_VISIT)         \
  }

// A table of type `Table` holding the functions linked into the executable.
#define VANTLE_LINKED_SYMBOL_TABLE(Table, FUNCTIONS) \
  ([] {                                              \
    Table table;                                     \
    FUNCTIONS(VANTLE_SYMBOL_TABLE_LINK)              \
    return table;                                    \
  }())

namespace vantle {

// Opens `soname` and resolves every function of `Table`. When one is missing
// part-way the library is closed again, so nothing of it stays loaded, and the
// error names what is missing and the package to install. A complete table
// keeps the library loaded for the rest of the process.
template <class Table>
Result<Table> LoadSymbolTable(const char* soname, const char* package) {
  Result<SystemLibrary> library = SystemLibrary::Open(soname, package);
  if (!library) return std::unexpected(library.error());
  Table table;
  Status resolved;
  table.ForEachFunction([&](auto& function, const char* name) {
    if (resolved) resolved = library->Resolve(function, name);
  });
  if (!resolved) return std::unexpected(resolved.error());
  library->KeepLoaded();
  return table;
}

}  // namespace vantle

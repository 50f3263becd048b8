/*
 * Parses numbers with strtod_l against a "C" locale object created once, on first use.
 */
#include <locale.h>
#include <stdlib.h>

#include "hostlib/platform/c_number.hpp"

namespace vantle::platform {

double StrtodC(const char* text, char** end) {
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
  return strtod_l(text, end, cLocale);
}

}  // namespace vantle::platform

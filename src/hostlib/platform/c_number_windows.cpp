#include <stdlib.h>

#include "hostlib/platform/c_number.hpp"

namespace vantle::platform {

// MinGW's own C99 strtod (the system library's older one reads no hexadecimal
// forms). It takes the decimal point of the C library's locale, and the program
// never leaves the "C" locale it starts in.
double StrtodC(const char* text, char** end) { return __mingw_strtod(text, end); }

}  // namespace vantle::platform

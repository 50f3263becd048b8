// Reading a floating-point number as the "C" locale writes it, whatever the
// user's locale says about decimal points.
#pragma once

namespace vantle::platform {

// strtod in the "C" locale: decimal and hexadecimal forms, errno as strtod sets it.
double StrtodC(const char* text, char** end);

}  // namespace vantle::platform

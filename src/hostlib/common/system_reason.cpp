/*
 * Turns an error number into strerror's text with a lower-case first letter; empty text stays
 * empty.
 */
#include "hostlib/common/system_reason.hpp"

#include <cstring>

#include "hostlib/common/ascii_case.hpp"

namespace vantle {

std::string SystemReason(int errnum) {
  std::string reason = std::strerror(errnum);
  if (!reason.empty()) reason[0] = ToLowerASCII(reason[0]);
  return reason;
}

}  // namespace vantle

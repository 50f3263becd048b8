// The reason text of a system error, ready to go inside a sentence.
#pragma once

#include <string>

namespace vantle {

// strerror's text with its first letter in lower case: the system writes
// "Permission denied", a message reads "open <path>: permission denied".
std::string SystemReason(int errnum);

}  // namespace vantle

/*
 * Copies the arguments unchanged; the standard streams are left as they are.
 */
#include "hostlib/platform/process_start.hpp"

namespace vantle::platform {

std::vector<std::string> StartProcess(int argc, char** argv) { return {argv, argv + argc}; }

}  // namespace vantle::platform

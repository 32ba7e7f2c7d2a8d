// The command line of corviel-host.
#ifndef CORVIEL_HOST_CLI_H
#define CORVIEL_HOST_CLI_H

#include <iosfwd>

namespace tool {

// Exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitError = 1;       // bad input, module or output file
inline constexpr int kExitUsage = 2;       // bad command line
inline constexpr int kExitMismatch = 3;    // the round trip changed a matrix

// Runs the program; results go to `out`, messages to `err`. Never throws.
int RunHost(int argc, char** argv, std::ostream& out, std::ostream& err);

}  // namespace tool

#endif

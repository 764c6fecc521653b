// The whole of solve-cli as a function, so that tests can call it.
//
//   std::ostringstream out, err;
//   int status = solve::RunCli({"2", "m.dat", "s.dat", "x.dat"}, out, err);
//   // status 0 and out "0\n" on success; 1 with the reason in err when the
//   // run fails; 2 with the problem in err on bad usage; 3 when the system
//   // is singular (the solution is written, and a warning line goes to err).
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace solve {

// `args` excludes the program name. Returns the exit status. --progress
// draws a bar on `err` only when `errIsTerminal`; otherwise it writes one
// line per stage. A MATRIX or COLUMN of "-" reads standard input; a SOLUTION
// of "-" writes the solution to `out`, and the discrepancy then goes to `err`.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           bool errIsTerminal = false);

}  // namespace solve

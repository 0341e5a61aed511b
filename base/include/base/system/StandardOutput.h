// What a tool writes on standard output reaches it, or the tool says it did not.
#pragma once

namespace base::system {

// A tool's exit status once the text it left in standard output's buffer (its help, its version,
// a line of what it did) is written: `status` when that succeeds or the run failed already, else
// 1 after "<tool>: cannot write to standard output: <reason>" on standard error. A full disk or
// a closed output is a failure, never a silent success. Nothing written, nothing checked.
int FlushStandardOutput(const char* tool, int status);

}  // namespace base::system

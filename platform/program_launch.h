// Starting a host program and waiting for it, with the outcome as a DOS result word.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orv {

// Runs `host_program` (a host path: no shell, no PATH search) with `args` as its
// arguments after the program name, inheriting the environment and the standard
// handles, and waits for it. The result word: low byte the exit code (the signal number
// when a signal ended it), high byte 0 for a normal end, 1 when SIGINT ended it, 2 for
// any other signal; 0x0200 when the program file does not exist; 0x0300 + DOS error
// when it exists but cannot be started (5 not executable, 11 bad format, 8 no memory).
// The caller's SIGINT and SIGQUIT are ignored while it waits, as the program itself
// takes the break key. With `quiet` the program's standard handles are the null device
// instead, so that a trial start shows nothing.
uint16_t RunHostProgram(const std::string& host_program, const std::vector<std::string>& args,
                        bool quiet = false);

// The host path of the regular file `name` in the host directory `host_dir` (relative to
// the working directory when not absolute), looked up as drive paths are: an exact match
// wins, otherwise the first name in byte order that matches without regard to ASCII
// case. Empty when there is none (a name holding "/" never matches).
std::string FindHostFile(const std::string& host_dir, const std::string& name);

}  // namespace orv

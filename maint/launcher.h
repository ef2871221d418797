// The launcher of outside programs: the program search, the swap directory and the start
// of a program with a DOS parameter text, waiting for it to end.
//
// On the host nothing has to be swapped out: the program is started directly with its
// argument list (never through a shell) and waited for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/status.h"

namespace orv {

// Result words of ExecSwapped beside a program's own end (low byte its exit code, high
// byte 0 normal end, 1 interrupted, 2 ended by a signal).
inline constexpr uint16_t kExecNotFound = 0x0200;
inline constexpr uint16_t kExecRefused = 0x0300;  // + the DOS error code

// Finds the program file. An empty path is taken from COMSPEC. Without an extension
// ".COM" and then ".EXE" are tried; where no file of the DOS name exists the name
// without its ".COM" or ".EXE" is tried (ZIP.EXE finds zip). A name without directory
// is then sought in each directory of the host PATH (":"-separated) by the same rule.
// On success *program holds the name found (a DOS path, or the host path of a PATH hit)
// and *host_program the host path to start. Names holding wildcards are never found.
bool LocateProgram(Platform& platform, std::string* program, std::string* host_program);

// The directory for a swap file: TMP, else TEMP, ending in "\" (a drive alone gives its
// root), when it names an existing, writable directory on an existing drive; otherwise
// empty (the current directory). The host launcher needs no swap file.
std::string SwapDirectory(Platform& platform);

// The host argument list of a DOS parameter text, split at blanks. A word starting with
// "-" or "/" is an option and passes unchanged. A word holding "*" or "?" is a DOS mask
// and becomes the files it matches (without regard to case, "*.*" every file), in name
// order, as DOS programs expand their own masks: names of the current directory stay
// bare ("./" in front of one starting with "-"). Any other word holding "\" or "/",
// starting with a drive letter and ":", or "..", is a DOS path (so it never climbs above
// its drive's root) and becomes its host path, relative ("./...")
// when the DOS path is relative and lies below the current directory; a mask that
// matches nothing is taken the same way. Every other word passes unchanged. A DOS path
// that cannot be mapped is its error.
Status HostArguments(Platform& platform, const std::string& parameters,
                     std::vector<std::string>* args);

// Locates the program, starts it with the parameter text and waits for it. The result
// word: the program's end as above, kExecNotFound, or kExecRefused + the DOS error when
// it cannot be started (or an argument names a path that cannot be mapped).
uint16_t ExecSwapped(Platform& platform, const std::string& program, const std::string& parameters);

// The program part of a compressor setting: up to its ".COM" or ".EXE", trimmed.
std::string CompressorProgram(const std::string& compressor);

// Runs the compressor: the program is the Compressor text up to and including its first
// ".COM" (else its first ".EXE"; the whole text when it holds neither); the parameters
// are the rest of that text, a blank and the operands, blanks trimmed. Only the
// Compressor text ever names the program. An empty program is not started (no command
// interpreter stands in for it). Returns the result word, which the backups ignore.
uint16_t RunCompressor(Platform& platform, const std::string& compressor,
                       const std::string& operands);

}  // namespace orv

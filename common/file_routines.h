// Environment and existence tests over the platform's DOS services.
#pragma once

#include <string>

#include "platform/platform.h"

namespace orv {

// The value of the environment variable (the name upper-cased, at most 31 characters
// of it used); empty when it is not set.
std::string GetEnvVar(Platform& platform, const std::string& name);

// True when a directory search for the path (wildcards allowed) finds an ordinary,
// read-only or archive file; directories, hidden and system entries do not count.
bool FilePresent(Platform& platform, const std::string& dos_path);

// True when, after one trailing backslash is removed, a directory search with the
// directory attribute finds an entry (an ordinary file of the name also does). "C:\"
// becomes "C:", which names no entry, so it is false.
bool DirectoryExists(Platform& platform, const std::string& dos_path);

}  // namespace orv

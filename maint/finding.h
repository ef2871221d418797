// One finding of the installation check, and the list the check's steps add to.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace orv {

struct Finding {
  enum class Level { kOk, kWarning, kError };
  Level level;
  std::string text;  // names the file and, for a fault, what to do
};

class Findings {
 public:
  void Ok(const std::string& t) { list_.push_back({Finding::Level::kOk, t}); }
  void Warn(const std::string& t) { list_.push_back({Finding::Level::kWarning, t}); }
  void Error(const std::string& t) { list_.push_back({Finding::Level::kError, t}); }
  std::vector<Finding> Take() { return std::move(list_); }

 private:
  std::vector<Finding> list_;
};

}  // namespace orv

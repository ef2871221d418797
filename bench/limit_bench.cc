// The physical limit of a maintenance run: what any program doing the run's job must do
// at least. It reads every input file of the run once, in large reads, and then makes
// the run's own file writes and forced writes (the same files, sizes, offsets and
// fdatasync calls, in the same order), taken from a trace of a real run. It computes
// nothing. A run's time divided by this one's is how far the run is from the limit.
//
//   limit_bench INPUTS TRACE ROOT
//
// INPUTS lists the input files, one path a line. TRACE is the output of
//   strace -f -y -s 0 -e trace=openat,write,pwrite64,lseek,fdatasync,fsync,unlink,rename
// of a run on a copy of the installation at ROOT; only the calls on files under ROOT are
// made again, on the files of ROOT (give it a fresh copy). Prints "limit: S seconds".
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

struct Op {
  enum Kind { kWrite, kSync, kUnlink, kRename } kind;
  std::string path;
  std::string to;  // kRename
  off_t offset = 0;
  size_t length = 0;
};

// "N</path>" at the start of s: the descriptor and its path.
bool FdAndPath(const std::string& s, size_t at, int* fd, std::string* path) {
  size_t lt = s.find('<', at);
  size_t gt = s.find('>', lt);
  if (lt == std::string::npos || gt == std::string::npos) return false;
  *fd = std::atoi(s.c_str() + at);
  *path = s.substr(lt + 1, gt - lt - 1);
  return true;
}

// The quoted string after at: strace prints paths of unlink and rename that way.
std::string Quoted(const std::string& s, size_t* at) {
  size_t a = s.find('"', *at);
  size_t b = s.find('"', a + 1);
  *at = b + 1;
  return s.substr(a + 1, b - a - 1);
}

long Result(const std::string& s) {
  size_t eq = s.rfind(") = ");
  return eq == std::string::npos ? -1 : std::atol(s.c_str() + eq + 4);
}

bool Under(const std::string& path, const std::string& root) {
  return path.compare(0, root.size(), root) == 0;
}

// The file operations of the trace on files under root, with the offsets the
// descriptors had.
std::vector<Op> ReadTrace(const char* trace, const std::string& root) {
  std::vector<Op> ops;
  std::map<int, off_t> position;
  std::ifstream in(trace);
  std::string line;
  while (std::getline(in, line)) {
    size_t sp = line.find(' ');  // after the pid
    if (sp == std::string::npos) continue;
    const size_t call = line.find_first_not_of(' ', sp);
    const size_t paren = line.find('(', call);
    if (paren == std::string::npos) continue;
    const std::string name = line.substr(call, paren - call);
    const long result = Result(line);
    if (result < 0) continue;
    int fd = -1;
    std::string path;
    if (name == "openat") {
      size_t eq = line.rfind(") = ");
      if (FdAndPath(line, eq + 4, &fd, &path)) {
        struct stat st;
        position[fd] = line.find("O_APPEND") != std::string::npos && stat(path.c_str(), &st) == 0
                           ? st.st_size
                           : 0;
      }
    } else if (name == "lseek") {
      if (FdAndPath(line, paren + 1, &fd, &path)) position[fd] = result;
    } else if (name == "write" || name == "pwrite64") {
      if (!FdAndPath(line, paren + 1, &fd, &path)) continue;
      off_t at = position[fd];
      if (name == "pwrite64") {
        at = std::atol(line.c_str() + line.rfind(", ", line.rfind(") = ") - 1) + 2);
      } else {
        position[fd] += result;
      }
      if (Under(path, root)) ops.push_back({Op::kWrite, path, "", at, size_t(result)});
    } else if (name == "fdatasync" || name == "fsync") {
      if (FdAndPath(line, paren + 1, &fd, &path) && Under(path, root)) {
        ops.push_back({Op::kSync, path, "", 0, 0});
      }
    } else if (name == "unlink" || name == "rename") {
      size_t at = paren;
      std::string from = Quoted(line, &at);
      std::string to = name == "rename" ? Quoted(line, &at) : "";
      if (Under(from, root)) {
        ops.push_back({name == "unlink" ? Op::kUnlink : Op::kRename, from, to, 0, 0});
      }
    }
  }
  return ops;
}

void ReadOnce(const std::vector<std::string>& inputs) {
  std::vector<char> buffer(1 << 20);
  for (const std::string& path : inputs) {
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) continue;
    while (read(fd, buffer.data(), buffer.size()) > 0) {
    }
    close(fd);
  }
}

void Replay(const std::vector<Op>& ops) {
  std::map<std::string, int> open_files;
  std::vector<char> zeros(1 << 16);
  auto fd_of = [&](const std::string& path) {
    auto it = open_files.find(path);
    if (it != open_files.end()) return it->second;
    int fd = open(path.c_str(), O_RDWR | O_CREAT, 0644);
    open_files[path] = fd;
    return fd;
  };
  auto forget = [&](const std::string& path) {
    auto it = open_files.find(path);
    if (it == open_files.end()) return;
    close(it->second);
    open_files.erase(it);
  };
  for (const Op& op : ops) {
    switch (op.kind) {
      case Op::kWrite: {
        if (zeros.size() < op.length) zeros.resize(op.length);
        if (pwrite(fd_of(op.path), zeros.data(), op.length, op.offset) < 0)
          std::perror(op.path.c_str());
        break;
      }
      case Op::kSync:
        fdatasync(fd_of(op.path));
        break;
      case Op::kUnlink:
        forget(op.path);
        unlink(op.path.c_str());
        break;
      case Op::kRename:
        forget(op.path);
        forget(op.to);
        rename(op.path.c_str(), op.to.c_str());
        break;
    }
  }
  for (auto& [path, fd] : open_files) close(fd);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return std::fprintf(stderr, "usage: limit_bench INPUTS TRACE ROOT\n"), 2;
  std::vector<std::string> inputs;
  std::ifstream list(argv[1]);
  for (std::string line; std::getline(list, line);) inputs.push_back(line);
  const std::vector<Op> ops = ReadTrace(argv[2], argv[3]);
  const auto t0 = std::chrono::steady_clock::now();
  ReadOnce(inputs);
  Replay(ops);
  const auto t1 = std::chrono::steady_clock::now();
  std::printf("limit: %.4f seconds (%zu inputs, %zu file operations)\n",
              std::chrono::duration<double>(t1 - t0).count(), inputs.size(), ops.size());
  return 0;
}

// A platform whose files skip their flushes, so that filling a message base for a
// benchmark does not wait for the disk. Everything else goes to the wrapped platform.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"

namespace orv::bench {

class NoFlushFile : public FileWrapper {
 public:
  explicit NoFlushFile(std::unique_ptr<File> f) : FileWrapper(std::move(f)) {}
  Status Flush() override { return Status::Ok(); }
};

class NoFlushPlatform : public PlatformWrapper {
 public:
  using PlatformWrapper::PlatformWrapper;
  Status Open(const std::string& p, OpenMode m, std::unique_ptr<File>* out) override {
    Status st = PlatformWrapper::Open(p, m, out);
    if (st.ok()) *out = std::make_unique<NoFlushFile>(std::move(*out));
    return st;
  }
  Status Create(const std::string& p, std::unique_ptr<File>* out) override {
    Status st = PlatformWrapper::Create(p, out);
    if (st.ok()) *out = std::make_unique<NoFlushFile>(std::move(*out));
    return st;
  }
};

}  // namespace orv::bench

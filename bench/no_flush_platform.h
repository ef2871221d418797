// A platform whose files skip their flushes, so that filling a message base for a
// benchmark does not wait for the disk. Everything else goes to the wrapped platform.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"

namespace orv::bench {

class NoFlushFile : public File {
 public:
  explicit NoFlushFile(std::unique_ptr<File> f) : f_(std::move(f)) {}
  Status Read(void* b, uint32_t n, uint32_t* got) override { return f_->Read(b, n, got); }
  Status Write(const void* b, uint32_t n) override { return f_->Write(b, n); }
  Status Seek(uint32_t pos) override { return f_->Seek(pos); }
  uint32_t Tell() const override { return f_->Tell(); }
  Status Size(uint32_t* size) override { return f_->Size(size); }
  Status Truncate() override { return f_->Truncate(); }
  Status Lock(uint32_t o, uint32_t l) override { return f_->Lock(o, l); }
  Status Unlock(uint32_t o, uint32_t l) override { return f_->Unlock(o, l); }
  Status Flush() override { return Status::Ok(); }
  Status Close() override { return f_->Close(); }
  const std::string& Name() const override { return f_->Name(); }

 private:
  std::unique_ptr<File> f_;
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

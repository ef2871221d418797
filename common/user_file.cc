#include "common/user_file.h"

#include <algorithm>
#include <cstring>

#include "common/text_routines.h"

namespace orv {
namespace {

constexpr uint32_t kNone = 0xFFFFFFFF;
constexpr uint32_t kReadAheadRecords = 64;
// A power of two, and Rehash is only given doublings of it, so "hash & (buckets - 1)" picks a
// bucket.
constexpr size_t kFirstBuckets = 1024;

// Eight bytes with "a".."z" taken as "A".."Z" and every other byte as it is: a byte's
// high bit marks it at least "a" and, added to another offset, beyond "z"; no sum carries
// into the next byte.
uint64_t UpperCaseWord(uint64_t w) {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  const uint64_t low7 = w & (0x7F * kOnes);
  const uint64_t from_a = low7 + (0x80 - 'a') * kOnes;
  const uint64_t past_z = low7 + (0x80 - 'z' - 1) * kOnes;
  const uint64_t lower = from_a & ~past_z & ~w & (0x80 * kOnes);
  return w ^ (lower >> 2);  // 0x80 >> 2 is the case bit 0x20 of the same byte
}

// A hash of the text with "a".."z" taken as "A".."Z", eight bytes at a time. It is only
// kept in memory: every candidate it finds is compared by name.
uint32_t UpperHash(const char* text, size_t length) {
  uint64_t h = 0x9E3779B97F4A7C15u ^ length;
  for (size_t i = 0; i < length; i += 8) {
    uint64_t w = 0;
    std::memcpy(&w, text + i, std::min<size_t>(8, length - i));
    h = (h ^ UpperCaseWord(w)) * 0x100000001B3u;
    h ^= h >> 32;
  }
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDu;
  h ^= h >> 33;
  return static_cast<uint32_t>(h);
}

// The hash of a raw record's UserName, as UpperCaseText(UserName()) would be hashed.
uint32_t NameHash(const uint8_t* rec) {
  // The length byte comes from the file and may exceed 35; the clamp keeps the hash inside the
  // name field.
  const size_t length =
      std::min<size_t>(rec[UserRecord::kUserNameOffset], UserRecord::kUserNameCapacity);
  return UpperHash(reinterpret_cast<const char*>(rec + UserRecord::kUserNameOffset + 1), length);
}

}  // namespace

void UserFile::KeepRecord() {
  if (!in_ahead_) return;
  std::copy_n(&ahead_[ahead_offset_], UserRecord::kSize, record_.bytes().begin());
  in_ahead_ = false;
}

Status UserFile::Open(Platform& platform, const std::string& dos_path) {
  KeepRecord();
  position_ = 0;
  DropReadAhead();
  ClearNames();
  return file_.Open(platform, dos_path, UserRecord::kSize);
}

Status UserFile::Close() {
  KeepRecord();
  DropReadAhead();
  ClearNames();
  return file_.Close();
}

bool UserFile::ReadAheadHolds(uint32_t k) const {
  // The order of the tests matters: k - ahead_first_ is unsigned and would wrap for a k below
  // ahead_first_.
  return ahead_count_ > 0 && k >= ahead_first_ && k - ahead_first_ < ahead_count_ &&
         Clock::now() - ahead_time_ < std::chrono::milliseconds(kReadAheadMs);
}

Status UserFile::FillReadAhead(uint32_t k) {
  KeepRecord();
  DropReadAhead();
  vouched_ = k;
  ahead_.resize(size_t{kReadAheadRecords} * UserRecord::kSize);
  uint32_t got = 0;
  Status s = file_.ReadRun(k, kReadAheadRecords, ahead_.data(), &got);
  if (!s.ok()) return s;
  ahead_first_ = k;
  ahead_count_ = got;
  ahead_time_ = Clock::now();
  return Status::Ok();
}

bool UserFile::HasRecord(uint32_t k) {
  if (ReadAheadHolds(k)) {
    vouched_ = k;  // Read(k) right after needs no second look at the clock
    return true;
  }
  // A failing read is left to Read, which meets it again and reports it.
  if (!FillReadAhead(k).ok()) return k < file_.Count();
  return ahead_count_ > 0;
}

Status UserFile::Read(uint32_t k) {
  const bool vouched = k == vouched_ && ahead_count_ > 0;
  vouched_ = kNone;
  if (!vouched && !ReadAheadHolds(k)) {
    Status s = FillReadAhead(k);
    if (!s.ok()) return s;
    if (ahead_count_ == 0) return Status::Error(dos::kReadPastEnd, file_.path());
  }
  ahead_offset_ = size_t{k - ahead_first_} * UserRecord::kSize;
  in_ahead_ = true;
  position_ = k + 1;
  if (k == hashes_.size()) NoteName(k, &ahead_[ahead_offset_]);  // not hashed yet
  return Status::Ok();
}

Status UserFile::Rewrite(uint32_t k) {
  KeepRecord();
  DropReadAhead();
  Status s = file_.WriteRecord(k, record_);
  if (!s.ok()) return s;
  position_ = k + 1;
  if (k < hashes_.size() && hashes_[k] != NameHash(record_.bytes().data())) ClearNames();
  NoteName(k, record_.bytes().data());
  return Status::Ok();
}

Status UserFile::ReadAgain(uint32_t k) {
  KeepRecord();
  DropReadAhead();
  Status s = file_.ReadRecord(k, &record_);
  if (!s.ok()) return s;
  position_ = k + 1;
  return Status::Ok();
}

Status UserFile::RewriteField(uint32_t k, uint32_t offset, uint32_t length) {
  KeepRecord();
  DropReadAhead();
  if (offset > UserRecord::kSize || length > UserRecord::kSize - offset) {
    return Status::Error(dos::kReadPastEnd, file_.path());
  }
  Status s = file_.WritePart(k, offset, record_.bytes().data() + offset, length);
  if (!s.ok()) return s;
  position_ = k + 1;
  return Status::Ok();
}

void UserFile::ClearNames() {
  hashes_ = {};
  lower_ = {};
  heads_ = {};
}

void UserFile::Rehash(size_t buckets) {
  heads_.assign(buckets, kNone);
  // Going upwards puts the highest record at the head. If 3 and 9 share a bucket, its head is 9,
  // lower_[9] is 3 and lower_[3] is kNone.
  for (uint32_t r = 0; r < hashes_.size(); ++r) {
    uint32_t& head = heads_[hashes_[r] & (buckets - 1)];
    lower_[r] = head;
    head = r;
  }
}

// The name hash costs 10 bytes per user at most: two arrays of a record each, grown to
// the file's count at once rather than by doubling, and a bucket per two records.
void UserFile::NoteName(uint32_t k, const uint8_t* rec) {
  if (k != hashes_.size()) return;
  if (hashes_.size() == hashes_.capacity()) {
    const size_t expected = std::max<size_t>(file_.Count(), hashes_.size() + 1);
    const size_t room = expected + expected / 64 + kReadAheadRecords;
    hashes_.reserve(room);
    lower_.reserve(room);
  }
  const uint32_t hash = NameHash(rec);
  hashes_.push_back(hash);
  lower_.push_back(kNone);
  if (hashes_.size() > heads_.size() * 2) {
    size_t buckets = kFirstBuckets;
    const size_t expected = std::max<size_t>(file_.Count(), hashes_.size());
    while (buckets * 2 < expected) buckets *= 2;
    Rehash(buckets);
    return;
  }
  uint32_t& head = heads_[hash & (heads_.size() - 1)];
  lower_[k] = head;
  head = k;
}

Status UserFile::HashNewRecords() {
  KeepRecord();
  ahead_.resize(size_t{kReadAheadRecords} * UserRecord::kSize);
  for (;;) {
    const uint32_t first = static_cast<uint32_t>(hashes_.size());
    uint32_t got = 0;
    Status s = file_.ReadRun(first, kReadAheadRecords, ahead_.data(), &got);
    if (!s.ok() || got == 0) return s;
    for (uint32_t i = 0; i < got; ++i) NoteName(first + i, &ahead_[size_t{i} * UserRecord::kSize]);
  }
}

int UserFile::SearchCandidates(const std::string& wanted, uint32_t hash, Status* status) {
  // Without buckets the mask below would wrap and index an empty vector.
  if (heads_.empty()) return 0;
  std::vector<uint32_t> candidates;  // highest first
  for (uint32_t r = heads_[hash & (heads_.size() - 1)]; r != kNone; r = lower_[r]) {
    if (hashes_[r] == hash) candidates.push_back(r);
  }
  // The chain runs downwards, so it is walked in reverse: of several equal names the lowest record
  // wins, as in a scan from record 0.
  for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
    Status s = file_.ReadRecord(*it, &record_);
    if (s.code() == dos::kReadPastEnd) return -1;  // the file shrank meanwhile
    if (!s.ok()) {
      *status = s;
      return 0;
    }
    if (NameHash(record_.bytes().data()) != hash) return -1;  // rewritten meanwhile
    if (UpperCaseText(record_.UserName()) == wanted) {
      position_ = *it + 1;
      return 1;
    }
  }
  return 0;
}

Status UserFile::SearchFromStart(const std::string& wanted, bool* found) {
  // The count is taken again at every step: the BBS may add or drop records meanwhile.
  for (uint32_t k = 0; k < file_.Count(); ++k) {
    Status s = file_.ReadRecord(k, &record_);
    if (!s.ok()) return s;
    position_ = k + 1;
    if (UpperCaseText(record_.UserName()) == wanted) {
      *found = true;
      return Status::Ok();
    }
  }
  return Status::Ok();
}

Status UserFile::FindUserByName(const std::string& name, bool* found) {
  KeepRecord();
  *found = false;
  position_ = 0;
  DropReadAhead();
  const std::string wanted = UpperCaseText(name);
  const uint32_t hash = UpperHash(wanted.data(), wanted.size());
  if (file_.Count() < hashes_.size()) ClearNames();
  int result = -1;
  for (int attempt = 0; attempt < 2 && result < 0; ++attempt) {
    if (attempt > 0) ClearNames();
    Status s = HashNewRecords();
    if (!s.ok()) return s;
    result = SearchCandidates(wanted, hash, &s);
    if (!s.ok()) return s;
  }
  if (result < 0) return SearchFromStart(wanted, found);  // the file keeps changing
  if (result == 1) {
    *found = true;
    return Status::Ok();
  }
  // Not found: the buffer and position as after reading to the end of the file.
  const uint32_t count = file_.Count();
  if (count == 0) return Status::Ok();
  Status s = file_.ReadRecord(count - 1, &record_);
  if (s.ok()) position_ = count;
  return s;
}

}  // namespace orv

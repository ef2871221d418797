// The in-memory overlay over a real tree: later reads see earlier writes, creations and
// deletions, directory searches agree with them, what the disk would refuse is refused,
// programs are recorded instead of started, and the disk never changes.
#include "platform/overlay_platform.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/platform/scratch_dir.h"

namespace orv {
namespace {

using testing::ScratchDir;

// Puts an overlay on top of a real platform over a small tree, so that a test can compare what the
// overlay reports with what the disk still holds.
class OverlayPlatformTest : public ::testing::Test {
 protected:
  OverlayPlatformTest() {
    tree_.File("BBS/Users.Bbs", "0123456789");
    tree_.File("BBS/LOCKED.DAT", "ro", 0444);
    tree_.Dir("BBS/NODE1");
    host_ = NewPosixPlatform(testing::OnDrives("C=" + tree_.path()));
    overlay_ = std::make_unique<OverlayPlatform>(host_.get());
  }

  // A failed open comes back as its error text in angle brackets, so one comparison covers both
  // content and failure. Reads at most 256 bytes, enough for the small files here.
  std::string ReadAll(const std::string& path) {
    std::unique_ptr<File> f;
    Status s = overlay_->Open(path, OpenMode::kReadOnly, &f);
    if (!s.ok()) return "<" + s.ToString() + ">";
    std::string text(256, '\0');
    uint32_t got = 0;
    EXPECT_TRUE(f->Read(text.data(), 256, &got).ok());
    text.resize(got);
    return text;
  }

  // Gives each entry as NAME:size, to check that a search sees sizes changed in the overlay. A
  // failed search looks the same as an empty one.
  std::vector<std::string> Names(const std::string& mask) {
    std::vector<DirEntry> found;
    std::vector<std::string> names;
    if (!overlay_->Find(mask, 0, &found).ok()) return names;
    for (const DirEntry& e : found) names.push_back(e.name + ":" + std::to_string(e.size));
    return names;
  }

  // The overlay holds a bare pointer to the host platform. Members are destroyed in reverse order,
  // so the overlay goes before the platform and the platform before the tree.
  ScratchDir tree_;
  std::unique_ptr<Platform> host_;
  std::unique_ptr<OverlayPlatform> overlay_;
};

TEST_F(OverlayPlatformTest, LaterReadsSeeEarlierWritesAndTheDiskStaysAsItWas) {
  struct stat before {};
  ASSERT_EQ(stat(tree_.Host("BBS/Users.Bbs").c_str(), &before), 0);
  std::unique_ptr<File> writer, reader;
  ASSERT_TRUE(overlay_->Open("C:\\BBS\\USERS.BBS", OpenMode::kReadWrite, &writer).ok());
  // Another spelling of the same name must reach the same overlay file, or the reader would miss
  // the writer's changes.
  ASSERT_TRUE(overlay_->Open("c:\\bbs\\users.bbs", OpenMode::kReadOnly, &reader).ok());
  // Writing three bytes at 8 of a ten-byte file overwrites two and adds one, which makes eleven.
  ASSERT_TRUE(writer->Seek(8).ok());
  ASSERT_TRUE(writer->Write("XYZ", 3).ok());
  // The lock is accepted, and the read through the other handle below still goes through.
  ASSERT_TRUE(writer->Lock(0, 1).ok());
  char buf[16];
  uint32_t got = 0;
  ASSERT_TRUE(reader->Read(buf, sizeof buf, &got).ok());
  EXPECT_EQ(std::string(buf, got), "01234567XYZ");
  ASSERT_TRUE(writer->Seek(4).ok());
  // Truncate cuts at the current position, here 4, and the open reader sees the new size at once.
  ASSERT_TRUE(writer->Truncate().ok());
  uint32_t size = 0;
  ASSERT_TRUE(reader->Size(&size).ok());
  EXPECT_EQ(size, 4u);

  ASSERT_TRUE(overlay_->Create("C:\\BBS\\NEW.TXT", &writer).ok());
  ASSERT_TRUE(writer->Write("new", 3).ok());
  EXPECT_EQ(ReadAll("C:\\BBS\\new.txt"), "new");
  // Files that exist only in the overlay follow those from the disk: NEW.TXT comes last although N
  // sorts before U. NODE1 is absent because the attribute mask 0 does not ask for directories.
  EXPECT_EQ(Names("C:\\BBS\\*.*"),
            (std::vector<std::string>{"LOCKED.DAT:2", "USERS.BBS:4", "NEW.TXT:3"}));
  // The file is still on disk, so the overlay must remember the deletion and hide it from opens,
  // searches and a second delete.
  ASSERT_TRUE(overlay_->Delete("C:\\BBS\\USERS.BBS").ok());
  EXPECT_EQ(ReadAll("C:\\BBS\\USERS.BBS"), "<error 2 (file not found): C:\\BBS\\USERS.BBS>");
  EXPECT_EQ(Names("C:\\BBS\\*.BBS"), std::vector<std::string>{});
  EXPECT_TRUE(overlay_->Delete("C:\\BBS\\USERS.BBS").Is(dos::kFileNotFound));

  EXPECT_EQ(tree_.Contents("BBS/Users.Bbs"), "0123456789");
  EXPECT_FALSE(std::filesystem::exists(tree_.Host("BBS/NEW.TXT")));
  struct stat after {};
  ASSERT_EQ(stat(tree_.Host("BBS/Users.Bbs").c_str(), &after), 0);
  // An unchanged time, down to the nanoseconds, shows that the disk file was not even rewritten
  // with the same bytes.
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);

  std::vector<OverlayPlatform::Change> changes = overlay_->Changes();
  ASSERT_EQ(changes.size(), 2u);
  // Changes are listed by host path, not in the order they were made; USERS.BBS was touched first.
  EXPECT_EQ(changes[0].host_path, tree_.Host("BBS/NEW.TXT"));
  EXPECT_FALSE(changes[0].existed);
  ASSERT_EQ(changes[0].ranges.size(), 1u);
  EXPECT_EQ(changes[0].ranges[0].after, "new");
  EXPECT_EQ(changes[0].size_after, 3u);
  EXPECT_EQ(changes[1].host_path, tree_.Host("BBS/Users.Bbs"));
  EXPECT_TRUE(changes[1].existed);
  EXPECT_FALSE(changes[1].exists);
  // The size before is the disk's ten bytes, not the eleven or four it had in between.
  EXPECT_EQ(changes[1].size_before, 10u);
}

// A large file costs the overlay only the pages written, each with the disk's bytes as
// they were when first changed (a later change on disk is not taken for the run's), and
// a file cut and grown again reads zeros where it was cut, as on disk.
TEST_F(OverlayPlatformTest, HoldsOnlyTheChangedPagesWithTheirBytesAtFirstTouch) {
  std::string big(100000, 'a');
  // A repeating alphabet instead of one letter makes a page read from the wrong offset show up in
  // the comparison.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 26);
  tree_.File("BBS/BIG.DAT", big);
  std::unique_ptr<File> f;
  ASSERT_TRUE(overlay_->Open("C:\\BBS\\BIG.DAT", OpenMode::kReadWrite, &f).ok());
  ASSERT_TRUE(f->Seek(50000).ok());
  ASSERT_TRUE(f->Write("XY", 2).ok());
  // This goes straight to the disk, past the overlay. The page already touched must keep its old
  // bytes as "before".
  tree_.File("BBS/BIG.DAT", std::string(100000, '#'));  // another program, afterwards
  std::vector<OverlayPlatform::Change> changes = overlay_->Changes();
  ASSERT_EQ(changes.size(), 1u);
  ASSERT_EQ(changes[0].ranges.size(), 1u);
  const OverlayPlatform::Change::Range& r = changes[0].ranges[0];
  // Changes are kept in pages of 4096 bytes: 50000 / 4096 is 12 and 12 * 4096 is 49152, so the two
  // bytes written sit 848 bytes into the page.
  EXPECT_EQ(r.offset, 49152u);
  EXPECT_EQ(r.before, big.substr(49152, 4096));
  EXPECT_EQ(r.after.substr(50000 - 49152, 2), "XY");
  EXPECT_EQ(changes[0].size_before, 100000u);

  ASSERT_TRUE(f->Seek(10).ok());
  ASSERT_TRUE(f->Truncate().ok());
  // Moving past the cut end leaves a gap from 10 to 19, which the write at 20 closes. The file is
  // then 21 bytes long, and ReadNow returns just those although 100 are asked for.
  ASSERT_TRUE(f->Seek(20).ok());
  ASSERT_TRUE(f->Write("Z", 1).ok());
  std::string now;
  ASSERT_TRUE(overlay_->ReadNow(tree_.Host("BBS/BIG.DAT"), 0, 100, &now).ok());
  // Bytes the run never wrote are the disk's as they are now, as a real run reads them.
  EXPECT_EQ(now, std::string(10, '#') + std::string(10, '\0') + "Z");
}

// Root included: a file nobody may write is read-only to the real platform, whoever asks,
// and a handle opened for reading refuses to write.
TEST_F(OverlayPlatformTest, RefusesWhatTheDiskWouldRefuse) {
  std::unique_ptr<File> f;
  // Both platforms run through the same checks, so the overlay cannot be more lenient than the
  // real one. The casts give the list a single element type.
  for (Platform* p :
       {static_cast<Platform*>(host_.get()), static_cast<Platform*>(overlay_.get())}) {
    EXPECT_TRUE(p->Open("C:\\BBS\\LOCKED.DAT", OpenMode::kReadWrite, &f).Is(dos::kAccessDenied));
    EXPECT_TRUE(p->Create("C:\\BBS\\LOCKED.DAT", &f).Is(dos::kAccessDenied));
    // POSIX lets a file be removed according to its directory's permissions, so this refusal has
    // to come from the platform itself.
    EXPECT_TRUE(p->Delete("C:\\BBS\\LOCKED.DAT").Is(dos::kAccessDenied));
    EXPECT_TRUE(p->CheckWritable("C:\\BBS\\LOCKED.DAT").Is(dos::kAccessDenied));
  }
  ASSERT_TRUE(overlay_->Open("C:\\BBS\\USERS.BBS", OpenMode::kReadOnly, &f).ok());
  EXPECT_TRUE(f->Write("x", 1).Is(dos::kAccessDenied));
  EXPECT_TRUE(f->Truncate().Is(dos::kAccessDenied));
  EXPECT_TRUE(overlay_->Open("C:\\BBS\\LOCKED.DAT", OpenMode::kReadOnly, &f).ok());
  EXPECT_TRUE(overlay_->Open("C:\\BBS\\NONE.DAT", OpenMode::kReadOnly, &f).Is(dos::kFileNotFound));
  // A missing directory is reported as such, distinct from a missing file in a directory that
  // exists.
  EXPECT_TRUE(overlay_->Create("C:\\NOWHERE\\X.DAT", &f).Is(dos::kPathNotFound));
  EXPECT_TRUE(overlay_->Delete("C:\\BBS\\NONE.DAT").Is(dos::kFileNotFound));
  // Refused calls and plain reads leave no record behind.
  EXPECT_TRUE(overlay_->Changes().empty());
}

TEST_F(OverlayPlatformTest, RecordsProgramsInsteadOfStartingThem) {
  std::vector<std::string> seen;
  // args holds the arguments alone, so args[0] is the path to be touched and not the program.
  overlay_->SetLaunchObserver(
      [&](const OverlayPlatform::Launch& l) { seen.push_back(l.program + " " + l.args[0]); });
  // The caller is told 0, as if the program had run and succeeded. Had touch really started, the
  // file checked next would exist.
  EXPECT_EQ(overlay_->Execute("/bin/touch", {tree_.Host("BBS/MADE")}), 0);
  EXPECT_FALSE(std::filesystem::exists(tree_.Host("BBS/MADE")));
  ASSERT_EQ(overlay_->Launches().size(), 1u);
  EXPECT_EQ(seen, std::vector<std::string>{"/bin/touch " + tree_.Host("BBS/MADE")});
}

TEST_F(OverlayPlatformTest, TemporaryFilesLiveInTheOverlay) {
  std::unique_ptr<File> f;
  std::string name;
  ASSERT_TRUE(overlay_->CreateTemp("C:\\BBS\\NODE1", &name, &f).ok());
  // The name comes back as a full DOS path, so it can be handed to Delete as it is.
  EXPECT_EQ(name.rfind("C:\\BBS\\NODE1\\", 0), 0u) << name;
  ASSERT_TRUE(f->Write("t", 1).ok());
  EXPECT_TRUE(std::filesystem::is_empty(tree_.Host("BBS/NODE1")));
  ASSERT_TRUE(overlay_->Delete(name).ok());
  // A file both created and deleted within the overlay cancels out and is no change.
  EXPECT_TRUE(overlay_->Changes().empty());
}

TEST_F(OverlayPlatformTest, RenameMovesTheBytesInTheOverlayAndDirectoriesAreRefused) {
  // The source exists only on disk and has not been opened, so its bytes must follow it to the new
  // name.
  ASSERT_TRUE(overlay_->Rename("C:\\BBS\\USERS.BBS", "C:\\BBS\\NODE1\\MOVED.BBS").ok());
  EXPECT_EQ(ReadAll("C:\\BBS\\NODE1\\MOVED.BBS"), "0123456789");
  EXPECT_EQ(ReadAll("C:\\BBS\\USERS.BBS"),
            "<" + Status::Error(dos::kFileNotFound, "C:\\BBS\\USERS.BBS").ToString() + ">");
  EXPECT_EQ(tree_.Contents("BBS/Users.Bbs"), "0123456789");
  EXPECT_TRUE(std::filesystem::is_empty(tree_.Host("BBS/NODE1")));
  EXPECT_EQ(overlay_->MakeDirectory("C:\\BBS\\NEW").code(), dos::kAccessDenied);
  EXPECT_FALSE(std::filesystem::exists(tree_.Host("BBS/NEW")));
  // The change of mode is accepted, yet the disk file keeps 0444 as the stat below shows.
  EXPECT_TRUE(overlay_->SetPermissions("C:\\BBS\\LOCKED.DAT", 0666).ok());
  struct stat st {};
  ASSERT_EQ(stat(tree_.Host("BBS/LOCKED.DAT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0444u);
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

// Covers a target that already exists on disk: the new bytes must hide the old file, and the
// source name must vanish from searches.
TEST_F(OverlayPlatformTest, RenameReplacesInTheOverlayOnly) {
  std::unique_ptr<File> f;
  ASSERT_TRUE(overlay_->Create("C:\\BBS\\NEW.TMP", &f).ok());
  ASSERT_TRUE(f->Write("fresh", 5).ok());
  ASSERT_TRUE(f->Close().ok());
  ASSERT_TRUE(overlay_->Rename("C:\\BBS\\NEW.TMP", "C:\\BBS\\USERS.BBS").ok());
  EXPECT_EQ(ReadAll("C:\\BBS\\USERS.BBS"), "fresh");
  EXPECT_TRUE(Names("C:\\BBS\\NEW.TMP").empty());
  EXPECT_EQ(tree_.Contents("BBS/Users.Bbs"), "0123456789");
}

}  // namespace
}  // namespace orv

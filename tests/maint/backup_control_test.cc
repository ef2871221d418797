/*
 * Checks how a line of the backup control file becomes the operands a compressor gets.
 * ParseBackupLine splits the line into archive name, source spec, directory and mask;
 * ArchiveOperands then joins the backup directory, the archive name with a weekday as its
 * extension, and the mask. The cases are tables of texts in and texts out. Where a line lacks a
 * part, the field for it is expected to be empty.
 */
#include "maint/backup_control.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

struct LineCase {
  std::string line;
  std::string archive, source, directory, mask;
};

TEST(BackupControlTest, LinesSplitIntoArchiveDirectoryAndMask) {
  const std::string long_dir = "C:\\" + std::string(66, 'A') + "\\B\\*.*";
  const LineCase cases[] = {
      {"MSGBASE D:\\RA\\MSGBASE\\*.*", "MSGBASE", "D:\\RA\\MSGBASE\\*.*", "D:\\RA\\MSGBASE", "*.*"},
      {"MESSAGEBASE D:\\RA\\MSGBASE\\*.*", "MESSAGEB", "D:\\RA\\MSGBASE\\*.*", "D:\\RA\\MSGBASE",
       "*.*"},
      {"msgbase d:\\ra\\msgbase\\*.*", "MSGBASE", "D:\\RA\\MSGBASE\\*.*", "D:\\RA\\MSGBASE", "*.*"},
      {"ROOT D:\\*.*", "ROOT", "D:\\*.*", "D:", "*.*"},
      {"REL D:*.*", "REL", "D:*.*", "D:", "*.*"},
      {"NAME     C:\\X\\*.TXT", "NAME", "C:\\X\\*.TXT", "C:\\X", "*.TXT"},
      {"C:\\BBS\\*.*", "", "C:\\BBS\\*.*", "C:\\BBS", "*.*"},
      {"ONLYNAME ", "ONLYNAME", "", "", ""},
      {" C:\\X\\*.*", "", "C:\\X\\*.*", "C:\\X", "*.*"},
      {"LONG C:\\DIR\\LONGFILENAME.TEXT", "LONG", "C:\\DIR\\LONGFILENAME.TEXT", "C:\\DIR",
       "LONGFILE.TEX"},
      {"DOTS C:\\A.B\\C.D.E", "DOTS", "C:\\A.B\\C.D.E", "C:\\A.B", "C.D.E"},
      {"TRAIL C:\\X\\", "TRAIL", "C:\\X\\", "C:\\X", ""},
      // The directory part holds 67 characters at most; then no backslash is left to drop.
      {"DEEP " + long_dir, "DEEP", long_dir, "C:\\" + std::string(64, 'A'), "*.*"},
      // Only the first 80 characters of a line count.
      {"CUT" + std::string(67, ' ') + "C:\\BBS\\*.*\\MORE", "CUT", "C:\\BBS\\*.*", "C:\\BBS",
       "*.*"},
  };
  for (const LineCase& c : cases) {
    BackupLine line;
    ASSERT_TRUE(ParseBackupLine(c.line, &line)) << c.line;
    EXPECT_EQ(line.archive_name, c.archive) << c.line;
    EXPECT_EQ(line.source_spec, c.source) << c.line;
    EXPECT_EQ(line.directory, c.directory) << c.line;
    EXPECT_EQ(line.file_mask, c.mask) << c.line;
  }
  BackupLine line;
  // An empty line is refused through the return value, unlike "ONLYNAME ", which parses and leaves
  // the source empty.
  EXPECT_FALSE(ParseBackupLine("", &line));
}

TEST(BackupControlTest, OperandsNameTheWeekdaysArchiveAndTheMask) {
  const std::string days[] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
  for (int d = 0; d < 7; ++d) {
    EXPECT_EQ(DayName(d), days[d]);
    EXPECT_EQ(DayName(d + 7), days[d]);  // a week later, the same archive
  }
  struct Case {
    std::string backup_dir, line, day, operands;
  } cases[] = {
      {"C:\\BACKUP\\", "MSGBASE D:\\RA\\MSGBASE\\*.*", "MON", "C:\\BACKUP\\MSGBASE.MON *.*"},
      {"\\", "MSGBASE D:\\RA\\MSGBASE\\*.*", "WED", "\\MSGBASE.WED *.*"},
      {"C:\\BACKUP\\", "C:\\BBS\\*.*", "SUN", "C:\\BACKUP\\.SUN *.*"},
      // Words that a compressor would read as options or host paths stay DOS names.
      {"", "-X C:\\D\\-TT", "FRI", ".\\-X.FRI .\\-TT"},
      {"C:\\BACKUP\\", "X C:\\D\\/ETC", "FRI", "C:\\BACKUP\\X.FRI .\\/ETC"},
      {"C:\\BACKUP\\", "X C:\\D\\A -T.C", "FRI", "C:\\BACKUP\\X.FRI A .\\-T.C"},
      {"C:\\BACKUP\\", "X C:\\D\\*\t/..", "FRI", "C:\\BACKUP\\X.FRI *\t.\\/.."},
  };
  for (const Case& c : cases) {
    BackupLine line;
    ASSERT_TRUE(ParseBackupLine(c.line, &line));
    EXPECT_EQ(ArchiveOperands(c.backup_dir, line, c.day), c.operands) << c.line;
  }
}

}  // namespace
}  // namespace orv

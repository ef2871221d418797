// Two real binkd mailers on loopback addresses, one polling the other with a packet
// each way, write their FrontDoor-style histories; the inbound-mail bulletin made from
// the answering side's fdinhist file lists the session as binkd logged it, and a
// FrontDoor INBOUND.HIS holding the same session gives the same bulletins byte for byte.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "common/history_records.h"
#include "tests/e2e/e2e_support.h"
#include "tests/e2e/host_peer.h"
#include "tools/fixture/installation.h"
#include "tools/fixture/sample_installation.h"
#include "tools/fixture/temp_dir.h"

namespace orv::e2e {
namespace {

// binkd's clock runs 5:30 ahead of UTC, so that a stamp read with a zone applied, or
// the UTC date, shows as a wrong time.
const std::string kZone = "TZ=ORV-5:30";

// A port free at the moment on the loopback address.
uint16_t FreePort(const char* address) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  inet_pton(AF_INET, address, &a.sin_addr);
  EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0) << strerror(errno);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);
  return ntohs(a.sin_port);
}

// One node's binkd.conf: its address, names, directories under `dir` and the other node.
std::string Conf(const std::string& dir, const std::string& address, const std::string& name,
                 const std::string& location, const std::string& own_ip,
                 const std::string& other_address, const std::string& other_host) {
  return "domain fidonet " + dir +
         "/out 2\n"
         "address " +
         address +
         "@fidonet\n"
         "sysname \"" +
         name +
         "\"\n"
         "location \"" +
         location +
         "\"\n"
         "sysop \"Test Sysop\"\n"
         "nodeinfo 115200,TCP,BINKP\n"
         "bindaddr " +
         own_ip +
         "\n"
         "inbound " +
         dir +
         "/in\n"
         "inbound-nonsecure " +
         dir +
         "/in\n"
         "log " +
         dir +
         "/binkd.log\n"
         "loglevel 6\n"
         "conlog 6\n"
         "timeout 30s\n"
         "connect-timeout 10s\n"
         "fdinhist " +
         dir +
         "/in.his\n"
         "fdouthist " +
         dir +
         "/out.his\n"
         "pid-file " +
         dir +
         "/binkd.pid\n"
         "node " +
         other_address + "@fidonet " + other_host + " -\n";
}

// The first match of the pattern's group in binkd's log, failing the test without one.
std::string Logged(const std::string& log, const std::string& pattern) {
  std::smatch m;
  if (!std::regex_search(log, m, std::regex(pattern))) {
    ADD_FAILURE() << "binkd logged no " << pattern;
    return {};
  }
  return m[1];
}

int MonthNumber(const std::string& name) {
  const std::string months = "JanFebMarAprMayJunJulAugSepOctNovDec";
  return static_cast<int>(months.find(name) / 3) + 1;
}

std::string Left(const std::string& s, size_t w) { return (s + std::string(w, ' ')).substr(0, w); }
std::string Right(const std::string& s, size_t w) {
  return s.size() >= w ? s.substr(0, w) : std::string(w - s.size(), ' ') + s;
}

struct Session {
  std::string answer_log, call_log;  // binkd's logs of the two sides
  std::string in_his, out_his;       // the answering side's fdinhist, the caller's fdouthist
};

// 2:2/1 "Alpha BBS" on 127.0.0.1 polls 2:2/2 "Beta <b>Board</b>" on 127.0.0.2.
Session Exchange(const std::string& binkd) {
  fixture::TempDir dir;
  const std::string a = dir.path() + "/a", b = dir.path() + "/b";
  const std::string port = std::to_string(FreePort("127.0.0.2"));
  dir.Write("a/out/00020002.out", std::string(1234, 'A'));  // a packet each way
  dir.Write("b/out/00020001.out", std::string(777, 'B'));
  fixture::MakeHostDirs(a + "/in");
  fixture::MakeHostDirs(b + "/in");
  dir.Write("a.conf",
            Conf(a, "2:2/1", "Alpha BBS", "Alphaville", "127.0.0.1", "2:2/2", "127.0.0.2:" + port));
  dir.Write("b.conf",
            Conf(b, "2:2/2", "Beta <b>Board</b>", "Betatown", "127.0.0.2", "2:2/1", "127.0.0.1") +
                "listen 127.0.0.2:" + port + "\n");
  const std::vector<std::string> env = {kZone, "PATH=/usr/bin:/bin"};
  Session s;
  {
    // The answering side's console goes to its standard output, where the test waits
    // for it to listen and, after the call, for its session to end.
    ChildProgram server("/bin/sh", {"-c", "exec \"$0\" -s b.conf 2>&1", binkd}, env, dir.path());
    if (!server.WaitForOutput("servmgr listen on")) {
      ADD_FAILURE() << "binkd did not listen: " << server.Wait().out;
      return s;
    }
    ProgramResult call = RunProgram(binkd, {"-p", "-P", "2:2/2", "a.conf"}, env, dir.path());
    EXPECT_EQ(call.exit_code, 0) << call.out << call.err;
    EXPECT_TRUE(server.WaitForOutput("rc(")) << server.Wait().out;
    server.Kill();
    server.Wait();
  }
  s.answer_log = dir.Read("b/binkd.log");
  s.call_log = dir.Read("a/binkd.log");
  s.in_his = dir.Read("b/in.his");
  s.out_his = dir.Read("a/out.his");
  return s;
}

TEST(OrvaneBinkdTest, InboundBulletinFromBinkdsHistoryListsTheSessionAsBinkdLoggedIt) {
  std::string binkd;
  REQUIRE_PEER_PROGRAM(binkd, "binkd", "binkd");
  Session s = Exchange(binkd);
  ASSERT_EQ(s.in_his.size(), BinkdHistoryRecord::kSize) << s.answer_log;
  ASSERT_EQ(s.out_his.size(), BinkdHistoryRecord::kSize) << s.call_log;

  // What the answering side logged of the session.
  const std::string start = Logged(
      s.answer_log, R"((\d\d \w\w\w \d\d:\d\d:\d\d) \[\d+\] incoming session with 127\.0\.0\.1)");
  const std::string name = Logged(s.answer_log, R"(\] SYS (.*)\n)");
  const std::string location = Logged(s.answer_log, R"(\] LOC (.*)\n)");
  const std::string address = Logged(s.answer_log, R"(\] addr: (\d+:\d+/\d+)@fidonet)");
  const std::string sent = Logged(s.answer_log, R"(done \(from [^(]*\((\d+)/\d+ bytes\))");
  const std::string received = Logged(s.answer_log, R"(done \(from [^(]*\(\d+/(\d+) bytes\))");
  EXPECT_EQ(name, "Alpha BBS");
  EXPECT_EQ(address, "2:2/1");
  EXPECT_EQ(received, "1234");
  EXPECT_EQ(sent, "777");
  ASSERT_EQ(start.size(), 15u);

  // The calling side's fdouthist has the same layout.
  BinkdHistoryRecord out;
  std::copy(s.out_his.begin(), s.out_his.end(), out.bytes().begin());
  EXPECT_EQ(out.StationName(), "Beta <b>Board</b>");
  EXPECT_EQ(out.StationLoc(), "Betatown");
  EXPECT_EQ(out.Node(), 2);
  EXPECT_EQ(out.Sent(), 1234u);
  EXPECT_EQ(out.Received(), 777u);

  // The bulletin run on the day binkd logged, with no zone of its own.
  time_t now = time(nullptr) + 5 * 3600 + 30 * 60;
  tm utc{};
  gmtime_r(&now, &utc);
  const int month = MonthNumber(start.substr(3, 3));
  const int year = utc.tm_year + 1900 - (month > utc.tm_mon + 1 ? 1 : 0);
  const LocalTime day{year,
                      month,
                      std::stoi(start.substr(0, 2)),
                      std::stoi(start.substr(7, 2)),
                      std::stoi(start.substr(10, 2)),
                      std::stoi(start.substr(13, 2)),
                      0,
                      0};
  Installation inst(day);
  fixture::WriteSampleTemplates(inst.root());
  ConfigRecord c = inst.Config();
  c.SetCreateMailAscii(1);
  inst.SetConfig(c);
  inst.Write("BINKD/IN.HIS", s.in_his);
  ProgramResult r = inst.Orvane({"/I"}, {"ORVN=C:\\BBS", "ORVN_BINKD_HISTORY=C:\\BINKD\\IN.HIS"});
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("Opening binkd Datafiles"), std::string::npos) << r.out;
  const std::string line = "   1  " + start.substr(7, 5) + "  " + Left(name, 22) + " " +
                           Left(address, 12) + " " + Left(location, 10) + " " + Right(received, 8) +
                           " " + Right(sent, 8) + "\r\n";
  const std::string ascii = inst.Read("RA/TXT/FDCALL.ASC");
  EXPECT_NE(ascii.find(line), std::string::npos) << line << "\nin\n" << ascii;
  EXPECT_NE(ascii.find("\r\n ---"), std::string::npos);  // the bottom part follows
  const std::string ansi = inst.Read("RA/TXT/FDCALL.ANS");

  // FrontDoor's record of the same session: the same bulletins, byte for byte.
  fixture::WriteInbound(inst.Host("FD/INBOUND.HIS"), {{.name = name,
                                                       .year = day.year,
                                                       .month = day.month,
                                                       .day = day.day,
                                                       .hour = static_cast<int>(day.hour),
                                                       .minute = static_cast<int>(day.minute),
                                                       .zone = 2,
                                                       .net = 2,
                                                       .node = 1,
                                                       .text = location,
                                                       .number90 = 0,
                                                       .received = 1234,
                                                       .sent = 777}});
  r = inst.Orvane({"/I"}, {"ORVN=C:\\BBS"});
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(inst.Read("RA/TXT/FDCALL.ASC"), ascii);
  EXPECT_EQ(inst.Read("RA/TXT/FDCALL.ANS"), ansi);
}

}  // namespace
}  // namespace orv::e2e

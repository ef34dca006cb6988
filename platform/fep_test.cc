/*
 * Runs the input method control against a shell script in place of the real command, so the tests
 * need no desktop. The fixture puts the script first on PATH and clears the session bus variables;
 * a test then sets ZARO_FEP and a bus, and calls fep_start, fep_on, fep_off and fep_end in that
 * order. What happened is read back from three files in a temporary folder: the calls, the state
 * and the trace.
 */
#include "platform/fep.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>

#include "platform/speech.h"
#include "tests/helpers/run_process.h"

namespace {

// A stand-in fcitx5-remote on PATH that logs its arguments and keeps a state.
class FepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = make_temp_dir("fep");
    // Starts as on (2): fep_start switches it off, so a 2 at the end shows that fep_end restored
    // it.
    write_file(dir_ + "/state", "2\n");
    std::string script =
        "#!/bin/sh\n"
        "echo \"${1:-query}\" >> '" + dir_ + "/calls'\n"
        "case \"$1\" in\n"
        "  -o) echo 2 > '" + dir_ + "/state' ;;\n"
        "  -c) echo 1 > '" + dir_ + "/state' ;;\n"
        "  *) cat '" + dir_ + "/state' ;;\n"
        "esac\n";
    write_file(dir_ + "/fcitx5-remote", script);
    chmod((dir_ + "/fcitx5-remote").c_str(), 0755);
    old_path_ = getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin";
    setenv("PATH", (dir_ + ":" + old_path_).c_str(), 1);
    setenv("ZARO_TRACE", (dir_ + "/trace").c_str(), 1);
    setenv("ZARO_SPEECH", "none", 1);
    // Either variable can make session_bus() say yes, so both go, or the machine's own bus would
    // decide the results.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    unsetenv("XDG_RUNTIME_DIR");
    speech_start();
  }
  void TearDown() override {
    speech_end();
    setenv("PATH", old_path_.c_str(), 1);
    unsetenv("ZARO_FEP");
    unsetenv("ZARO_TRACE");
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    (void)std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  std::string calls() { return read_file(dir_ + "/calls"); }
  std::string dir_, old_path_;
};

TEST_F(FepTest, SwitchesAroundAKeyAndRestoresTheRememberedState) {
  setenv("ZARO_FEP", "fcitx5", 1);
  // Any address that is not empty will do: session_bus() does not connect to it, nor does the
  // script.
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1);
  ASSERT_EQ(fep_start(), 1);
  fep_on();
  fep_off();
  fep_end();
  // The query and first -c come from fep_start, the last -o from fep_end, which remembered 2.
  EXPECT_EQ(calls(), "query\n-c\n-o\n-c\n-o\n");
  EXPECT_EQ(read_file(dir_ + "/state"), "2\n");
  EXPECT_EQ(read_file(dir_ + "/trace"), "fep on\nfep off\n");
}

TEST_F(FepTest, RemembersAnInputMethodThatWasOff) {
  write_file(dir_ + "/state", "1\n");
  setenv("ZARO_FEP", "fcitx5", 1);
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1);
  ASSERT_EQ(fep_start(), 1);
  fep_on();
  fep_end();
  EXPECT_EQ(read_file(dir_ + "/state"), "1\n");
}

// Without a session bus fcitx5-remote would abort, and in auto mode asking
// must never start an fcitx5: nothing is run, nothing is traced.
TEST_F(FepTest, NothingIsAskedWhereNoMethodCanBe) {
  // "none" and "bogus" get a bus, so that it is the value of ZARO_FEP that refuses them.
  struct {
    const char* fep;
    bool bus;
  } cases[] = {{"none", true}, {"auto", false}, {"fcitx5", false}, {"bogus", true}};
  for (auto& c : cases) {
    setenv("ZARO_FEP", c.fep, 1);
    if (c.bus) setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1);
    else unsetenv("DBUS_SESSION_BUS_ADDRESS");
    EXPECT_EQ(fep_start(), 0) << c.fep;
    fep_on();
    fep_off();
    fep_end();
  }
  EXPECT_EQ(calls(), "");
  EXPECT_EQ(read_file(dir_ + "/trace"), "");
}

TEST_F(FepTest, AutoLeavesAnFcitx5ThatDoesNotRunAlone) {
  // A bus, but (in this test) no fcitx5 process of ours.
  setenv("ZARO_FEP", "auto", 1);
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1);
  // The same question fcitx5_running() answers from /proc; with a yes, fep_start would return 1.
  if (std::system("pgrep -u \"$(id -u)\" -x fcitx5 >/dev/null 2>&1") == 0) {
    GTEST_SKIP() << "an fcitx5 of this user runs here";
  }
  EXPECT_EQ(fep_start(), 0);
  EXPECT_EQ(calls(), "");
}

}  // namespace

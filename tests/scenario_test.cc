// Scenario tests: each folder under tests/scenarios is one run of the real
// zaro binary on the headless console: a key script, the files it starts
// with, and what the operator must hear (the trace), see (the screen) and
// find on disk afterwards (the log as /t writes it, other files).
//
// Folder contents (all optional but keys):
//   keys           the key script (ZARO_KEYS)
//   files/         copied into the fresh working directory
//   setup.txt      a backup text (UTF-8) restored into the log before the run
//   args           command line arguments on one line (default ZARO.CFG)
//   time           the frozen clock (libfaketime) (default 2026-12-20 09:00:00)
//   env            KEY=VALUE lines; PATH_PREPEND=dir puts work-dir/dir first on PATH
//   stdin          standard input of the run
//   expect/trace   the exact trace (UTF-8)
//   expect/exit    the exit code (default 0)
//   expect/screen  ZARO_SCREEN output as UTF-8, trailing blanks of each line ignored
//   expect/stdout  standard output (UTF-8)
//   expect/log.txt the log after the run as zaro /t writes it (UTF-8, line ends ignored)
//   expect/files/  files that must hold these bytes (UTF-8 converted to CP932 unless *.bin)
//   expect/absent  names of files that must not exist afterwards
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "common/cp932.h"
#include "tests/helpers/run_process.h"

namespace fs = std::filesystem;

namespace {

const std::string kScenarioDir = std::string(ZARO_SOURCE_DIR) + "/tests/scenarios";
const std::string kZaro = std::string(ZARO_BINARY_DIR) + "/zaro";

std::vector<std::string> scenario_names() {
  std::vector<std::string> names;
  if (!fs::exists(kScenarioDir)) return names;
  for (auto& e : fs::directory_iterator(kScenarioDir)) {
    if (e.is_directory() && fs::exists(e.path() / "keys")) names.push_back(e.path().filename());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string trim_line(const std::string& s) {
  std::string t = s;
  while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
  return t;
}

std::string first_line(const std::string& path) {
  std::istringstream in(read_file(path));
  std::string line;
  std::getline(in, line);
  return trim_line(line);
}

std::vector<std::string> split_words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> w;
  std::string x;
  while (in >> x) w.push_back(x);
  return w;
}

std::string to_cp932(const std::string& utf8) {
  std::string out;
  EXPECT_TRUE(utf8_to_cp932(utf8, out)) << "text with no CP932 form in the scenario";
  return out;
}

// Each line without its trailing blanks, line ends normalised to LF.
std::string strip_trailing_blanks(const std::string& s) {
  std::istringstream in(s);
  std::string line, out;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
  }
  return out;
}

std::string without_cr(std::string s) {
  s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
  return s;
}

class Scenario : public ::testing::TestWithParam<std::string> {};

TEST_P(Scenario, Runs) {
  const fs::path dir = fs::path(kScenarioDir) / GetParam();
  const std::string tmp = make_temp_dir("scn");
  const std::string work = tmp + "/work";
  fs::create_directories(work);
  if (fs::exists(dir / "files")) fs::copy(dir / "files", work, fs::copy_options::recursive);

  std::vector<std::string> args = {"ZARO.CFG"};
  if (fs::exists(dir / "args")) args = split_words(first_line(dir / "args"));
  const std::string cfg = args.empty() || args[0][0] == '/' ? "ZARO.CFG" : args[0];
  std::string clock = "2026-12-20 09:00:00";
  if (fs::exists(dir / "time")) clock = first_line(dir / "time");

  auto env = program_env();
  if (fs::exists(dir / "env")) {
    std::istringstream in(read_file(dir / "env"));
    std::string line;
    while (std::getline(in, line)) {
      line = trim_line(line);
      size_t eq = line.find('=');
      if (line.empty() || line[0] == '#' || eq == std::string::npos) continue;
      std::string k = line.substr(0, eq), v = line.substr(eq + 1);
      if (k == "PATH_PREPEND") {
        env["PATH"] = work + "/" + v + ":" + env["PATH"];
      } else {
        env[k] = v;
      }
    }
  }

  if (fs::exists(dir / "setup.txt")) {
    write_file(tmp + "/setup.bak", to_cp932(read_file(dir / "setup.txt")));
    ProcessResult r = run_process({kZaro, "/b", cfg, tmp + "/setup.bak"}, env, work, "1\n");
    ASSERT_EQ(r.exit_code, 1) << "setup restore failed: " << r.out << r.err;
  }

  auto run_env = env;
  run_env["ZARO_KEYS"] = (dir / "keys").string();
  run_env["ZARO_TRACE"] = tmp + "/trace";
  run_env["ZARO_SCREEN"] = tmp + "/screen";
  std::vector<std::string> argv = {kZaro};
  argv.insert(argv.end(), args.begin(), args.end());
  argv = with_frozen_clock(clock, argv);
  std::string in_data = fs::exists(dir / "stdin") ? read_file(dir / "stdin") : "";
  ProcessResult r = run_process(argv, run_env, work, in_data);

  int want_exit = fs::exists(dir / "expect/exit") ? std::stoi(first_line(dir / "expect/exit")) : 0;
  EXPECT_EQ(r.exit_code, want_exit) << "stderr: " << r.err;
  // ZARO_SCENARIO_WRITE=1 writes the trace this run gave as the expected one
  // (for a change that alters what is said; review the diff before committing).
  if (fs::exists(dir / "expect/trace") && std::getenv("ZARO_SCENARIO_WRITE")) {
    write_file((dir / "expect/trace").string(), read_file(tmp + "/trace"));
  }
  if (fs::exists(dir / "expect/trace")) {
    EXPECT_EQ(read_file(tmp + "/trace"), read_file(dir / "expect/trace")) << "trace differs";
  }
  if (fs::exists(dir / "expect/screen")) {
    EXPECT_EQ(strip_trailing_blanks(cp932_to_utf8(read_file(tmp + "/screen"))),
              strip_trailing_blanks(read_file(dir / "expect/screen")))
        << "screen differs";
  }
  if (fs::exists(dir / "expect/stdout")) {
    EXPECT_EQ(r.out, read_file(dir / "expect/stdout"));
  }
  if (fs::exists(dir / "expect/files")) {
    for (auto& e : fs::recursive_directory_iterator(dir / "expect/files")) {
      if (!e.is_regular_file()) continue;
      fs::path rel = fs::relative(e.path(), dir / "expect/files");
      std::string want = read_file(e.path());
      if (rel.extension() != ".bin") want = to_cp932(want);
      fs::path got_path = fs::path(work) / rel;
      if (rel.extension() == ".bin") got_path.replace_extension("");
      ASSERT_TRUE(fs::exists(got_path)) << rel << " missing";
      EXPECT_EQ(read_file(got_path), want) << rel << " differs";
    }
  }
  if (fs::exists(dir / "expect/absent")) {
    std::istringstream in(read_file(dir / "expect/absent"));
    std::string name;
    while (std::getline(in, name)) {
      name = trim_line(name);
      if (!name.empty()) {
        EXPECT_FALSE(fs::exists(fs::path(work) / name)) << name << " exists";
      }
    }
  }
  if (fs::exists(dir / "expect/log.txt")) {
    // Read the log back on a copy, so that the run's own files stay as they were.
    const std::string copy = tmp + "/copy";
    fs::copy(work, copy, fs::copy_options::recursive);
    ProcessResult t = run_process({kZaro, "/t", cfg, tmp + "/log.out"}, env, copy, "");
    ASSERT_EQ(t.exit_code, 1) << t.out << t.err;
    EXPECT_EQ(without_cr(cp932_to_utf8(read_file(tmp + "/log.out"))),
              without_cr(read_file(dir / "expect/log.txt")))
        << "log differs";
  }
  if (!HasFailure()) {
    fs::remove_all(tmp);
  } else {
    std::cerr << "scenario files kept in " << tmp << "\n";
  }
}

INSTANTIATE_TEST_SUITE_P(All, Scenario, ::testing::ValuesIn(scenario_names()),
                         [](const ::testing::TestParamInfo<std::string>& i) {
                           std::string n = i.param;
                           for (char& c : n) {
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return n;
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Scenario);

}  // namespace

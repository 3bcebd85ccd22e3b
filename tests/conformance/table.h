// The table of cases that every system meets alike (cases.txt beside this file), as the
// desktops' runners read it: the text is built into the test program, so that it needs no
// path to the sources where it runs (under wine, say).
#pragma once
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace conformance {

// This program's system and runner, as the build names them (linux or windows; program or
// files).
#ifndef KRELLIX_CONFORMANCE_SYSTEM
#error "the build names the system the conformance runner checks"
#endif
#ifndef KRELLIX_CONFORMANCE_RUNNER
#error "the build names the conformance runner"
#endif
inline constexpr std::string_view kSystem = KRELLIX_CONFORMANCE_SYSTEM;
inline constexpr std::string_view kRunner = KRELLIX_CONFORMANCE_RUNNER;

struct Case {
  std::string name, runner, expected;
  std::string onLinux, onWindows, onWeb;  // "yes", or "no: why"
  const std::string& On(std::string_view system) const {
    return system == "windows" ? onWindows : system == "web" ? onWeb : onLinux;
  }
};

inline std::string Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return std::string(s);
}

// Every case of the table; a line that is not a comment and has not six columns is one with
// an empty name, which the table's own check reports.
inline const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = [] {
    static constexpr char kText[] =
#include "conformance_cases.inc"
        ;
    std::vector<Case> all;
    std::string_view text(kText);
    while (!text.empty()) {
      const size_t end = text.find('\n');
      const std::string line = Trimmed(text.substr(0, end));
      text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
      if (line.empty() || line[0] == '#') continue;
      std::vector<std::string> columns;
      for (std::string_view rest(line);;) {
        const size_t bar = rest.find(" | ");
        columns.push_back(Trimmed(rest.substr(0, bar)));
        if (bar == std::string_view::npos) break;
        rest.remove_prefix(bar + 3);
      }
      Case c;
      if (columns.size() == 6)
        c = {columns[0], columns[1], columns[5], columns[2], columns[3], columns[4]};
      else
        c.expected = line;
      all.push_back(c);
    }
    return all;
  }();
  return cases;
}

inline const Case* Find(std::string_view name) {
  for (const Case& c : Cases())
    if (c.name == name) return &c;
  return nullptr;
}

// Why this system does not have the case, or nothing when it has it.
inline std::string WhyNotHere(std::string_view name) {
  const Case* c = Find(name);
  if (c == nullptr) return "the table has no case " + std::string(name);
  const std::string& here = c->On(kSystem);
  return here == "yes" ? std::string() : here;
}

// The table is whole, and this runner checks each of its cases and only those.
TEST(ConformanceTable, EveryCaseOfThisRunnerHasItsCheckHereAndNoOther) {
  std::set<std::string> checks;
  const ::testing::UnitTest& program = *::testing::UnitTest::GetInstance();
  for (int i = 0; i < program.total_test_suite_count(); ++i) {
    const ::testing::TestSuite& suite = *program.GetTestSuite(i);
    if (std::string_view(suite.name()) != "Conformance") continue;
    for (int j = 0; j < suite.total_test_count(); ++j) checks.insert(suite.GetTestInfo(j)->name());
  }
  std::set<std::string> names;
  for (const Case& c : Cases()) {
    ASSERT_FALSE(c.name.empty()) << "a line of the table without its six columns: " << c.expected;
    EXPECT_TRUE(names.insert(c.name).second) << c.name << " is in the table twice";
    EXPECT_TRUE(c.runner == "program" || c.runner == "files") << c.name << ": runner " << c.runner;
    for (const std::string* on : {&c.onLinux, &c.onWindows, &c.onWeb}) {
      EXPECT_TRUE(*on == "yes" || (on->rfind("no: ", 0) == 0 && on->size() > 4))
          << c.name << ": \"" << *on << "\" is neither yes nor a no with its reason";
    }
    EXPECT_FALSE(c.expected.empty()) << c.name << " says nothing of what must hold";
    if (c.runner == kRunner) {
      EXPECT_TRUE(checks.count(c.name) != 0) << c.name << " has no check Conformance." << c.name;
    }
  }
  for (const std::string& check : checks) {
    const Case* c = Find(check);
    EXPECT_TRUE(c != nullptr && c->runner == kRunner)
        << "Conformance." << check << " checks no case of this runner in the table";
  }
}

}  // namespace conformance

// The start of every case's check: the case's line is shown, and a case that this system
// cannot have is skipped with the table's reason.
#define CONFORMANCE_CASE(name)                                               \
  if (const std::string why = conformance::WhyNotHere(name); !why.empty()) { \
    if (why.rfind("no: ", 0) == 0) GTEST_SKIP() << name << ": " << why;      \
    FAIL() << name << ": " << why;                                           \
  }                                                                          \
  SCOPED_TRACE(std::string(name) + ": " + conformance::Find(name)->expected)

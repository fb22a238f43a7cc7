// A fresh machine in a temporary folder, made the process's machine for one test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "w9x/machine.h"

namespace vclcore::test {

class MachineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vclcore-test-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    root_ = dir_ / "machine";
    w9x::Machine::Create(root_);
    w9x::Machine::SetCurrent(root_);
    c_ = root_ / "drives" / "c";
  }
  void TearDown() override {
    std::error_code ec;
    // Read-only files must not stop the clean-up.
    for (auto it = std::filesystem::recursive_directory_iterator(dir_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(dir_, ec);
  }

  // Writes a host file under drive C:, making its folders.
  std::filesystem::path Put(const std::string &rel, const std::string &data = "") {
    std::filesystem::path p = c_ / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << data;
    return p;
  }
  std::string Slurp(const std::string &rel) const {
    std::ifstream in(c_ / rel, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::filesystem::path dir_, root_, c_;
};

}  // namespace vclcore::test

// Gives every test of a program a data folder of its own ($XDG_DATA_HOME, where the list of saved
// pictures lives), made when the test starts and removed when it ends: no test reads or writes
// the user's, and no test sees what another saved.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>

#include "tests/support/TempFolder.h"

namespace velmora::testing {

class OwnDataFolder : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo&) override {
    folder_ = std::make_unique<TempFolder>();
    ::setenv("XDG_DATA_HOME", folder_->path().c_str(), 1);
  }
  void OnTestEnd(const ::testing::TestInfo&) override { folder_.reset(); }

  // Adds one to the program's listeners (which own it).
  static void Install() {
    ::testing::UnitTest::GetInstance()->listeners().Append(new OwnDataFolder);
  }

 private:
  std::unique_ptr<TempFolder> folder_;
};

}  // namespace velmora::testing

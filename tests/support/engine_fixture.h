#pragma once
// A fresh engine per test on the fake clock, with its own temporary data
// folder, so tests never touch a player's files or each other's.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "engine/engine.h"
#include "engine/files.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/settings.h"

namespace testsupport {

class TempDir {
  public:
    TempDir() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() /
                ("treadfire-test-" + std::to_string(rd()) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

class EngineTest : public ::testing::Test {
  protected:
    static constexpr uint64_t kRandomSeed = 20261227;

    void SetUp() override {
        engine::Paths::SetDataDir(dataDir_.path());
        engine::Prefs::Reload();
        engine::Settings::Load();
        // The game draws enemies, spawn places and wreck pieces from the
        // shared generator; a fixed seed makes every run of a test the same.
        engine::Random::InitState(kRandomSeed);
        engine_ = std::make_unique<engine::Engine>();
    }
    void TearDown() override { engine_.reset(); }

    // Runs frames of 1/60 s real time.
    void Frames(int n, double dt = 1.0 / 60.0) { engine_->RunFrames(n, dt); }
    engine::Engine& eng() { return *engine_; }
    const std::filesystem::path& dataDir() const { return dataDir_.path(); }

    TempDir dataDir_;
    std::unique_ptr<engine::Engine> engine_;
};

}  // namespace testsupport

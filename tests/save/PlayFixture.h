#pragma once
// The whole game, headless, on a real SQLite store file in a fresh temporary folder, with
// the shipped tables: GameFixture's games and shots, and Reopen() commits, throws the
// engine away and builds a new one on the same file, which is what a new run of the
// program sees.
#include <filesystem>
#include <memory>
#include <string>

#include "tests/support/GameFixture.h"
#include "tests/support/TempDir.h"

class PlayFixture : public GameFixture {
protected:
    std::string StorePath() override { return file_.string(); }
    std::unique_ptr<eng::Platform> MakePlatform() override {
        return std::make_unique<eng::RecordingPlatform>(dir_.path());
    }
    // The engine's own: the shipped tables, then the generated pictures.
    std::vector<std::filesystem::path> ResourceRoots() override { return {}; }

    // Raw keys as an earlier run left them, then a run that loads them.
    template <class F>
    void StoreThenReopen(F&& write) {
        write(prefs());
        Reopen();
    }
    // The board an interrupted game left behind, read by a new run (unlike GameFixture's,
    // which the running game reloads).
    void StoreBoard(const Columns& columns, float downValue = 0) {
        StoreThenReopen([&](eng::PrefStore& p) {
            int count = 0;
            for (const auto& [c, numbers] : columns) {
                p.SetString(std::to_string(c), GameDataManager::EncodeColumn(numbers));
                count += static_cast<int>(numbers.size());
            }
            p.SetInt("BRICKCOUNT", count);
            p.SetFloat("DOWNVALUE", downValue);
            p.SetInt("COURSE", 1);
        });
    }

    // The end of a game as the program ends it: the play service hands it to the controller.
    void EndGame() {
        play().StateToGameOver();
        controller().GameOver();
    }

    test_support::TempDir dir_{"plinkoro-play"};
    std::filesystem::path file_ = dir_ / "prefs.sqlite";
};

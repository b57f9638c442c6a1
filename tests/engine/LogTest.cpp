/*
 * Checks the logger's line format, its minimum level and its replaceable sink. Level and sink are
 * shared by the whole process, so both tests put them back before they end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Log.h"

namespace {

TEST(Log, DefaultSinkWritesTaggedLinesToStderrFromTheMinimumLevel) {
    testing::internal::CaptureStderr();
    eng::log::Info("loaded");
    eng::log::Warn("odd");
    eng::log::SetMinLevel(eng::log::Level::Error);
    eng::log::Warn("dropped");
    eng::log::Error("broken");
    eng::log::SetMinLevel(eng::log::Level::Info);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[info] loaded\n[warn] odd\n[error] broken\n");
}

TEST(Log, ASinkSeesEveryLineUntilItIsRemoved) {
    std::vector<std::string> lines;
    eng::log::SetMinLevel(eng::log::Level::Error);
    eng::log::SetSink([&](eng::log::Level l, std::string_view m) {
        lines.push_back(std::to_string(int(l)) + ":" + std::string(m));
    });
    eng::log::Info("a");
    eng::log::Error("b");
    eng::log::SetSink({});
    eng::log::SetMinLevel(eng::log::Level::Info);
    testing::internal::CaptureStderr();
    eng::log::Info("c");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[info] c\n");
    // Info arrives although the minimum is Error: the level filters only the default output, not a
    // sink. The digits are the level values, 0 for Info and 2 for Error.
    EXPECT_EQ(lines, (std::vector<std::string>{"0:a", "2:b"}));
}

}  // namespace

// The share screenshot: taken at the end of the frame, the newer capture's callback wins, and
// the game goes on when nothing can be captured.
#include "SkinFixture.h"

class CaptureTest : public SkinFixture {
protected:
    // A renderer whose n-th capture writes a picture n pixels wide.
    void HookRenderer() {
        backend().SetRenderer([this](eng::Scene&, const std::filesystem::path* to) {
            if (!to) return true;
            ++captures_;
            skintest::WriteFile(*to, skintest::MakePng(static_cast<uint32_t>(captures_), 1));
            return true;
        });
    }
    int CaptureFileWidth() {
        int w = 0, h = 0;
        const auto file = engine().platform().WritableDir() / "Plinkoro-GameOver-Screen.png";
        return eng::ReadPngSize(file, w, h) ? w : -1;
    }
    int captures_ = 0;
};

TEST_F(CaptureTest, TwoCapturesInARowLeaveTheSecondImageAndRunTheSecondCallback) {
    HookRenderer();
    int first = 0, second = 0;
    config().CaptureScreenshot([&] { ++first; });
    config().CaptureScreenshot([&] { ++second; });
    EXPECT_EQ(second, 0);  // not before the frame has been drawn
    engine().Step();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(CaptureFileWidth(), 2);
    ASSERT_TRUE(config().WinTexture());
    EXPECT_EQ(config().WinTexture()->width(), 2);
    EXPECT_FALSE(config().m_CallBack);

    // A later capture overwrites the file again.
    config().CaptureScreenshot([&] { ++first; });
    engine().Step();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(CaptureFileWidth(), 3);
    EXPECT_EQ(config().WinTexture()->width(), 3);
}

TEST_F(CaptureTest, NoRendererStillRunsTheCallback) {
    int called = 0;
    config().CaptureScreenshot([&] { ++called; });
    engine().Step();
    EXPECT_EQ(called, 1);
    EXPECT_FALSE(config().WinTexture());
    EXPECT_EQ(CaptureFileWidth(), -1);
    EXPECT_TRUE(Logged("capture"));
}

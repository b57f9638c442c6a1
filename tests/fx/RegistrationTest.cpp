// Which services register when the scene creates them and which only by their first access,
// on the game scene as the program builds it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "ads/GAEvent.h"
#include "board/MoneyManager.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "flow/GameManager.h"
#include "flow/GameScene.h"
#include "fx/AudioManager.h"
#include "fx/EffectManager.h"
#include "fx/MoneyAnimManager.h"
#include "fx/ShakeManager.h"
#include "tests/support/HeadlessEngine.h"

namespace {

class Registration : public ::testing::Test, protected test_support::HeadlessEngine {
protected:
    void SetUp() override { handles_ = GameScene::Create(Open()); }
    void TearDown() override { Close(); }

    GameScene::Handles handles_;
};

struct ServiceCase {
    std::string name;
    std::function<bool()> registered;
};

TEST_F(Registration, HooksThatCallTheBaseRegisterAtCreation) {
    const ServiceCase cases[] = {
        {"GameManager", [] { return GameManager::HasInstance(); }},
        {"AudioManager", [] { return AudioManager::HasInstance(); }},
        {"MoneyManager", [] { return MoneyManager::HasInstance(); }},
        {"ShakeManager", [] { return ShakeManager::HasInstance(); }},
    };
    for (const ServiceCase& c : cases) EXPECT_TRUE(c.registered()) << c.name;
}

TEST_F(Registration, EffectsAndCoinTextsRegisterOnlyByTheirFirstAccess) {
    ASSERT_NE(handles_.main, nullptr);
    EffectManager* effects = handles_.main->GetComponent<EffectManager>();
    MoneyAnimManager* coins = handles_.main->GetComponent<MoneyAnimManager>();
    ASSERT_NE(effects, nullptr);
    ASSERT_NE(coins, nullptr);
    EXPECT_FALSE(EffectManager::HasInstance());
    EXPECT_FALSE(MoneyAnimManager::HasInstance());

    // The first access finds the object the scene made; it makes no second one.
    EXPECT_EQ(EffectManager::Instance(), effects);
    EXPECT_EQ(MoneyAnimManager::Instance(), coins);
    EXPECT_TRUE(EffectManager::HasInstance());
    EXPECT_TRUE(MoneyAnimManager::HasInstance());
    EXPECT_EQ(scene().FindObjectOfType<EffectManager>(), effects);

    // A second object made now is not registered; the first stays the service.
    eng::Node* other = scene().CreateNode("Other");
    EffectManager* second = other->AddComponent<EffectManager>();
    EXPECT_NE(second, effects);
    EXPECT_EQ(EffectManager::Instance(), effects);
}

TEST_F(Registration, ABurstBeforeAnyAccessStillReachesTheSceneService) {
    EffectManager* effects = handles_.main->GetComponent<EffectManager>();
    EffectManager::Instance()->PlayEffect({0, 0, 0}, 16);
    ASSERT_EQ(effects->m_Bursts.size(), 1u);
    EXPECT_EQ(effects->m_Bursts[0].num, 16);
}

}  // namespace

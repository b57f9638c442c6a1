// The fail line and the level clock, continues, the level win, milestone messages and the
// speed-up banner.
#include <algorithm>

#include "board/Brick.h"
#include "board/GameLevelManger.h"
#include "board/GamePlayManager.h"
#include "board/PlayEvents.h"
#include "core/GameConstant.h"
#include "core/Saturate.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/OpacityGroup.h"
#include "engine/Text.h"
#include "fx/AudioManager.h"
#include "fx/EffectManager.h"
#include "fx/TextTweener.h"
#include "localization/Localization.h"
#include "save/ConfigeManager.h"
#include "save/GameDataManager.h"

namespace {}  // namespace

// Call it once per frame: in level mode each call takes m_FrameDelta off the clock before testing
// it. True means the run is lost, but m_State changes in the screenshot callback, so the caller
// must not read the new state from the return value.
bool GamePlayManager::CheckGameOver() {
    auto* data = GameDataManager::Instance();
    const bool level = data->GameMode() == GameMode::Level;
    if (level) m_gameTime -= m_FrameDelta;

    // The longest column sets the lower edge of the board. With the content root at y = 0 and six
    // bricks in that column, the edge is at -6 * BrickSize; with no bricks it is the root itself.
    size_t longest = 0;
    for (const auto& [col, list] : m_BricksDic) longest = std::max(longest, list.size());
    const float y = m_ContentRoot ? m_ContentRoot->localPosition().y : 0;
    const bool lost =
        y - GameConstant::BrickSize * static_cast<float>(longest) <= GameConstant::GameOverHeight ||
        m_gameTime < 0;
    if (!lost) return false;

    ConfigeManager::Instance()->CaptureScreenshot([this, level] {
        // ContinueGame() raises this counter, so a loss at 0 or 1 offers a continue and a loss at
        // 2 ends the game.
        if (m_ContinueGame < 2) {
            m_State = GameState::ContinueWait;
            PlayEvents::Get().ContinueOffered();
            return;
        }
        m_State = GameState::GameOver;
        PlayEvents::Get().GameLost(level);
        if (level) AudioManager::Instance()->PlayFailAudio(nullptr, 0);
    });
    return true;
}

bool GamePlayManager::checkGameWin() {
    // Once GameWin is set, later calls return here, which keeps the reward from being paid and the
    // next level from being unlocked twice.
    if (GameWin || !GameLevelManger::Instance()->CheckGameWin()) return GameWin;
    auto* data = GameDataManager::Instance();
    m_State = GameState::GameOver;
    // The level reward has to join GetMoney before CollectMoney, or the collected sum would lack
    // it.
    GetMoney += GameLevelManger::Instance()->CurReward();
    data->CollectMoney(GetMoney);
    GameWin = true;
    data->UnlockNextLevel();
    ConfigeManager::Instance()->CaptureScreenshot([] { PlayEvents::Get().LevelWon(); });
    return GameWin;
}

void GamePlayManager::ContinueGame() {
    m_DownValue = 0;
    Toolkit::SatIncrement(m_ContinueGame);
    eng::Current().routines().After(
        0.2f, [this] { ContinueSink(); }, this);
}

void GamePlayManager::ContinueSink() {
    for (auto& [column, list] : m_BricksDic) {
        // Bricks leave from the back until three remain, so a column of seven loses four. That
        // shortens the longest column, which CheckGameOver measures against the fail line. Each
        // brick is out of the list before it is told to sink.
        while (list.size() > 3) {
            Brick* b = list.back();
            list.pop_back();
            b->MoveToDeep(0);
        }
    }
    const auto resume = [this] {
        if (GameDataManager::Instance()->GameMode() == GameMode::Level) {
            m_State = GameState::Tween;
        } else {
            m_State = GameState::StartWait;
            if (m_TextTweener) m_TextTweener->Show(-1, 0);
        }
    };
    // Without a content root no tween would ever call resume, and the game would stay in its
    // waiting state.
    if (!m_ContentRoot) {
        resume();
        return;
    }
    eng::Current().tweens().MoveLocal(m_ContentRoot, {0, 0, 0}, 0.5f).OnComplete(resume);
}

void GamePlayManager::openAchievement(int num) {
    auto* data = GameDataManager::Instance();
    if (data->GameMode() == GameMode::Level) return;
    // The stored value records how far the messages have got. From 0, reaching 2048 stores 1 and
    // then 4096 stores 2; a repeat of either number finds no key and returns before the game is
    // paused.
    int f = data->IsOpenAchieve();
    const char* key = nullptr;
    if (num == 2048 && f == 0) {
        key = "SPEEDLEVELUP";
        f = 1;
    } else if (num == 4096 && f <= 1) {
        key = "SPEEDLEVELUP2";
        f = 2;
    } else if (num >= 8192 && f == 0) {
        key = "SPEEDLEVELUP3";
        f = 2;
    }
    if (!key) return;
    const std::string text = Localization::instance()->GetLable(key, 0);
    data->IsOpenAchieve(f);
    m_State = GameState::Pause;
    PlayEvents::Get().Milestone(text);
}

void GamePlayManager::SetLevelUpContent(bool Leapfrogto) {
    m_isOpenLevelUpTip = true;
    if (m_LevelUpText)
        m_LevelUpText->SetText(Localization::instance()->GetLable(
            Leapfrogto ? "SPEEDLEVELUPTIP2" : "SPEEDLEVELUPTIP", 0));
    // At any stored value but 2 the banner stays pending in m_isOpenLevelUpTip until LevelUpTween
    // is called in hard mode.
    if (GameDataManager::Instance()->IsOpenAchieve() == 2) LevelUpTween();
}

void GamePlayManager::LevelUpTween() {
    if (GameDataManager::Instance()->GameMode() != GameMode::Hard || !m_isOpenLevelUpTip) return;
    m_isOpenLevelUpTip = false;
    if (!m_levelBg) return;
    eng::Node* banner = m_levelBg->node();
    banner->SetLocalScale(1.0f);
    banner->SetActive(true);
    if (m_LevelUpTweenr) m_LevelUpTweenr->Show(2, 0);
    auto& engine = eng::Current();
    engine.tweens().Kill(m_levelBg);
    // The banner fades with its text when it carries an opacity group, else its picture.
    auto* group = banner->GetComponent<eng::OpacityGroup>();
    eng::TweenRef fade =
        group ? engine.tweens().Fade(group, 0, 2) : engine.tweens().Fade(m_levelBg, 0, 2);
    // The fade waits 2 and lasts 2, so the banner is hidden about 4 after it appears. Alpha
    // returns to 1 at the end because showing the banner resets only its scale; the next one would
    // otherwise be transparent.
    fade.SetDelay(2).OnComplete([this, group] {
        if (group) {
            group->SetAlpha(1);
        } else {
            m_levelBg->SetAlpha(1);
        }
        m_levelBg->node()->SetActive(false);
    });
    // Stops the text animation at the moment the fade begins.
    engine.routines().After(
        2.0f,
        [this] {
            if (m_LevelUpTweenr) m_LevelUpTweenr->Stop();
        },
        this);
}

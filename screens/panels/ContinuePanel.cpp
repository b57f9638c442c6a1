/*
 * Runs the timed offer to continue a lost game. Open picks video or coins and starts the
 * countdown, which Update carries on until it runs out and the game ends. Accepting goes through
 * continueAnim, which plays the heart animation before the actual continue. m_play says whether
 * the clock runs, and m_HeartTweener locks the buttons while the animation plays.
 */
#include "screens/panels/ContinuePanel.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

#include "board/GamePlayManager.h"
#include "engine/Binder.h"
#include "engine/Engine.h"
#include "engine/Json.h"
#include "engine/Node.h"
#include "engine/Parse.h"
#include "engine/Text.h"
#include "engine/Tween.h"
#include "flow/GameManager.h"
#include "fx/EffectManager.h"
#include "save/GameDataManager.h"
#include "screens/GameUIManager.h"
#include "screens/PanelButtons.h"

void ContinuePanel::Bind(eng::Binder& b) {
    b(m_ContinueWatch, "VideoContinue")(m_ContinueCoin, "CoinContinue");
    b(m_ContinueCoinText, "Price")(m_TimerImage, "TimerImage");
    b(m_ReturnTimeImage, "Warning")(m_NumberText, "NumberText");
    b(m_heart1, "Heart1")(m_heart2, "Heart2");
    panel::OnClick(b, "VideoContinue", [this] { OnclickContinue(); });
    panel::OnClick(b, "CoinContinue", [this] { OnclickContinueCoin(); });
    panel::OnClick(b, "CloseButton", [this] { OnclickNoThanks(); });
    ReadTimes();
}

// The countdown's lengths are scene data: "data": {"waitTime": 5, "returnTime": 2}.
void ContinuePanel::ReadTimes() {
    const auto data = eng::ParseJson(node()->layoutData());
    if (!data.is_object()) return;
    // The wait must be above zero because Update divides by it. A missing or unusable value keeps
    // the member's default.
    if (auto it = data.find("waitTime"); it != data.end() && it->is_number() && *it > 0)
        m_WaitTime = it->get<float>();
    if (auto it = data.find("returnTime"); it != data.end() && it->is_number())
        m_ReturnTime = it->get<float>();
}

void ContinuePanel::Open(Callback callBack, float dealy) {
    GameShow::Open(std::move(callBack), dealy);
    auto* play = GamePlayManager::Instance();
    auto* data = GameDataManager::Instance();
    const bool firstContinue = play->ContinueGameTime() == 0;
    if (m_heart1) m_heart1->SetActive(firstContinue);
    if (m_heart2) m_heart2->SetActive(true);
    // A video is looked for only on the first continue; later ones go straight to coins.
    const bool video = firstContinue && GAEvent::Instance()->FetchVideo();
    if (m_ContinueWatch) m_ContinueWatch->SetActive(video);
    if (m_ContinueCoin) m_ContinueCoin->SetActive(!video);
    // This label is also where OnclickContinueCoin reads the price from, so it must stay a bare
    // number.
    if (!video && m_ContinueCoinText)
        m_ContinueCoinText->SetText(data->CoinTime() != 0 ? "150" : "100");
    if (m_NumberText) m_NumberText->node()->SetActive(true);
    if (m_TimerImage) {
        eng::TweenManager& tweens = eng::Current().tweens();
        // A slide left from an earlier opening is stopped before the image goes back to its start.
        // The tween moves only x, from -80 to 80, while Update sets y from the time left.
        tweens.Kill(m_TimerImage);
        eng::Vec3 p = m_TimerImage->localPosition();
        p.x = -80;
        p.y = 0;
        m_TimerImage->SetLocalPosition(p);
        tweens.MoveLocalX(m_TimerImage, 80, 10).SetEase(eng::Ease::Linear);
    }
    m_play = true;
    m_Timer = m_WaitTime;
    if (m_ReturnTimeImage) m_ReturnTimeImage->SetActive(false);
}

void ContinuePanel::Close(Callback callBack, float dealy) {
    if (m_ReturnTimeImage) m_ReturnTimeImage->SetActive(false);
    m_play = false;
    GameShow::Close(std::move(callBack), dealy);
}

void ContinuePanel::Update(float dt) {
    // The clock stands still while the board does (the short cover before a video).
    if (!m_play || !GamePlayManager::HasInstance() || !GamePlayManager::Instance()->enabled())
        return;
    auto setY = [this](float y) {
        if (!m_TimerImage) return;
        eng::Vec3 p = m_TimerImage->localPosition();
        p.y = y;
        m_TimerImage->SetLocalPosition(p);
    };
    if (m_Timer > 0) {
        m_Timer -= dt;
        // With a wait of 5 and 2.5 left, y is (1 - 0.5) * -320 = -160, half of the way down.
        setY((1 - m_Timer / m_WaitTime) * BottumPosY);
        if (m_Timer < m_ReturnTime && m_ReturnTimeImage) m_ReturnTimeImage->SetActive(true);
        // The fraction is cut off, so 4.98 shows as 4. The floor of 0 covers the step that takes
        // the timer below zero; the game over follows on the next update.
        if (m_NumberText)
            m_NumberText->SetText(std::to_string(std::max(0, static_cast<int>(m_Timer))));
        return;
    }
    m_Timer = 0;
    // Cleared before the game over is asked for, so that the countdown ends the game only once.
    m_play = false;
    setY(BottumPosY);
    GameManager::Instance()->ContinueToGameOver();
}

void ContinuePanel::OnclickContinue() {
    continueAnim([] { GameManager::Instance()->WatchADtoContinueGame(); });
}

void ContinuePanel::OnclickContinueCoin() {
    // These are the checks continueAnim makes as well. Made here first, they keep coins from being
    // taken for a continue that would then be refused.
    if (m_HeartTweener || Tweener() || !m_ContinueCoinText) return;
    const auto price = eng::ParseNumber<int>(m_ContinueCoinText->text());
    if (!price) return;
    auto* data = GameDataManager::Instance();
    // Too few coins ends the game just as declining does, with a prompt on top.
    if (data->Money() < *price) {
        m_play = false;
        GameManager::Instance()->ContinueToGameOver();
        GameUIManager::Instance()->SystemTips(ESystemTipType::SkinNotEnough);
        return;
    }
    data->AddMoney(-*price);
    continueAnim([] {
        GameManager::Instance()->ContinueGame();
        auto* d = GameDataManager::Instance();
        d->CoinTime(d->CoinTime() + 1);
    });
}

void ContinuePanel::OnclickNoThanks() {
    if (m_HeartTweener || Tweener()) return;
    m_play = false;
    GameManager::Instance()->ContinueToGameOver();
}

// Plays the steps one after another: the heart's flight, the heart effect, the timer image's
// return to the top, then `call`. The board is paused and the countdown stopped first, so the time
// cannot run out meanwhile.
void ContinuePanel::continueAnim(Callback call) {
    if (m_HeartTweener || Tweener()) return;
    GamePlayManager::Instance()->GamePause();
    m_play = false;
    m_HeartTweener = true;
    if (m_NumberText) m_NumberText->node()->SetActive(false);
    // The count has not gone up yet, so 0 means the first continue, which uses up the first heart;
    // later ones use the second.
    eng::Node* heart = GamePlayManager::Instance()->ContinueGameTime() == 0 ? m_heart1 : m_heart2;
    auto finish = [this, call = std::move(call)] {
        auto done = [this, call] {
            m_HeartTweener = false;
            if (call) call();
        };
        if (!m_TimerImage) {
            done();
            return;
        }
        eng::Current().tweens().Kill(m_TimerImage);
        eng::Current()
            .tweens()
            .MoveLocalY(m_TimerImage, 0, 0.4f)
            .SetEase(eng::Ease::Linear)
            .OnComplete(done);
    };
    // Without a heart node only the flight is skipped; the rest must still run, since its end
    // unlocks the buttons.
    if (!heart) {
        EffectManager::Instance()->PlayHeartDisplay(finish);
        return;
    }
    // The heart's place is kept and restored after the flight, because Open only shows the hearts
    // and does not position them.
    const eng::Vec3 home = heart->localPosition();
    eng::Current()
        .tweens()
        .MoveLocal(heart, {0, 150, 0}, 1.5f)
        .SetEase(eng::Ease::OutCirc)
        .OnComplete([heart, home, finish] {
            heart->SetLocalPosition(home);
            heart->SetActive(false);
            EffectManager::Instance()->PlayHeartDisplay(finish);
        });
}

// Merge resolution, scoring, the bonus clear-out and the board coin offer.
#include <algorithm>
#include <string>

#include "board/Brick.h"
#include "board/GameLevelManger.h"
#include "board/GamePlayManager.h"
#include "board/MoneyManager.h"
#include "board/PlayEvents.h"
#include "board/ScoreHitManager.h"
#include "core/Saturate.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/Text.h"
#include "fx/AudioManager.h"
#include "fx/EffectManager.h"
#include "fx/ShakeManager.h"
#include "save/GameDataManager.h"

namespace {}

// Resolves merges once the bricks are at rest and pays out score, lift and coins. Each Check first
// finishes what the last one started, removing merged bricks and closing columns; if nothing was
// removed, it copies the numbers with FillNumbers, gets a plan from MergeRules::ResolvePass and
// starts the next merges. Any movement sets Tween, after which Update calls Check again, so a
// chain runs until a pass finds nothing to do and the turn can end. The plan names bricks by
// column and index, so m_Numbers must match m_BricksDic place for place.
void GamePlayManager::FillNumbers() {
    for (int c = 0; c < MergeRules::kColumnCount; ++c) {
        auto& col = m_Numbers[c];
        col.clear();
        auto it = m_BricksDic.find(c);
        if (it == m_BricksDic.end()) continue;
        for (const Brick* b : it->second) col.push_back(b->m_Number);
    }
}

void GamePlayManager::Check() {
    auto* data = GameDataManager::Instance();

    // 1. The landed shot lifts the board and may pick up the coin.
    if (m_Hit) {
        m_Hit = false;
        // The lift stops at the starting height: with a hit value of 12, a depth of 30 becomes 18
        // and a depth of 8 becomes 0.
        m_DownValue = std::max(0.0f, m_DownValue - m_HitValue);
        AudioManager::Instance()->PlayHitAudio();
        auto* money = MoneyManager::Instance();
        if (money->State() && money->Array() == m_LasetSelect) {
            money->ShowTweener();
            AudioManager::Instance()->PlayMoneyAudio();
            data->CollectMoney(1);
            // Picking up the coin restarts the merge count, so GiveMoney needs a full new run
            // before it offers another.
            m_CombineTimes = 0;
            Toolkit::SatIncrement(GetMoney);
        }
    }

    // 2. Movers that have arrived leave; centres take their new numbers; columns close up.
    bool anyChanged = false;
    for (auto& [column, list] : m_BricksDic) {
        bool changed = false;
        // Goes from back to front so that erasing a brick does not shift those still to be
        // visited.
        for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i) {
            Brick* b = list[i];
            if (b->m_Destory) {
                b->node()->Destroy();
                list.erase(list.begin() + i);
                changed = true;
                continue;
            }
            // RefreshNumber brings in a number set by a merge, so a rise across the call marks a
            // merge centre. Each rise is scored once, as the next pass finds the number unchanged.
            const int before = b->m_Number;
            b->RefreshNumber();
            if (b->m_Number > before) {
                const int grown = b->m_Number;
                gaProcessBigNumCount(grown);
                const int score = MergeRules::MergeScore(grown);
                Toolkit::SatIncrement(m_Score, score);
                ShowScoreTweener(
                    score, b->node()->localPosition() +
                               (m_ContentRoot ? m_ContentRoot->localPosition() : eng::Vec3{}));
                // Each merge also lifts the board, by an amount taken from the new number, and
                // again not past the starting height.
                m_DownValue =
                    std::max(0.0f, m_DownValue - MergeRules::MergePushBack(grown, m_CombineValue));
            }
        }
        if (changed) {
            RefreshScore();
            // Gives the bricks left their new rows and sends them there: if row 1 of three is
            // gone, row 2 becomes row 1.
            for (size_t k = 0; k < list.size(); ++k) {
                list[k]->Init(column, static_cast<int>(k), list[k]->m_Number);
                list[k]->MoveTarget();
            }
            anyChanged = true;
        }
    }
    if (anyChanged) {
        // Hard mode raises its sinking speed with the score (the saved state's tuning).
        data->RefreshHardSpeed(m_Score);
        auto* money = MoneyManager::Instance();
        // The coin belongs just below its column's last brick, so it follows when columns shorten.
        // One already moving is left alone.
        if (money->State() && !money->Tween()) {
            auto it = m_BricksDic.find(money->Array());
            money->MoveTarget(money->Array(),
                              it == m_BricksDic.end() ? 0 : static_cast<int>(it->second.size()));
        }
        RefreshScore();
        m_State = GameState::Tween;
        // The columns are sliding now, so new merges wait for a later pass, when they are at rest.
        return;
    }

    // 4. Over-limit test, weights and decisions, from the rules over the numbers.
    FillNumbers();
    // The plan's slots fit only the columns as they are now. No brick may be added or erased
    // before the last BrickAt below, or a slot would name another brick or none.
    MergeRules::ResolvePass(m_Numbers, m_LasetSelect, m_Plan);
    const int num = m_Plan.maxNumber;
    if (m_Plan.overLimit) {
        for (int c = 0; c < MergeRules::kColumnCount; ++c)
            if (m_Plan.markIndex[c] >= 0)
                BrickAt(c, m_Plan.markIndex[c])->RefreshNumber(MergeRules::kBonusMarker);
        ToBouns();
        return;
    }
    m_ChangeList.clear();
    // All weights are written to the bricks before any of them starts to merge or move.
    for (const MergeRules::Slot s : m_Plan.changeList) {
        Brick* b = BrickAt(s.column, s.index);
        b->SetCount(m_Plan.bricks[s.column][s.index].weight);
        m_ChangeList.push_back(b);
    }

    if (!m_ChangeList.empty()) {
        // 5. Each brick of a group either absorbs it or slides towards its best neighbour.
        for (const MergeRules::Slot s : m_Plan.changeList) {
            const MergeRules::BrickPlan& p = m_Plan.bricks[s.column][s.index];
            Brick* b = BrickAt(s.column, s.index);
            if (p.action == MergeRules::Action::Centre) {
                BrickCombine(b);
            } else if (p.action == MergeRules::Action::Move) {
                b->MoveToCombine(static_cast<int>(p.dir));
            }
        }
        ShakeManager::Instance()->DoShake();
        m_State = GameState::Tween;
        openAchievement(num);
        return;
    }

    // 8. Settled: the end-of-turn tests, then back to the player.
    if (checkGameWin() || CheckGameOver()) return;
    if (data->IsLevelCourse()) {
        const int id = GameLevelManger::Instance()->CourseNumberIsOver();
        PlayEvents& events = PlayEvents::Get();
        // Below 1 the lesson goes on with another guided shot. Otherwise play pauses for the
        // lesson's end, with level 1 having its own.
        if (id < 1) {
            m_State = GameState::LevelCourse;
            events.CourseFinger();
        } else {
            m_State = GameState::Pause;
            if (id == 1) {
                events.LevelOneCourse();
            } else {
                events.CourseResult(id);
            }
        }
    } else {
        GiveMoney();
        // Each settled shot is a save point, so a crash or a kill loses at most one shot.
        data->SaveDataForShot(m_Score);
        m_State = GameState::Handle;
    }
    openAchievement(num);
}

// Adds the chain's count to combineBrick only; the other bricks are just read. A null ignoreBrick
// becomes slot -1, -1, which is no place on the board, while a null in either of the first two
// makes the call do nothing.
void GamePlayManager::recursionBrick(Brick* combineBrick, Brick* selfBrick, Brick* ignoreBrick) {
    if (!combineBrick || !selfBrick) return;
    // The chain count over the board as it stands, with the weights the bricks carry.
    FillNumbers();
    std::array<std::vector<MergeRules::BrickPlan>, MergeRules::kColumnCount> weights;
    for (int c = 0; c < MergeRules::kColumnCount; ++c) {
        weights[c].resize(m_Numbers[c].size());
        for (size_t i = 0; i < m_Numbers[c].size(); ++i)
            weights[c][i].weight = BrickAt(c, static_cast<int>(i))->m_Count;
    }
    const auto slot = [](const Brick* b) {
        return b ? MergeRules::Slot{b->m_Array, b->m_Index} : MergeRules::Slot{-1, -1};
    };
    combineBrick->m_Count += MergeRules::ChainCount(m_Numbers, weights, slot(combineBrick),
                                                    slot(selfBrick), slot(ignoreBrick));
}

void GamePlayManager::BrickCombine(Brick* brick) {
    brick->ShowCombine();
    // Passed before it is raised, so the first merge of a shot plays as 0 and the second as 1.
    // m_CombineTimes below runs on across shots and counts towards the coin.
    AudioManager::Instance()->PlayCombineAudio(m_CombineOneTimes);
    ++m_CombineOneTimes;
    EffectManager::Instance()->PlayEffect(brick->node()->localPosition(), brick->m_Number);
    Toolkit::SatIncrement(m_CombineTimes);
}

void GamePlayManager::RefreshScore() {
    if (GameDataManager::Instance()->GameMode() == GameMode::Level) return;
    SetText(m_ScoreText, m_Score);
    // Only a score above the best counts, not an equal one. The best then follows each rise, but
    // playLiHua keeps the fireworks to once until RefreshInitInfo clears it.
    if (m_Score > m_MaxScore) {
        m_MaxScore = m_Score;
        SetText(m_MaxScoreText, m_MaxScore);
        if (!playLiHua) {
            playLiHua = true;
            if (m_newBest) m_newBest->SetActive(true);
            EffectManager::Instance()->PlayFireworksDisplay(nullptr);
            AudioManager::Instance()->PlayCaidaiAudio();
        }
    }
}

void GamePlayManager::ShowScoreTweener(int score, eng::Vec3 position) {
    if (GameDataManager::Instance()->GameMode() == GameMode::Level) return;
    ScoreHitManager::Instance()->ShowScore(score, position);
}

void GamePlayManager::gaProcessBigNumCount(int num) {
    auto* data = GameDataManager::Instance();
    switch (num) {
        case 2048:
            Toolkit::SatIncrement(data->m_process2048);
            break;
        case 4096:
            Toolkit::SatIncrement(data->m_process4096);
            break;
        case 8192:
            Toolkit::SatIncrement(data->m_process8192);
            break;
        default:
            break;
    }
}

void GamePlayManager::ToBouns() {
    // Pause keeps later frames from calling Check or sinking the board while it rises and the
    // bricks leave; BonusSink ends it.
    m_State = GameState::Pause;
    m_DownValue = 0;
    if (!m_ContentRoot) {
        BonusSink();
        return;
    }
    eng::Current().tweens().MoveLocal(m_ContentRoot, {0, 0, 0}, 0.2f).OnComplete([this] {
        BonusSink();
    });
}

void GamePlayManager::BonusSink() {
    float longest = 0.5f;
    for (auto& [column, list] : m_BricksDic) {
        // Erasing from the back leaves i as the brick's original row, which sets its delay. Row 4
        // starts after 0.4 seconds, so the wait becomes at least 0.9. Bricks numbered 0 or less
        // stay on the board.
        for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i) {
            Brick* b = list[i];
            if (b->m_Number <= 0) continue;
            // Once erased, the brick is out of reach of the board's lists, so it no longer counts
            // in merges or in clearing the board.
            list.erase(list.begin() + i);
            b->MoveToDeep(i * 0.1f);
            longest = std::max(longest, i * 0.1f + 0.5f);
        }
    }
    auto& routines = eng::Current().routines();
    // The bricks left are given new rows only after the last one leaving has had its time. A
    // further 0.2 seconds lets them slide before Tween leads back to Check.
    routines.After(
        longest,
        [this] {
            for (auto& [column, list] : m_BricksDic)
                for (size_t k = 0; k < list.size(); ++k) {
                    list[k]->Init(column, static_cast<int>(k), list[k]->m_Number);
                    list[k]->MoveTarget();
                }
            eng::Current().routines().After(
                0.2f, [this] { m_State = GameState::Tween; }, this);
        },
        this);
}

// --- board coin -------------------------------------------------------------------------------

int GamePlayManager::RandomMoneyArray() {
    // Seven bricks or more is too deep; six still takes a coin.
    const auto tooDeep = [this](int c) {
        auto it = m_BricksDic.find(c);
        return it != m_BricksDic.end() && it->second.size() > 6;
    };
    // With every column too deep the draw would never end: no coin this time.
    bool any = false;
    for (int c = 0; c < MergeRules::kColumnCount; ++c) any = any || !tooDeep(c);
    if (!any) return -1;
    auto& random = eng::Current().random();
    // Drawing again until a column fits gives each fitting column the same chance. The test above
    // makes sure there is at least one, so the loop can end.
    int c = random.Range(0, MergeRules::kColumnCount);
    while (tooDeep(c)) c = random.Range(0, MergeRules::kColumnCount);
    return c;
}

void GamePlayManager::GiveMoney() {
    if (GameDataManager::Instance()->GameMode() == GameMode::Level) return;
    // The count is not reset here but when the coin is picked up. Until then it stays at 15 or
    // more, and the State test below is what prevents a second coin.
    if (m_CombineTimes < GiveMoneyForCombineTimes) return;
    auto* money = MoneyManager::Instance();
    if (money->State()) return;
    const int column = RandomMoneyArray();
    if (column < 0) return;
    auto it = m_BricksDic.find(column);
    // The column's size is the first free row, so the coin lies where the next brick shot there
    // will land.
    money->Show(column, it == m_BricksDic.end() ? 0 : static_cast<int>(it->second.size()));
}

// Set-up, the frame dispatch, aiming and shooting, and sinking.
#include "board/GamePlayManager.h"
#include "core/Saturate.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "board/Brick.h"
#include "board/BricksFactoryManager.h"
#include "board/GameLevelManger.h"
#include "board/ItemManager.h"
#include "board/MoneyManager.h"
#include "board/Next.h"
#include "board/PlayEvents.h"
#include "board/SiteFactoryManager.h"
#include "core/DebugTool.h"
#include "core/GameConstant.h"
#include "engine/Binder.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/Text.h"
#include "fx/TextTweener.h"
#include "save/GameDataManager.h"

// Sets up and restores a game and runs it frame by frame. RefreshInitInfo rebuilds the board from
// the stored data, GameStartForWait chooses a waiting or tutorial state, and Update then does one
// frame's work for the current m_State. AimInput and CourseInput turn input into Selected, which
// appends a brick to a column and enters Tween; once no brick tweens, Update goes on to Check,
// which resolves merges. The methods share m_BricksDic, where a brick's place in its list is its
// row, and m_DownValue, how far the board has sunk.
void GamePlayManager::Bind(eng::Node* root) {
    eng::Binder binder(root, "board layout");
    BindView(binder);
}

// --- set-up and restore -------------------------------------------------------------------

void GamePlayManager::Init() {
    // Passes the address of the map itself, so the site factory sees the live columns. The map is
    // therefore cleared and refilled in place.
    if (SiteFactoryManager::HasInstance()) SiteFactoryManager::Instance()->m_Dic = &m_BricksDic;
    m_StartingUp = true;
    RefreshInitInfo();
    m_StartingUp = false;
    Hide();
    // Pointer positions are measured inside m_Rect; with no rect of its own, the play area is the
    // whole canvas.
    if (!m_Rect) m_Rect = m_Canvas;
    m_MousePos = {0, 0};
}

void GamePlayManager::RefreshInitInfo() {
    m_ShownProgress = -1;
    auto* data = GameDataManager::Instance();
    // A new hard game gets hard mode's start data; a stored one keeps the speed it stored.
    // Start-up starts no game: a level chosen next must not find the hard speed.
    if (!m_StartingUp && data->BrickCount() <= 0) data->InitHardModeData();
    // The clear has to come first. LoadData then puts the stored score, sink, continues and coins
    // over the zeros, but it leaves GameWin and the level-up tip flag alone, so those would carry
    // over from the last game.
    ClearData();
    LoadData();
    SiteFactoryManager::Instance()->Clear();

    const GameMode mode = data->GameMode();
    // Hard mode is endless and scored like classic, so it shows the classic display: left
    // as it was, a hard game after a level game would show that level's mission.
    if (mode == GameMode::Level) {
        ShowModeDisplay(true, GameLevelManger::Instance()->CurMission());
        missionRefresh();
    } else {
        ShowModeDisplay(false, Missiontype::Position);
    }
    if (mode != GameMode::Level) {
        SetText(m_ScoreText, m_Score);
        SetText(m_MaxScoreText, m_MaxScore);
    }
    if (m_newBest) m_newBest->SetActive(false);
    playLiHua = false;
    // Places the board straight at its stored depth. Movement only eases towards the depth, so
    // without this a restored board would glide down from the top.
    if (m_ContentRoot) m_ContentRoot->SetLocalPosition({0, -m_DownValue, 0});
    // Column 2 is the middle of 0 to 4. NextValue depends on the stored mode and draw list, so it
    // is asked after the load.
    if (m_Next) m_Next->Init(2, NextValue());
    // In None, Update neither takes input nor sinks the board; play begins when GameStartForWait
    // or another caller sets a state.
    m_State = GameState::None;
    MoneyManager::Instance()->Hide();
    m_CombineTimes = 0;
}

// Destroys the nodes before dropping the pointers to them. The column keys go too, so the map has
// no columns until LoadData makes them again.
void GamePlayManager::DestroyAllBricks() {
    for (auto& [col, list] : m_BricksDic)
        for (Brick* b : list) b->node()->Destroy();
    m_BricksDic.clear();
}

// Resets only the running game's values in memory. The best score and the game time stay until
// LoadData overwrites them.
void GamePlayManager::ClearData() {
    DestroyAllBricks();
    m_Score = 0;
    m_DownValue = 0;
    m_ContinueGame = 0;
    m_isOpenLevelUpTip = false;
    GetMoney = 0;
    GameWin = false;
}

void GamePlayManager::LoadData() {
    auto* data = GameDataManager::Instance();
    m_MaxScore = data->MaxScore();
    m_Score = data->Score();
    m_HitValue = data->HitValue();
    m_DownValue = data->DownValue();
    m_CombineValue = data->CombineValue();
    m_ContinueGame = data->ContiueGameTime();
    GetMoney = data->GetMoney();
    m_gameTime = data->GamingTime();

    // Finds nothing to do after ClearData, but keeps a direct call of LoadData from adding the
    // stored bricks to a board still standing.
    DestroyAllBricks();
    // Indexing creates an empty list for each column, so loops over the map also visit columns
    // without bricks.
    for (int c = 0; c < MergeRules::kColumnCount; ++c) m_BricksDic[c];

    if (data->BrickCount() > 0) {
        auto* factory = BricksFactoryManager::Instance();
        for (const auto& [col, numbers] : data->BricksInfo()) {
            // Indexing the map with a bad column would create it, and each loop over the map would
            // then treat it as part of the board.
            if (col < 0 || col >= MergeRules::kColumnCount) {
                DebugTool::WarnFormat("stored board: column {0} does not exist; skipped", {col});
                continue;
            }
            BrickList& list = m_BricksDic[col];
            for (size_t k = 0; k < numbers.size(); ++k) {
                Brick* b = factory->CreateBrick(col, static_cast<int>(k), numbers[k]);
                b->node()->SetLocalPosition(GetBrickMapPos(col, static_cast<int>(list.size())));
                list.push_back(b);
            }
        }
    }

    m_BrickNumDic.clear();
    const std::map<int, int>& stored = data->BrickNumDic();
    for (int k = 0; k < MergeRules::kValueCount; ++k) {
        // Keys are the powers of two from 2 up: k = 0 gives 2, k = 3 gives 16. With nothing
        // stored, each starts at 0. Otherwise a number absent from the store gets no entry, and
        // AddBrickNumDic then ignores it.
        const int number = 2 << k;
        if (stored.empty()) {
            m_BrickNumDic[number] = 0;
        } else if (auto it = stored.find(number); it != stored.end()) {
            m_BrickNumDic[number] = it->second;
        }
    }
}

void GamePlayManager::RefreshPictures() {
    for (auto& [col, list] : m_BricksDic)
        for (Brick* b : list) b->ApplyPicture();
    if (m_Next) m_Next->NextRefresh();
}

void GamePlayManager::RefreshMap() {
    for (auto& [col, list] : m_BricksDic)
        for (auto it = list.rbegin(); it != list.rend(); ++it) (*it)->RefreshNumber();
    if (m_Next) m_Next->NextRefresh();
    if (GameDataManager::Instance()->GameMode() != GameMode::Level) return;
    const auto* level = GameLevelManger::Instance();
    const auto& mission = level->MissionData();
    switch (level->CurMission()) {
        case Missiontype::Existnum:
        case Missiontype::Mergenum:
            if (!mission.empty()) SetMissionPicture(mission.front().first, true);
            break;
        case Missiontype::Position: {
            int last = 0;
            // The last non-zero number in the mission's order wins: 0, 8, 32, 0 shows 32. If all
            // are zero, the picture stays as it is.
            for (const auto& [slot, number] : mission)
                if (number != 0) last = number;
            if (last != 0) SetMissionPicture(last, false);
            break;
        }
        default:
            break;
    }
}

void GamePlayManager::Show() {
    if (m_Content) m_Content->SetActive(true);
}

void GamePlayManager::Hide() {
    if (m_Content) m_Content->SetActive(false);
}

// --- frame dispatch -------------------------------------------------------------------------

void GamePlayManager::Update(float dt) {
    m_FrameDelta = dt;
    switch (m_State) {
        case GameState::CourseHandle:
        case GameState::LevelCourse:
            CourseInput();
            break;
        case GameState::StartWait:
            AimInput();
            break;
        case GameState::Handle:
            if (checkGameWin()) return;  // won: nothing more this frame
            // On a lost board the frame neither aims nor sinks, so no shot can slip in after the
            // end.
            if (!CheckGameOver()) {
                AimInput();
                Movement(dt);
            }
            break;
        case GameState::Check:
            Check();
            Movement(dt);
            break;
        case GameState::Tween:
            // The switch has already chosen its case, so Check runs on the next frame at the
            // earliest.
            if (!AnyBrickTweening()) m_State = GameState::Check;
            Movement(dt);
            break;
        case GameState::UseItem:
            ItemManager::Instance()->UseItemUpdate();
            break;
        // The remaining states, such as Pause, ContinueWait and GameOver, take no input here and
        // leave the board at its depth.
        default:
            break;
    }
    RefreshGamingLevelUINum();
}

void GamePlayManager::GameStartForWait() {
    auto* data = GameDataManager::Instance();
    if (data->GameMode() != GameMode::Classic) {
        // The state changes only when the intro calls back, and the tutorial question is asked at
        // that moment, not when the intro opens.
        PlayEvents::Get().MissionIntro([this] {
            if (GameDataManager::Instance()->IsLevelCourse()) {
                HideHitTextTweener();
                m_State = GameState::LevelCourse;
                PlayEvents::Get().CourseFinger();
            } else {
                if (m_TextTweener) m_TextTweener->Show(-1, 0);
                m_State = GameState::StartWait;
            }
        });
    } else if (!data->Course()) {
        HideHitTextTweener();
        m_State = GameState::CourseHandle;
        PlayEvents::Get().CourseFinger();
    } else {
        if (m_TextTweener) m_TextTweener->Show(-1, 0);
        m_State = GameState::StartWait;
    }
}

void GamePlayManager::GamePlay() {
    // A prompt still on show means the first shot has not been made, so play goes back to waiting
    // for it. Otherwise Tween leads into Check, which picks the right state for the board as it
    // stands.
    const bool prompt = m_TextTweener && m_TextTweener->node()->activeSelf();
    m_State = prompt ? GameState::StartWait : GameState::Tween;
}

void GamePlayManager::HideHitTextTweener() {
    if (m_TextTweener) m_TextTweener->Hide();
}

// --- aiming ---------------------------------------------------------------------------------

int GamePlayManager::ColumnAt(float x) {
    // Columns are 101 wide and x = 0 is the middle: 252 / 101 gives column 2. Division rounds
    // towards zero, so -100 to -1 also give 0, and the test catches anything further left. On the
    // right, x = 300 gives 552 / 101 = 5, cut to 4.
    const int t = static_cast<int>(x + 252.5f);
    const int column = t <= -101 ? 0 : t / 101;
    return std::min(column, 4);
}

void GamePlayManager::UpdateMousePos() {
    if (!m_Rect) return;
    auto& engine = eng::Current();
    m_MousePos = engine.scene().ScreenToLocal(*m_Rect, engine.input().screenPosition());
}

void GamePlayManager::AimInput() {
    const auto& input = eng::Current().input();
    if (PlayEvents::Get().BlocksPlay() || input.pointerConsumed()) return;
    UpdateMousePos();
    int column = ColumnAt(m_MousePos.x);
    auto shoot = [&] {
        // Each shot starts its own run of merges; BrickCombine counts this up and hands it to the
        // combine sound.
        m_CombineOneTimes = 0;
        if (m_State == GameState::StartWait) {
            if (m_TextTweener) {
                m_TextTweener->Stop();
                m_TextTweener->Hide();
            }
            LevelUpTween();
        }
        // The value is read before Selected runs, because Selected at once gives m_Next a new
        // number.
        Selected(column, m_Next ? m_Next->Value() : NextValue());
        m_Press = false;
    };
    // Keys and the pad aim as a held press does (the next brick moves to the column) and
    // shoot into the column it stands over; a press of the pointer under way wins.
    if (!m_Press && m_Next) {
        const int slot = input.aimSlot();
        const int step = input.aimStep();
        if (slot >= 0 && slot < MergeRules::kColumnCount) {
            m_Next->Init(slot, m_Next->Value());
        } else if (step != 0) {
            // Steps stop at the edges instead of wrapping: one step right from column 4 stays at
            // 4.
            m_Next->Init(std::clamp(m_Next->Index() + step, 0, MergeRules::kColumnCount - 1),
                         m_Next->Value());
        }
        if (input.shootPressed()) {
            if (m_State == GameState::StartWait) PlayEvents::Get().FirstPress();
            // The lambda holds column by reference, so this replaces the pointer's column with the
            // one the next brick stands over.
            column = m_Next->Index();
            shoot();
            return;
        }
    }
    if (input.pressed()) {
        if (m_State == GameState::StartWait) PlayEvents::Get().FirstPress();
        // A press above 0.8 of the view's height starts no aim, though it still counts as the
        // first press.
        if (input.viewportPosition().y <= 0.8f) {
            m_Press = true;
            if (m_Next) m_Next->Init(column, m_Next->Value());
        }
    }
    // Only a press that began an aim gets past here, so letting go after a press outside the play
    // area shoots nothing.
    if (!m_Press) return;
    if (input.held() && m_Next) m_Next->Init(column, m_Next->Value());
    if (input.released()) shoot();
}

void GamePlayManager::CourseInput() {
    const auto& input = eng::Current().input();
    if (PlayEvents::Get().HelpShown() || input.pointerConsumed()) return;
    // The shoot key takes the guided shot, wherever the guide points.
    const bool key = !m_Press && input.shootPressed();
    if (input.pressed() || key) {
        PlayEvents::Get().FirstPress();
        const eng::Vec2 vp = input.viewportPosition();
        float x = vp.x;
        int column = 2;
        // Level 5 teaches a shot beside the middle once its third number is up.
        if (m_State == GameState::LevelCourse && GameDataManager::Instance()->GameLevel() == 5 &&
            GameLevelManger::Instance()->CourseProcess() == 3) {
            column = 3;
            // Moves the accepted strip one column right without a second test: a press at 0.7
            // becomes 0.5 and passes, while one at 0.5 becomes 0.3 and fails.
            x -= 0.2f;
        }
        if (key || (x > 0.4f && x < 0.6f && vp.y <= 0.8f)) {
            m_Press = true;
            if (m_Next) m_Next->Init(column, m_Next->Value());
            PlayEvents::Get().CoursePressed();
        }
    }
    if (m_Press && (input.released() || key)) {
        // Read before the shot, since Selected changes m_State to Tween and the test would then
        // fail.
        const bool firstGame = m_State == GameState::CourseHandle;
        m_CombineOneTimes = 0;
        if (m_Next) Selected(m_Next->Index(), m_Next->Value());
        if (firstGame) PlayEvents::Get().FirstGameCourseDone();
        m_Press = false;
    }
}

// --- shot and draw --------------------------------------------------------------------------

void GamePlayManager::Selected(int array, int value) {
    if (array < 0 || array >= MergeRules::kColumnCount) {
        DebugTool::WarnFormat("shot into column {0} ignored: no such column", {array});
        return;
    }
    // The next brick returns to the middle with a fresh number; the shot's own number is already
    // held in value.
    if (m_Next) m_Next->Init(2, NextValue());
    m_Hit = true;
    BrickList& col = m_BricksDic[array];
    // The column's size before the push is the new brick's row, which keeps row and list position
    // equal.
    Brick* b =
        BricksFactoryManager::Instance()->CreateBrick(array, static_cast<int>(col.size()), value);
    col.push_back(b);
    b->MoveTarget();
    // Check compares this column with the coin's and passes it to the merge rules, so it must name
    // the latest shot.
    m_LasetSelect = array;
    m_State = GameState::Tween;
}

int GamePlayManager::NextValue() {
    auto* data = GameDataManager::Instance();
    // The first-game tutorial's guided shots are 2s. Only a classic game ends the tutorial,
    // so in a hard game started before it this rule would draw nothing but 2s for good.
    if (!data->Course() && data->GameMode() == GameMode::Classic) return 2;
    // A number set by a level's lesson comes before the random draw; -1 means there is none.
    if (const int n = GameLevelManger::Instance()->NextCourseNumber(); n != -1) return n;

    const auto& list = data->ValueListRef();
    int total = 0;
    for (const ValuePer& e : list)
        if (e.Value <= GameConstant::BrickMaxValue && e.Per > 0)
            Toolkit::SatIncrement(total, e.Per);
    if (total <= 0 && !m_WarnedEmptyDraw) {
        m_WarnedEmptyDraw = true;
        DebugTool::Warn("the draw list has no weight: the next bricks are 0");
    }
    // Draws by weight. With weights 3, 2 and 5 the total is 10; r = 4 is not below 3, so it
    // becomes 1, which is below 2, and the second entry is taken.
    int r = total > 0 ? eng::Current().random().Range(0, total) : 0;
    for (const ValuePer& e : list) {
        if (r < e.Per) return e.Value;
        r -= e.Per;
    }
    return 0;
}

// --- sinking --------------------------------------------------------------------------------

void GamePlayManager::Movement(float dt) {
    auto* data = GameDataManager::Instance();
    data->StartItemTimer();
    // Depth grows with time, not frames: speed 2 over 0.5 seconds adds 6. It is counted even when
    // there is no content node to move.
    m_DownValue += data->DownSpeed() * dt * 6;
    if (!m_ContentRoot) return;
    // The node aims for the whole-number part of the depth and covers 0.3 of the gap each call:
    // from 0 towards -10 it goes to -3, then -5.1. It trails m_DownValue, which holds the exact
    // depth.
    const eng::Vec3 target{0, -static_cast<float>(static_cast<int>(m_DownValue)), 0};
    m_ContentRoot->SetLocalPosition(eng::Lerp(m_ContentRoot->localPosition(), target, 0.3f));
}

// --- board ----------------------------------------------------------------------------------

eng::Vec3 GamePlayManager::GetBrickMapPos(int array, int row) {
    // Rows grow downwards from the start position, so row 0 is the top and a column's newest brick
    // is its lowest.
    return BrickMapSatrtPos + eng::Vec3{static_cast<float>(GameConstant::BrickSize * array),
                                        static_cast<float>(-GameConstant::BrickSize * row), 0};
}

int GamePlayManager::GetMapNumCount(int num) const {
    int n = 0;
    for (const auto& [col, list] : m_BricksDic)
        for (const Brick* b : list)
            if (b->m_Number == num) ++n;
    return n;
}

void GamePlayManager::AddBrickNumDic(int key) {
    if (auto it = m_BrickNumDic.find(key); it != m_BrickNumDic.end())
        Toolkit::SatIncrement(it->second);
}

bool GamePlayManager::AnyBrickTweening() const {
    for (const auto& [col, list] : m_BricksDic)
        for (const Brick* b : list)
            if (b->m_Tween) return true;
    return false;
}

// The pointer is borrowed from the column and is good only until that brick is destroyed. A
// missing column or an index out of range gives null.
Brick* GamePlayManager::BrickAt(int column, int index) const {
    auto it = m_BricksDic.find(column);
    if (it == m_BricksDic.end() || index < 0 || index >= static_cast<int>(it->second.size()))
        return nullptr;
    return it->second[index];
}

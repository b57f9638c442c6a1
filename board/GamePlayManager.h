#pragma once
// The play service: the board of five columns, the per-frame state machine, aiming and
// shooting, merge resolution and scoring, the sinking board and the fail line, continues,
// the level win, the mission display, and the set-up and restore of a game.
//
// What it shows is its BoardView: the board screen's elements, bound by name from the board
// layout (board/BoardView.h).
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "board/BoardView.h"
#include "board/GameState.h"
#include "board/MergeRules.h"
#include "core/MonoSingleton.h"
#include "engine/Math.h"

namespace eng {
class Image;
class Node;
class Text;
}  // namespace eng
class Brick;
class Next;
class TextTweener;

class GamePlayManager : public Toolkit::MonoSingleton<GamePlayManager>, public BoardView {
public:
    using BrickList = std::vector<Brick*>;

    // --- constants ---------------------------------------------------------------------
    static constexpr eng::Vec3 BrickMapSatrtPos{-210, -57, 0};
    static constexpr int MaxValueScore = MergeRules::kMaxValueScore;
    static constexpr int GiveMoneyForCombineTimes = 15;
    static constexpr int AddgameTime = 60;

    // Finds the scene elements under `root` and attaches the display components they need.
    // Missing elements are logged and left out; the game runs without them.
    void Bind(eng::Node* root);

    // --- set-up and restore ------------------------------------------------------------
    void Init() override;
    void RefreshInitInfo();
    void ClearData();
    void LoadData();
    void RefreshMap();
    // The bricks' and the next brick's pictures again from their numbers, which stay as they
    // are: for a skin's pictures that came in after the board was built.
    void RefreshPictures();
    void Show();
    void Hide();

    // --- frame and states --------------------------------------------------------------
    void Update(float dt) override;
    GameState State() const { return m_State; }
    void GameStartForWait();
    void GamePlay();
    void GamePause() { m_State = GameState::Pause; }
    void GameHome() { m_State = GameState::None; }
    void WaitGameContinue() { m_State = GameState::ContinueWait; }
    void StateToGameOver() { m_State = GameState::GameOver; }
    void GameStateToHandle() { m_State = GameState::Handle; }
    void GameStateToLevelCourse() { m_State = GameState::LevelCourse; }
    void GameStateToLevelAnim() { m_State = GameState::LevelAnim; }
    void ChangeState(GameState state) { m_State = state; }
    void HideHitTextTweener();
    void Selected(int array, int value);
    int NextValue();
    // Sinking, one frame of it.
    void Movement(float dt);
    // The column under a local x of the play canvas.
    static int ColumnAt(float x);

    // --- board -------------------------------------------------------------------------
    static eng::Vec3 GetBrickMapPos(int array, int row);
    int GetMapNumCount(int num) const;
    void AddBrickNumDic(int key);
    const std::map<int, BrickList>& BricksDic() const { return m_BricksDic; }
    std::map<int, int>& BrickNumDic() { return m_BrickNumDic; }
    const std::map<int, int>& BrickNumDic() const { return m_BrickNumDic; }

    // --- merge resolution and scoring --------------------------------------------------
    void Check();
    void recursionBrick(Brick* combineBrick, Brick* selfBrick, Brick* ignoreBrick);
    void BrickCombine(Brick* brick);
    void RefreshScore();
    void ShowScoreTweener(int score, eng::Vec3 position);
    void gaProcessBigNumCount(int num);
    void ToBouns();

    // --- end of a game -----------------------------------------------------------------
    bool CheckGameOver();
    bool checkGameWin();
    void ContinueGame();
    void AddGameTime() { m_gameTime += AddgameTime; }
    void AddGameTime(int time) { m_gameTime += time; }
    void openAchievement(int num);
    void SetLevelUpContent(bool Leapfrogto);
    void LevelUpTween();

    // --- board coin --------------------------------------------------------------------
    void GiveMoney();
    // The coin's column, or -1 when every column is too deep for it.
    int RandomMoneyArray();

    // --- missions ----------------------------------------------------------------------
    void missionRefresh();
    int GetMissionNum() const { return m_MissionNum; }
    void RefreshGamingLevelUINum();

    // --- read access -------------------------------------------------------------------
    int Score() const { return m_Score; }
    int MaxSocre() const { return m_MaxScore; }
    float DownValue() const { return m_DownValue; }
    float GameTime() const { return m_gameTime; }
    int ContinueGameTime() const { return m_ContinueGame; }
    int LasetSelect() const { return m_LasetSelect; }
    int CombineTimes() const { return m_CombineTimes; }
    bool IsPress() const { return m_Press; }
    eng::Vec2 MousePos() const { return m_MousePos; }
    Next* NextDisplay() const { return m_Next; }
    eng::Node* ContentRoot() const { return m_ContentRoot; }
    eng::Node* Content() const { return m_Content; }

    // Read and write.
    bool GameWin = false;
    int GetMoney = 0;

private:
    void AimInput();
    void CourseInput();
    void UpdateMousePos();
    bool AnyBrickTweening() const;
    void DestroyAllBricks();
    void FillNumbers();
    Brick* BrickAt(int column, int index) const;
    void SetMissionPicture(int number, bool onlyIfFound);
    void SetTargetText(int count);
    void ContinueSink();
    void BonusSink();

    GameState m_State = GameState::None;
    std::map<int, BrickList> m_BricksDic;
    std::map<int, int> m_BrickNumDic;
    BrickList m_ChangeList;

    float m_DownValue = 0;
    float m_HitValue = 12;
    float m_CombineValue = 6;
    bool m_Hit = false;
    int m_LasetSelect = -1;
    bool m_Press = false;
    eng::Vec2 m_MousePos{};
    int m_CombineOneTimes = 0;
    int m_CombineTimes = 0;

    int m_Score = 0;
    int m_MaxScore = 0;
    bool playLiHua = false;

    float m_gameTime = 0;
    int m_ContinueGame = 0;
    bool m_isOpenLevelUpTip = false;

    int m_MissionNum = 0;       // the number the mission picture carries
    int m_ShownProgress = -1;   // last progress number written, to write only changes
    bool m_StartingUp = false;  // Init's set-up: the stored board only, no new game

    float m_FrameDelta = 0;  // time of the frame being run, for the level clock
    bool m_WarnedEmptyDraw = false;

    // Reused by every resolution pass.
    MergeRules::Board m_Numbers;
    MergeRules::PassPlan m_Plan;
};

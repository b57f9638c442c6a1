#pragma once
// What the board shows: the elements of the board screen (data/layouts/Board.json) that the
// play service writes, each named once beside its field, and the writes that only touch them.
// The play service's state machine is the part of GamePlayManager that decides what to show.
#include <string>

#include "board/Missiontype.h"

namespace eng {
class Binder;
class Image;
class Node;
class Sprite;
class Text;
}  // namespace eng
class Next;
class TextTweener;

class BoardView {
public:
    // Finds every element under the board screen's root and attaches the display components
    // they need. A missing element is logged and left null; the game runs without it.
    void BindView(eng::Binder& b);

    // --- scene elements ---------------------------------------------------------------
    eng::Node* m_Content = nullptr;
    eng::Node* m_Canvas = nullptr;
    eng::Node* m_ContentRoot = nullptr;
    eng::Node* m_Rect = nullptr;  // where the pointer is read; the canvas unless set
    Next* m_Next = nullptr;
    TextTweener* m_TextTweener = nullptr;
    eng::Text* m_ScoreText = nullptr;
    eng::Text* m_MaxScoreText = nullptr;
    eng::Node* m_newBest = nullptr;
    eng::Image* m_levelBg = nullptr;
    eng::Text* m_LevelUpText = nullptr;
    TextTweener* m_LevelUpTweenr = nullptr;
    eng::Node* m_LevelUI = nullptr;
    eng::Node* m_ClassicUI = nullptr;
    eng::Node* m_MissionPos = nullptr;
    eng::Node* m_MissionMerge = nullptr;
    eng::Node* m_MissionHave = nullptr;
    eng::Image* m_NumberImage = nullptr;

protected:
    static void SetText(eng::Text* t, int value);
    // Classic and hard games show the score plates; level games the mission of `kind`.
    void ShowModeDisplay(bool level, Missiontype kind);
    // The mission badge's number picture, its progress text and its target text.
    eng::Text* ProgressText() const;
    eng::Text* TargetText() const;
    // The number the badge's picture stands for (its name is the number); -1 when none.
    static int NumberOfPicture(const eng::Sprite& sprite);
};

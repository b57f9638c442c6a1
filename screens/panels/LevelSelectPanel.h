#pragma once
// The level picker of level mode: pages of 25 cells in a strip that scrolls sideways, page
// marks below it with previous and next buttons beside them. The strip follows a drag and
// then snaps to a whole page; a drag moves at most one page, and only once it has carried
// the strip past half a page. The wheel turns pages too, and a cell focused from the keys
// brings its page into view. It opens on the current level's page.
#include <vector>

#include "screens/GameShow.h"

namespace eng {
class Button;
class Node;
class ScrollView;
}  // namespace eng
class CellObject;

class LevelSelectPanel : public GameShow {
public:
    static constexpr int GridCount = 25;
    static constexpr int PerPageCount = 1;
    static constexpr float MoveSpeed = 8;
    static constexpr float UIHidePageAlpha = 0.4f;

    void Bind(eng::Binder& b) override;
    void Init() override;
    void Open(Callback callBack, float dealy) override;
    void Update(float dt) override;

    // Starts `level` as a tap on its cell does; false (and nothing started) outside the table.
    // Level 1 before its tutorial opens with the mission help, unless `missionHelp` is false
    // (a start from the command line goes straight into the game).
    static bool StartLevel(int level, bool missionHelp = true);

    void changePage(int num);
    void SetTextColor(const eng::Color& levelNumColor, const eng::Color& btnColor);
    void OnBeginDrag();
    void OnEndDrag();
    void OnValueChage(float pos);
    void BtnLeftGo();
    void BtnRightGo();
    void OnClickCloseSelf();

    int CurrentPage() const { return m_CurIndex; }
    int PageCount() const { return static_cast<int>(m_GridList.size()); }

    eng::Button* m_nextBtn = nullptr;
    eng::Button* m_prevBtn = nullptr;
    eng::Node* m_middleRoot = nullptr;
    eng::Node* m_buttomRoot = nullptr;
    eng::ScrollView* m_GridRoot = nullptr;
    std::vector<eng::Node*> m_GridList;
    std::vector<eng::Node*> m_IndexList;
    std::vector<CellObject*> m_CellList;
    bool m_isDrag = false;
    float m_pageCount = 0;
    std::vector<float> listPageValue{0};
    float targetPos = 0;
    int m_targetIndex = 0;
    int m_CurIndex = 0;
    // The focused element as last seen, so that only a change of focus turns the page.
    eng::Node* m_focused = nullptr;

private:
    void initLevel();
    void ListPageValueInit();
    float PageValue(int page) const;
    // The page holding `n`, or -1.
    int PageOf(const eng::Node* n) const;
    void SetIndexAlpha(int page, float alpha);
    void EnableButton(eng::Button* b, bool on);
    void MarkCurrentLevel();
};

#pragma once
// Asked at start-up when a game was left unfinished: continue it, start a new one, or go
// home (which drops it).
#include "screens/GameShow.h"

class PopPanel : public GameShow {
public:
    void Bind(eng::Binder& b) override;

    void Continue();
    void NewGame();
    void Home();

    eng::Node* m_Root = nullptr;
    eng::Node* m_Bg = nullptr;
    eng::Node* m_List = nullptr;
};

#pragma once
// One level of the level list: its number over a playable or a locked face. The cell reads
// its level back from its label. Once playable it stays so for the run.
#include "engine/Component.h"

namespace eng {
class Node;
class Text;
}  // namespace eng

class CellObject : public eng::Component {
public:
    // Finds the faces ("UnLock", "Lock"), the numbers ("Num", "LockNum") and the current-level
    // mark ("Current") below the cell and hooks the faces' buttons.
    void Setup();
    // Run each time the list is shown: a cell within reach becomes playable.
    void OnActive();
    void onclickUnlock();
    // A locked level says so with the system prompt, and starts nothing.
    void onclickLock();
    int Level() const;
    void SetCurrent(bool on);

    eng::Node* m_Lock = nullptr;
    eng::Node* m_UnLock = nullptr;
    eng::Node* m_Current = nullptr;
    eng::Text* m_text = nullptr;
    // The number on the locked face, small below its lock.
    eng::Text* m_lockText = nullptr;
    bool m_unlock = false;
};

#pragma once
// The message box: the mission help of level mode, or the offer to unlock level mode for
// coins. Only its own buttons close it.
#include "screens/EMessageType.h"
#include "screens/GameShow.h"

namespace eng {
class Button;
class Text;
}  // namespace eng

class MessageBox : public GameShow {
public:
    void Bind(eng::Binder& b) override;
    void InitMessageType(EMessageType type);
    void Refresh() override;

    void OnClickCloseSelf();
    void OnClickSure();
    void unLockLevelMode();

    EMessageType m_type = EMessageType::Unkown;
    eng::Node* m_Bg = nullptr;
    eng::Text* m_Text = nullptr;
    eng::Button* m_Sure = nullptr;
    eng::Text* m_SureText = nullptr;
    eng::Button* m_Close = nullptr;
    eng::Button* m_CloseOut = nullptr;
    eng::Node* m_CoinImage = nullptr;
    eng::Node* m_help = nullptr;
};

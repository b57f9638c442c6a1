// The coin and skin rules of the saved state: what a purchase, a collection or a doubling does
// to the balance and the owned skins.
#include <algorithm>

#include "save/ConfigeManager.h"
#include "save/GameDataManager.h"
#include "save/PlayLink.h"

// --- coins -----------------------------------------------------------------------------

void GameDataManager::CollectMoney(int getNum) {
    // The same amount goes to the balance and to the game's own tally; the tally is stored with a
    // kept game and zeroed when the game ends. Both sums stop at the int limit instead of
    // wrapping.
    Toolkit::SatIncrement(m_Money, getNum);
    Toolkit::SatIncrement(m_getMoney, getNum);
}

void GameDataManager::DoubleMoney() {
    // Read once up front, so the balance and the play service are given the same amount: with 40
    // collected, both get 40 more.
    const int n = play_link::GetMoney();
    Toolkit::SatIncrement(m_Money, n);
    play_link::AddGetMoney(n);
    play_link::ShowGameOverMoneyAnim();
}

// --- skins -----------------------------------------------------------------------------

bool GameDataManager::SkinState(SkinType type) const {
    for (const auto& [t, on] : m_SkinListState)
        if (t == type) return on;
    return false;
}

// False leaves coins and skins untouched: the skin is unlisted, already owned or too dear. A
// balance equal to the price is enough, so 100 coins buy a skin at 100 and leave 0. The change is
// in memory until SaveSkins stores it.
bool GameDataManager::UnlockSkin(SkinType type, int price) {
    for (auto& [t, on] : m_SkinListState) {
        if (t != type) continue;
        if (on || m_Money < price) return false;
        on = true;
        m_Money -= price;
        return true;
    }
    return false;
}

bool GameDataManager::UseSkin(SkinType type) {
    if (!SkinState(type)) return false;
    m_UseSkinType = type;
    return true;
}

bool GameDataManager::MeetBuyCondition() const {
    ConfigeManager* config = ConfigeManager::Instance();
    for (const auto& [t, on] : m_SkinListState) {
        if (on) continue;
        // A listed skin without a configuration has no price to compare, so it is passed over.
        const SkinInfo* info = config->Find(t);
        if (info && info->Price() <= m_Money) return true;
    }
    return false;
}

bool GameDataManager::SkinMeetBuyCondition(SkinType type) const {
    if (SkinState(type)) return false;
    const SkinInfo* info = ConfigeManager::Instance()->Find(type);
    return info && info->Price() <= m_Money;
}

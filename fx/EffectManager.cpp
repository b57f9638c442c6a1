/*
 * Starts the board's particle effects and times them with tweens that scale a node to the scale it
 * already has. Bind must come first, since it supplies the nodes; without its node a play call
 * draws nothing, and the fireworks and hearts then run their callback at once, so the caller's
 * sequence goes on. Bursts are clones of one template and can overlap, while the fireworks and the
 * hearts each reuse a node that is shown and hidden again.
 */
#include "fx/EffectManager.h"

#include "core/tool.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/ParticleEffect.h"
#include "fx/ReducedMotion.h"
#include "save/GameDataManager.h"

EffectManager::EffectManager() {
    // The day and night skins colour each number's burst; the other skins burst in white,
    // which their bright bricks carry better than a second palette would.
    const std::map<int, std::string> colors = {
        {2, "#56a034"},    {4, "#279565"},    {8, "#2b9fad"},    {16, "#3a54ba"},
        {32, "#5a23c2"},   {64, "#66239e"},   {128, "#a620b7"},  {256, "#d5224c"},
        {512, "#df3427"},  {1024, "#cd4516"}, {2048, "#e46515"}, {4096, "#b6a931"},
        {8192, "#ffba00"},
    };
    skinEffectColor[SkinType::DAY] = colors;
    skinEffectColor[SkinType::NIGHT] = colors;
}

void EffectManager::Bind(eng::Node* effectRoot, eng::Node* effect, eng::Node* fireEffect,
                         eng::Node* heart, eng::Node* fireEffectCalm) {
    m_EffectRoot = effectRoot;
    m_Effect = effect;
    m_FireEffect = fireEffect;
    m_FireEffectCalm = fireEffectCalm;
    m_Heart = heart;
    if (m_FireEffect) m_FireEffect->SetActive(false);
    if (m_FireEffectCalm) m_FireEffectCalm->SetActive(false);
    if (m_Heart) m_Heart->SetActive(false);
}

// Both lookups may miss: a skin without a table and a number without an entry, such as 3, give
// white.
eng::Color EffectManager::BurstColor(int num) const {
    const SkinType skin = GameDataManager::Instance()->UseSkinType();
    auto table = skinEffectColor.find(skin);
    if (table == skinEffectColor.end()) return eng::Color::white();
    auto entry = table->second.find(num);
    return entry == table->second.end() ? eng::Color::white()
                                        : tool::HexcolorTofloat(entry->second);
}

// Goes through the tree depth first. Nodes named kParticleNode are left out together with
// everything below them.
void EffectManager::PlayAll(eng::Node* n) {
    if (auto* fx = n->GetComponent<eng::ParticleEffect>()) fx->Play();
    for (const auto& c : n->children())
        if (c->name() != eng::ParticleEffect::kParticleNode) PlayAll(c.get());
}

void EffectManager::PlayEffect(eng::Vec3 pos, int num) {
    // The range matches the lowest and highest keys of the colour tables; other numbers return
    // before anything is cloned or recorded.
    if (num < 2 || num > 8192) return;
    eng::Node* first = m_Effect ? m_Effect->child(0) : nullptr;
    auto* system = first ? first->GetComponent<eng::ParticleEffect>() : nullptr;
    if (!system || !m_EffectRoot) return;
    const eng::Color color = BurstColor(num);
    system->SetStartColor(color);  // the copy made next carries it
    eng::Node* copy = m_Effect->Clone(m_EffectRoot, true);
    copy->SetLocalPosition(pos);
    PlayAll(copy);
    // A scale tween to its own scale is the burst's timer: it dies with the copy.
    eng::Current().tweens().Scale(copy, copy->localScale(), kBurstSeconds).OnComplete([copy] {
        copy->Destroy();
    });
    m_Bursts.push_back({num, pos, color});
    // Drops the oldest entry once there are 65, so the list stays at 64.
    if (m_Bursts.size() > kKeptBursts) m_Bursts.erase(m_Bursts.begin());
}

void EffectManager::PlayFireworksDisplay(std::function<void()> call) {
    ++m_Fireworks;
    // Without a calm form, reduced motion shows no fireworks rather than the flying ones.
    eng::Node* fire = motion::Reduced() ? m_FireEffectCalm : m_FireEffect;
    if (!fire) {
        if (call) call();
        return;
    }
    // The node picked above is captured for the timer, so the same one is hidden even if the
    // motion switch changes in the meantime.
    fire->SetActive(true);
    PlayAll(fire);
    eng::Current()
        .tweens()
        .Scale(fire, fire->localScale(), kFireworksSeconds)
        .OnComplete([fire, call = std::move(call)] {
            fire->SetActive(false);
            if (call) call();
        });
}

void EffectManager::PlayHeartDisplay(std::function<void()> call) {
    ++m_Hearts;
    auto* system = m_Heart ? m_Heart->GetComponent<eng::ParticleEffect>() : nullptr;
    if (!system) {
        if (call) call();
        return;
    }
    eng::Node* heart = m_Heart;
    heart->SetActive(true);
    PlayAll(heart);
    eng::Current()
        .tweens()
        .Scale(heart, heart->localScale(), system->duration())
        .OnComplete([heart, call = std::move(call)] {
            heart->SetActive(false);
            if (call) call();
        });
}

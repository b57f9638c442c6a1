/*
 * Shows a coin amount by moving and fading one of three texts, which are reused from float to
 * float. Bind takes the texts, reads their paths from the layout data and hides them; the Show
 * methods then set the amount and hand text and path to ShowMoney, which runs the tweens and hides
 * the text at the end. A text that was not bound is skipped.
 */
#include "fx/MoneyAnimManager.h"

#include <nlohmann/json.hpp>
#include <string>

#include "core/DebugTool.h"
#include "core/tool.h"
#include "engine/Engine.h"
#include "engine/Json.h"
#include "engine/Node.h"
#include "engine/Text.h"

namespace {

// Accepts [x, y] or [x, y, z] and writes `out` only after every element has passed; [10, 20]
// becomes (10, 20, 0).
bool Point(const nlohmann::json& v, eng::Vec3& out) {
    if (!v.is_array() || v.size() < 2 || v.size() > 3) return false;
    for (const auto& c : v)
        if (!c.is_number()) return false;
    out = {v[0].get<float>(), v[1].get<float>(), v.size() == 3 ? v[2].get<float>() : 0.0f};
    return true;
}

// The path a float text's layout gives it.
void ReadPath(const eng::Text* text, eng::Vec3& from, eng::Vec3& to) {
    if (!text) return;
    const auto doc = eng::ParseJson(text->node()->layoutData());
    const auto it = doc.is_object() ? doc.find("float") : doc.end();
    if (it == doc.end()) return;
    // Both ends are read into temporaries, so a path with one bad end leaves `from` and `to`
    // untouched instead of half replaced.
    eng::Vec3 a, b;
    if (it->is_object() && it->contains("from") && it->contains("to") && Point((*it)["from"], a) &&
        Point((*it)["to"], b)) {
        from = a;
        to = b;
    } else {
        DebugTool::WarnFormat("coin float {0}: \"float\" wants \"from\" and \"to\" as [x, y]",
                              {text->node()->name()});
    }
}

}  // namespace

void MoneyAnimManager::Bind(eng::Text* getMoney, eng::Text* money, eng::Text* homeMoney) {
    m_GetMoney = getMoney;
    m_Money = money;
    m_HomeMoney = homeMoney;
    ReadPath(m_GetMoney, startPos, endPos);
    ReadPath(m_Money, allStartPos, allEndPos);
    ReadPath(m_HomeMoney, homeStartPos, homeEndPos);
    for (eng::Text* t : {m_Money, m_GetMoney, m_HomeMoney})
        if (t) t->node()->SetActive(false);
}

void MoneyAnimManager::ShowDoubleMoney(int num) {
    const std::string text = "+" + std::to_string(num);
    if (m_GetMoney) m_GetMoney->SetText(text);
    if (m_Money) m_Money->SetText(text);
    ShowMoney(m_GetMoney, startPos, endPos);
    ShowMoney(m_Money, allStartPos, allEndPos);
}

void MoneyAnimManager::ShowAddMoney(int num) {
    const std::string text = "+" + std::to_string(num);
    // Without the m_HomeShown callback the home panel counts as closed.
    if (m_HomeShown && m_HomeShown()) {
        if (m_HomeMoney) m_HomeMoney->SetText(text);
        ShowMoney(m_HomeMoney, homeStartPos, homeEndPos);
    } else {
        if (m_Money) m_Money->SetText(text);
        ShowMoney(m_Money, allStartPos, allEndPos);
    }
}

void MoneyAnimManager::ShowMoney(eng::Text* text, eng::Vec3 start, eng::Vec3 end) {
    if (!text) return;
    eng::Node* n = text->node();
    eng::TweenManager& tweens = eng::Current().tweens();
    // A float still under way gives way to the new one.
    tweens.Kill(n);
    // The move runs on the node and the fades on the text, so each needs its own kill.
    tweens.Kill(text);
    n->SetActive(true);
    n->SetLocalPosition(start);
    const eng::Text* source = n->parent() ? n->parent()->GetComponent<eng::Text>() : nullptr;
    // Starts invisible, in the parent text's colour, or in its own if the parent has no text.
    text->SetColor(tool::ChangeAlpha(source ? source->color() : text->color(), 0));
    tweens.MoveLocal(n, end, Duration).SetDelay(DelayShowTime);
    // Copied so that the later fade-out uses the values this float started with. With the defaults
    // it waits 1 s, fades in for 1 s and fades out for 1 s.
    const float duration = Duration;
    const eng::Ease out = outEase;
    tweens.Fade(text, 1, Duration)
        .SetEase(inEase)
        .SetDelay(DelayShowTime)
        .OnComplete([text, duration, out] {
            eng::Current().tweens().Fade(text, 0, duration).SetEase(out).OnComplete([text] {
                text->node()->SetActive(false);
            });
        });
}

/*
 * Runs the tutorial panel over the board: a pulsing finger that invites a press, and timed
 * explanations that show copies of board elements on m_Bg. Bind reads the pulse and the element
 * names from the layout, and Init looks the elements up once the screen is built. Play shows the
 * finger, while ShowResult and ShowLevelOneCourse start a routine whose handle is kept in
 * m_Sequence. An explanation either hands the game on by itself or waits for the button, which
 * calls OnclickKnow. m_Play is set while finger or explanation is up and makes Play and ShowResult
 * return at once; Close ends everything.
 */
#include "tutorial/Course.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "board/GamePlayManager.h"
#include "core/DebugTool.h"
#include "engine/Binder.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Json.h"
#include "engine/Node.h"
#include "engine/ParticleEffect.h"
#include "engine/Text.h"
#include "localization/Localization.h"
#include "save/GameDataManager.h"
#include "screens/PanelButtons.h"

namespace {

// Where OnclickKnow puts the target text back after the explanation for id 5 has moved it.
constexpr eng::Vec3 kTargetTextHome{0, 200, 0};
// One column to the right: level 5's last guided shot.
constexpr eng::Vec3 kFingerBeside{105, 0, 0};
// Two fades of 1.75 seconds, the full blink in CompleteCourse. Change them together.
constexpr float kResultSeconds = 3.5f;
constexpr float kTipSeconds = 1.8f;

// Both forms accept null, so a part absent from the layout is simply skipped. The component form
// switches the whole node.
void Active(eng::Node* n, bool on) {
    if (n) n->SetActive(on);
}
void Active(eng::Component* c, bool on) {
    if (c) c->node()->SetActive(on);
}

eng::Image* ImageOf(eng::Node* n) {
    return n ? n->GetComponentInChildren<eng::Image>() : nullptr;
}

}  // namespace

void Course::Bind(eng::Binder& b) {
    b(m_Finger, "Finger")(m_Margin, "Halo")(m_Bg, "Bg")(m_effect, "Effect");
    b(trargeRoot, "TargetRoot")(m_TargetText, "TargetText");
    b(m_TargetArrows, "TargetArrows")(m_TimeArrows, "TimeArrows")(m_HelpArrows, "HelpArrows");
    b(m_TimeText, "TimeText")(m_HelpText, "HelpText")(m_onclick, "m_onclick");
    panel::OnClick(b, "m_onclick", [this] { OnclickKnow(); });
    ReadSettings();
}

// A missing pulse value keeps the member's present one. A missing element name becomes empty,
// which Init turns into a null element and a warning.
void Course::ReadSettings() {
    const auto data = eng::ParseJson(node()->layoutData());
    if (!data.is_object()) return;
    if (auto p = data.find("pulse"); p != data.end() && p->is_object()) {
        m_MinValue = p->value("min", m_MinValue);
        m_MaxValue = p->value("max", m_MaxValue);
        m_ChangeValue = p->value("step", m_ChangeValue);
    }
    if (auto e = data.find("elements"); e != data.end() && e->is_object()) {
        // This order must match the elements array in Init, as both index m_Names.
        const char* keys[] = {"target", "time", "help", "grid"};
        for (int i = 0; i < 4; ++i) m_Names[i] = e->value(keys[i], std::string());
    }
}

void Course::Init() {
    GameShow::Init();
    // The explained elements are the board's: found once the whole screen is built.
    eng::Node& root = eng::Current().scene().root();
    eng::Node** elements[] = {&m_TargetElement, &m_TimeElement, &m_HelpElement, &m_GridElement};
    for (int i = 0; i < 4; ++i) {
        *elements[i] = m_Names[i].empty() ? nullptr : root.FindDeep(m_Names[i]);
        if (!*elements[i])
            DebugTool::WarnFormat("tutorial: no board element \"{0}\" to explain", {m_Names[i]});
    }
    for (eng::Node* n : {m_Bg, m_TargetArrows, m_TimeArrows, m_HelpArrows}) Active(n, false);
    for (eng::Component* c : std::initializer_list<eng::Component*>{
             m_TargetText, m_TimeText, m_HelpText, m_onclick, m_effect})
        Active(c, false);
    Close(nullptr, 0);
    m_Play = false;
}

void Course::Update(float) {
    if (m_Play) Animation();
}

// Sets the sign of the step instead of flipping it, so a value still outside its bounds on the
// next call keeps heading back. The step is added once per Update.
void Course::Animation() {
    if (m_Value > m_MaxValue)
        m_ChangeValue = -std::fabs(m_ChangeValue);
    else if (m_Value < m_MinValue)
        m_ChangeValue = std::fabs(m_ChangeValue);
    if (m_Finger) m_Finger->SetLocalScale(eng::Vec3{m_Value, m_Value, m_Value});
    // The halo shows in the upper half of the pulse: with bounds of 0.8 and 1.2, above 1.0.
    Active(m_Margin, m_Value > m_MaxValue * 0.5f + m_MinValue * 0.5f);
    m_Value += m_ChangeValue;
}

void Course::Play() {
    if (m_Play) return;
    Open(nullptr, 0);
    Active(m_Bg, false);
    m_Play = true;
    // The finger leaves the middle only during level 5's last shot, which a new game repeats.
    if (m_Finger) m_Finger->SetLocalPosition({0, 0, 0});
    Active(m_Finger, true);
}

void Course::Stop() {
    Close(nullptr, 0);
    m_Play = false;
}

void Course::Close(Callback callBack, float dealy) {
    // However the panel goes (a guided press, a restart, home), no explanation of the game
    // it belonged to may live on into the next one.
    StopSequence();
    // The copies go after the routine has been stopped, since a routine still running would add
    // new ones at its next step.
    ClearBg();
    Active(m_Bg, false);
    Active(m_onclick, false);
    Active(m_TargetText, false);
    for (eng::Node* n : {m_TargetArrows, m_TimeArrows, m_HelpArrows}) Active(n, false);
    Active(m_TimeText, false);
    Active(m_HelpText, false);
    if (m_effect) {
        m_effect->Stop();
        Active(m_effect, false);
    }
    m_Play = false;
    GameShow::Close(std::move(callBack), dealy);
}

void Course::ShowResult(int id) {
    if (m_Play) return;
    Open(nullptr, 0);
    StopSequence();
    m_Sequence = eng::Current().routines().Start(CompleteCourse(id), this);
}

// Play opens the panel and sets m_Play, but returns early if it is already set; the explanation
// starts afresh either way.
void Course::ShowLevelOneCourse() {
    Play();
    StopSequence();
    m_Sequence = eng::Current().routines().Start(showHelpTip(), this);
}

// 0 means that no routine is running. The routines clear the handle themselves when they end.
void Course::StopSequence() {
    if (m_Sequence != 0) eng::Current().routines().Stop(m_Sequence);
    m_Sequence = 0;
}

// The copy has another parent than the original, so its world position is set again to lay it
// exactly over the element. It stays until ClearBg.
eng::Node* Course::CopyOnBg(eng::Node* element) {
    if (!element || !m_Bg) return nullptr;
    eng::Node* copy = element->Clone(m_Bg, true);
    copy->SetWorldPosition(element->worldPosition());
    return copy;
}

void Course::ClearBg() {
    if (!m_Bg) return;
    for (const auto& child : m_Bg->children()) child->Destroy();
}

void Course::Blink(eng::Node* arrows) {
    Active(arrows, true);
    if (eng::Image* img = ImageOf(arrows)) {
        eng::TweenManager& tweens = eng::Current().tweens();
        // An earlier fade would go on writing the alpha, so it is ended before the reset. The new
        // one rises and falls in half a tip each, 0.9 seconds, and is back at 0 when the tip ends.
        tweens.Kill(img);
        img->SetAlpha(0);
        tweens.Fade(img, 1, kTipSeconds / 2).SetLoops(2, eng::LoopType::Yoyo);
    }
}

// The id picks the text, the fade and the ending: 3 and 5 wait for the button, the others go on by
// themselves.
eng::Routine Course::CompleteCourse(int id) {
    eng::TweenManager& tweens = eng::Current().tweens();
    m_Play = true;
    Active(m_Finger, false);
    Active(m_Bg, true);
    Active(m_TargetArrows, true);
    CopyOnBg(m_TargetElement);
    Active(m_TargetText, true);
    eng::Image* arrow = ImageOf(m_TargetArrows);
    for (auto* g :
         {static_cast<eng::Component*>(m_TargetText), static_cast<eng::Component*>(arrow)})
        if (g) tweens.Kill(g);
    if (m_TargetText) m_TargetText->SetAlpha(0);
    if (arrow) arrow->SetAlpha(0);

    // Alphas above 1 draw fully opaque: the texts stay readable longer in each blink.
    auto fade = [&](bool twice) {
        // Two loops fade in and out again. One loop stays visible at the end, as ids 3 and 5 need
        // while they wait for the press.
        const int loops = twice ? 2 : 1;
        if (m_TargetText)
            tweens.Fade(m_TargetText, 1.75f, 1.75f).SetLoops(loops, eng::LoopType::Yoyo);
        if (arrow) tweens.Fade(arrow, 1.75f, 1.75f).SetLoops(loops, eng::LoopType::Yoyo);
    };
    auto say = [this](const char* key) {
        if (m_TargetText) m_TargetText->SetText(Localization::instance()->GetLable(key, 0));
    };
    switch (id) {
        case 4:
            // The finger is hidden during the explanation and appears at this place after it. The
            // text is left as it was.
            if (m_Finger) m_Finger->SetLocalPosition(kFingerBeside);
            fade(true);
            break;
        case 3:
            say("MUSTEXIST");
            fade(false);
            break;
        case 5:
            if (trargeRoot) trargeRoot->SetLocalPosition({40, -100, 0});
            if (m_TargetText) m_TargetText->node()->SetLocalPosition({-30, 200, 0});
            CopyOnBg(m_GridElement);
            say("MUSTPOS");
            fade(false);
            break;
        default:
            say("TARGET");
            fade(true);
            break;
    }
    if (m_effect && m_TargetElement) {
        m_effect->node()->SetWorldPosition(m_TargetElement->worldPosition());
        Active(m_effect, true);
        m_effect->Play();
    }
    co_await eng::WaitSeconds{kResultSeconds};
    if (m_effect) {
        m_effect->Stop();
        Active(m_effect, false);
    }
    // The copies and the text stay up and m_Play stays set, so no other explanation can start
    // through ShowResult until the button is pressed.
    if (id == 3 || id == 5) {
        Active(m_onclick, true);
        m_Sequence = 0;
        co_return;
    }
    ClearBg();
    Active(m_TargetText, false);
    Active(m_Finger, true);
    Active(m_Bg, false);
    // Cleared before the call below, so that a Close made from there would not try to stop the
    // routine it runs in.
    m_Sequence = 0;
    GamePlayManager::Instance()->GameStateToLevelCourse();
}

// Explains target, time and help in turn, 1.8 seconds each, so the button comes after 5.4 seconds.
// Earlier copies are not removed between steps; all stay until the panel closes.
eng::Routine Course::showHelpTip() {
    Active(m_Bg, true);
    Active(m_Finger, false);
    CopyOnBg(m_TargetElement);
    Active(m_TargetText, true);
    // A result explanation may have left the text faded out.
    if (m_TargetText) m_TargetText->SetAlpha(1);
    Blink(m_TargetArrows);
    co_await eng::WaitSeconds{kTipSeconds};

    Active(m_TargetArrows, false);
    Active(m_TargetText, false);
    CopyOnBg(m_TimeElement);
    Active(m_TimeText, true);
    Blink(m_TimeArrows);
    co_await eng::WaitSeconds{kTipSeconds};

    Active(m_TimeArrows, false);
    Active(m_TimeText, false);
    // The copy of the help button only shows where the button is: it takes no press.
    if (eng::Node* help = CopyOnBg(m_HelpElement))
        if (auto* button = help->GetComponent<eng::Button>()) button->SetInteractable(false);
    Active(m_HelpText, true);
    Blink(m_HelpArrows);
    co_await eng::WaitSeconds{kTipSeconds};

    Active(m_HelpArrows, false);
    Active(m_HelpText, false);
    if (m_Bg)
        for (const auto& child : m_Bg->children()) child->SetActive(true);
    Active(m_onclick, true);
    // The handle is still set during this second, so a press on the button stops the routine
    // through Close.
    co_await eng::WaitSeconds{1};
    m_Sequence = 0;
}

void Course::OnclickKnow() {
    if (m_Finger) {
        m_Finger->SetLocalPosition({0, 0, 0});
        m_Finger->SetActive(true);
    }
    Active(m_Bg, false);
    ClearBg();
    Active(m_onclick, false);
    Active(m_TargetText, false);
    Active(m_TargetArrows, false);
    // Undoes the moves made for id 5; without this the next explanation would appear displaced.
    if (m_TargetText) m_TargetText->node()->SetLocalPosition(kTargetTextHome);
    if (trargeRoot) trargeRoot->SetLocalPosition({0, 0, 0});
    Close(nullptr, 0);
    m_Play = false;
    // The panel is closed and m_Play cleared before the game state changes, so a Play that follows
    // is not refused.
    GameDataManager::Instance()->SetLevelCourse();
    GamePlayManager::Instance()->GameStateToHandle();
}

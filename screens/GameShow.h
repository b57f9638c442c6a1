#pragma once
// The panel base. Every panel opens and closes through the same contract, tells the rest of
// the game whether it counts as shown (UIState) and whether a transition is running
// (Tweener), and plays a show and hide transition that is data: three lists of element
// records (moves, fades, scales), read from the "transition" of the "data" member of the
// panel's top node in its layout file:
//
//   "data": {"transition": {
//       "inEase": "OutQuad", "outEase": "InQuad",              (optional; these are the defaults)
//       "move":  [{"object": "Box", "start": [0, 0], "end": [0, -1300], "time": 0.3, "delay": 0}],
//       "fade":  [{"object": "Dim", "start": 0.6, "end": 0, "time": 0.2}],
//       "scale": [{"object": "Box", "start": [1, 1], "end": [0.8, 0.8], "time": 0.2}]
//   }}
//
// "start" is the shown value, "end" the hidden one. A fade's values are alphas (a number,
// or a colour text of which only the alpha counts). "object" is an element name (a path
// with '/', or a name anywhere below the panel); "." is the panel's top node.
#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Ease.h"
#include "engine/Math.h"
#include "save/SkinType.h"

namespace eng {
class Binder;
class Node;
}  // namespace eng

class GameShow : public eng::Component {
public:
    using Callback = std::function<void()>;

    struct ShowMoveObject {
        eng::Node* m_Object = nullptr;
        eng::Vec3 m_StartValue{0, 0, 0};
        eng::Vec3 m_EndValue{0, 0, 0};
        float m_Time = 0;
        float m_Delay = 0;
    };
    struct ShowAphlaObject {
        eng::Node* m_Object = nullptr;
        eng::Color m_StartColor{1, 1, 1, 1};
        eng::Color m_EndColor{1, 1, 1, 1};
        float m_Time = 0;
        float m_Delay = 0;
    };
    struct ShowScaleObject {
        eng::Node* m_Object = nullptr;
        eng::Vec3 m_StartScale{0, 0, 0};
        eng::Vec3 m_EndScale{0, 0, 0};
        float m_Time = 0;
        float m_Delay = 0;
    };

    // Records the top node's local position.
    void Awake() override;

    // Reads the transition records from the layout data and binds the panel's elements
    // (Bind). Names that the layout lacks are listed in binder.missing().
    void Setup(eng::Binder& binder);
    // The panel's elements, each named once beside the field it fills. The base binds none.
    virtual void Bind(eng::Binder& binder) { (void)binder; }

    virtual void Init();
    virtual void Out();
    virtual void FadeIn(Callback callBack);
    virtual void FadeOut(Callback callBack);
    virtual void Show();
    virtual void Hide();
    virtual void Open(Callback callBack, float dealy);
    virtual void Close(Callback callBack, float dealy);
    virtual void Refresh() {}
    virtual void UnlockSkin(SkinType type);
    // Drops the records whose element is missing (a maintenance step for the layout data).
    void ClearConfig();

    bool UIState() const { return m_UIState; }
    bool Tweener() const { return m_Tweener; }

    float m_Dealy = 0;
    eng::Vec3 m_Position{0, 0, 0};
    std::vector<ShowMoveObject> m_ShowList;
    std::vector<ShowAphlaObject> m_ShowAphlaList;
    std::vector<ShowScaleObject> m_ShowScaleList;
    eng::Ease m_inEase = eng::Ease::OutQuad;
    eng::Ease m_outEase = eng::Ease::InQuad;

protected:
    void FadeAction(bool isIn, eng::Ease moveEase, eng::Ease scaleEase, Callback callback);
    // Sets the alpha of every image and text of `n` and of its active descendants.
    static void SetAlphaDeep(eng::Node* n, float alpha);

    bool m_UIState = false;
    bool m_Tweener = false;

private:
    void ReadTransition(eng::Binder& binder);
};

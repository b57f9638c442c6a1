#pragma once
// The service base. Every manager of the game is a component on a scene object with one
// registered instance per type. The first object of a type to be created (or found by the
// first access) is the service; destroying any object of the type clears the registration,
// and the next access searches the scene again.
//
// Game code runs on the engine's main thread only, so the lookup takes no lock: it runs
// many times a frame.
#include "engine/Engine.h"

namespace Toolkit {

template <class T>
class MonoSingleton : public eng::Component {
public:
    // The registered service, found in the scene or created on the "Main" host object.
    // Asked many times a frame: the registered one is returned inline, the search is not.
    static T* Instance() {
        if (!instanceIsNull) [[likely]]
            return s_Instance;
        return Register();
    }
    static bool HasInstance() { return !instanceIsNull; }

    virtual void Init() {}
    virtual void OnRelease() {
        s_Instance = nullptr;
        instanceIsNull = true;
    }

    // Creation hook: registers the object. Overrides call it first (or not at all, for
    // services that are registered only by their first access).
    void Awake() override { AppyInstance(); }
    void OnDestroy() override { OnRelease(); }

protected:
    void AppyInstance() {
        if (!instanceIsNull) return;
        s_Instance = static_cast<T*>(this);
        instanceIsNull = false;
    }

    static inline T* s_Instance = nullptr;
    static inline bool instanceIsNull = true;

private:
    [[gnu::noinline]] static T* Register() {
        if (instanceIsNull) {
            eng::Scene& scene = eng::Current().scene();
            T* found = scene.FindObjectOfType<T>();
            if (!found) {
                eng::Node* host = scene.Find("Main");
                if (!host) host = scene.CreateNode("Main");
                // AddComponent runs the creation hook, which may register the object.
                found = host->AddComponent<T>();
                s_Instance = found;
                instanceIsNull = false;
                found->Init();
            } else {
                found->AppyInstance();
            }
            if (instanceIsNull) {
                s_Instance = found;
                instanceIsNull = false;
            }
        }
        return s_Instance;
    }
};

}  // namespace Toolkit

#pragma once
// A plain object with one lazily created instance for the whole run (not a scene
// component). Single-threaded by design: game code runs on the main thread.
#include <memory>

template <class T>
class Singleton {
public:
    static T* instance() {
        if (!_instance) _instance.reset(new T());
        return _instance.get();
    }

    static bool HasInstance() { return _instance != nullptr; }

    // Drops the instance so the next access builds a new one. For tests that run several
    // games in one process; the game itself never calls it.
    static void DestroyInstance() { _instance.reset(); }

protected:
    Singleton() = default;
    ~Singleton() = default;

private:
    static inline std::unique_ptr<T> _instance;
};

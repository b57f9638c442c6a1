#include <gtest/gtest.h>

#include "core/MonoSingleton.h"
#include "core/Singleton.h"
#include "engine/Engine.h"
#include "tests/support/HeadlessEngine.h"

namespace {

// A service set up by Init, registered by the base creation hook.
class Counter : public Toolkit::MonoSingleton<Counter> {
public:
    static inline int inits = 0;
    void Init() override { ++inits; }
};

// Like a service whose creation hook does its own set-up and calls the base first.
class Hooked : public Toolkit::MonoSingleton<Hooked> {
public:
    bool awoke = false;
    void Awake() override {
        MonoSingleton::Awake();
        awoke = true;
    }
};

// Like the effect services: the creation hook skips the base, so only the first access
// registers it.
class Lazy : public Toolkit::MonoSingleton<Lazy> {
public:
    static inline int inits = 0;
    void Awake() override {}
    void Init() override { ++inits; }
};

class MonoSingletonTest : public ::testing::Test, protected test_support::HeadlessEngine {
protected:
    void SetUp() override {
        Counter::inits = 0;
        Lazy::inits = 0;
        Open();
    }
    void TearDown() override { Close(); }
    size_t TopLevelNamed(std::string_view name) {
        size_t n = 0;
        for (auto& c : scene().root().children())
            if (c->name() == name) ++n;
        return n;
    }
};

TEST_F(MonoSingletonTest, FirstAccessCreatesTheServiceOnMainAndRunsInitOnce) {
    EXPECT_FALSE(Counter::HasInstance());
    Counter* c = Counter::Instance();
    ASSERT_NE(c, nullptr);
    ASSERT_NE(scene().Find("Main"), nullptr);
    EXPECT_EQ(c->node(), scene().Find("Main"));
    EXPECT_EQ(Counter::inits, 1);
    EXPECT_EQ(Counter::Instance(), c);
    engine().Step();
    EXPECT_EQ(Counter::Instance(), c);
    EXPECT_EQ(Counter::inits, 1);
}

TEST_F(MonoSingletonTest, AnExistingMainHostIsReused) {
    eng::Node* main = scene().CreateNode("Main");
    Hooked* h = Hooked::Instance();
    Counter* c = Counter::Instance();
    EXPECT_EQ(h->node(), main);
    EXPECT_EQ(c->node(), main);
    EXPECT_TRUE(h->awoke);
    EXPECT_EQ(TopLevelNamed("Main"), 1u);
}

TEST_F(MonoSingletonTest, TheFirstObjectCreatedIsTheServiceAndAnyDestroyClearsIt) {
    eng::Node* a = scene().CreateNode("A");
    eng::Node* b = scene().CreateNode("B");
    // Created in this order but found in the opposite scene order.
    b->SetSiblingIndex(0);
    Counter* first = a->AddComponent<Counter>();
    Counter* second = b->AddComponent<Counter>();
    EXPECT_TRUE(Counter::HasInstance());
    EXPECT_EQ(Counter::Instance(), first);
    EXPECT_EQ(Counter::inits, 0) << "a service found in the scene is not set up by the accessor";

    // Destroying the unregistered one still clears the registration...
    b->Destroy();
    engine().Step();
    EXPECT_FALSE(Counter::HasInstance());
    // ...and the next access finds the remaining object.
    EXPECT_EQ(Counter::Instance(), first);
    EXPECT_EQ(scene().Find("Main"), nullptr);
    (void)second;

    a->Destroy();
    engine().Step();
    EXPECT_FALSE(Counter::HasInstance());
    Counter* made = Counter::Instance();
    EXPECT_EQ(made->node(), scene().Find("Main"));
    EXPECT_EQ(Counter::inits, 1);
}

TEST_F(MonoSingletonTest, AServiceWhoseHookSkipsTheBaseIsRegisteredByFirstAccess) {
    eng::Node* host = scene().CreateNode("Effects");
    Lazy* l = host->AddComponent<Lazy>();
    EXPECT_FALSE(Lazy::HasInstance());
    EXPECT_EQ(Lazy::Instance(), l);
    EXPECT_TRUE(Lazy::HasInstance());
    EXPECT_EQ(Lazy::inits, 0);
    EXPECT_EQ(scene().Find("Main"), nullptr);

    // Created by the accessor: registered although its hook does not register it.
    host->Destroy();
    engine().Step();
    Lazy* made = Lazy::Instance();
    EXPECT_EQ(made->node(), scene().Find("Main"));
    EXPECT_EQ(Lazy::Instance(), made);
    EXPECT_EQ(Lazy::inits, 1);
}

TEST_F(MonoSingletonTest, AFreshEngineGetsFreshServices) {
    Counter* old = Counter::Instance();
    (void)old;
    Close();
    EXPECT_FALSE(Counter::HasInstance());

    Open();
    Counter* c = Counter::Instance();
    EXPECT_EQ(c->node()->scene(), &scene());
    EXPECT_EQ(Counter::inits, 2);
}

struct Plain {
    static inline int made = 0;
    int value = 0;
    Plain() { ++made; }
};

TEST(Singleton, IsCreatedOnFirstAccessAndKept) {
    Singleton<Plain>::DestroyInstance();
    Plain::made = 0;
    Plain* p = Singleton<Plain>::instance();
    p->value = 5;
    EXPECT_EQ(Singleton<Plain>::instance(), p);
    EXPECT_EQ(Singleton<Plain>::instance()->value, 5);
    EXPECT_EQ(Plain::made, 1);
    Singleton<Plain>::DestroyInstance();
    EXPECT_EQ(Singleton<Plain>::instance()->value, 0);
    EXPECT_EQ(Plain::made, 2);
}

}  // namespace

#pragma once
// Builds the game scene: the "Main" host with every service, the board screen from its
// layout, and the start-up order in which the services set themselves up (skin list, saved
// state, level table, items, play service, screens). Used by the program and by tests.
#include <string_view>

namespace eng {
class Engine;
class Node;
}  // namespace eng

namespace GameScene {

inline constexpr std::string_view kBoardLayout = "layouts/Board";
inline constexpr std::string_view kBoardSettings = "layouts/BoardSettings";

struct Handles {
    eng::Node* main = nullptr;   // host of the services
    eng::Node* board = nullptr;  // top node of the board screen (m_Content)
};

// Creates the services on "Main", loads the board screen and runs the start-up set-up.
// Call once per engine, before the first frame.
Handles Build(eng::Engine& engine);

// Creates the services and loads the board screen without running any Init (for tests
// that need to arrange the saved state first); StartUp then runs the set-up order.
Handles Create(eng::Engine& engine);
void StartUp(eng::Engine& engine, const Handles& handles);

}  // namespace GameScene

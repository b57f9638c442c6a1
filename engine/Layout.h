#pragma once
// Builds a scene subtree from a layout file (JSON text resource), so that screens are data
// and code finds its elements by name. See docs/ARCHITECTURE.md for the format.
#include <string_view>

#include "nlohmann/json_fwd.hpp"

namespace eng {

class Engine;
class Node;

// Loads the layout resource (e.g. "layouts/Board") under `parent` (nullptr = scene root);
// returns its top node, or nullptr (logged) when the resource is missing or malformed.
Node* LoadLayout(Engine& engine, std::string_view resourcePath, Node* parent = nullptr);
// Builds one node description (and its children) under `parent`.
Node* BuildNode(Engine& engine, const nlohmann::json& desc, Node* parent);

}  // namespace eng

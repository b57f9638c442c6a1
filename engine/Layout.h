#pragma once
// Builds a scene subtree from a layout file (JSON text resource), so that screens are data
// and code finds its elements by name.
//
// A layout file holds one node description; every member is optional:
//
//   {
//     "name": "Home",                 node name (default "Node")
//     "active": true,                 own active flag (default true)
//     "template": true,               built inactive, meant to be cloned by code
//     "pos": [x, y] or [x, y, z],     local position (design pixels, y up)
//     "scale": s or [x, y],           local scale
//     "rot": degrees,                 counter-clockwise
//     "size": [w, h],                 rectangle (default 100 x 100, or the sprite's size)
//     "pivot": [x, y],                0..1 (default 0.5, 0.5)
//     "image": {"sprite": "UI/Crop/bg", "color": "#rrggbb" | "#rrggbbaa" | [r, g, b, a],
//               "raycast": true},
//     "text": {"text": "...", "size": 32, "color": ..., "align": "left|center|right",
//              "bold": false, "spacing": 0, "raycast": false},
//     "button": {"interactable": true},
//     "group": {"alpha": 1, "interactable": true, "blocksRaycasts": true},
//     "scroll": {"content": "Content"},
//     "particles": {"duration": 1, "loop": false, "color": ...},
//     "children": [ node, ... ],
//     "include": "layouts/Other",     builds that layout file here; the other members of
//                                     this object override its top node's ("children" are
//                                     added after the included ones)
//     "style": "Name" or ["A", "B"],  the named styles' members first, this node's over them
//                                     (sections such as "text" merge member by member)
//     "data": { ... }                 settings for the node's components (Node::layoutData)
//   }
//
// A file's top object may also hold "styles": {"Name": {partial node}, ...} and
// "import": "layouts/Styles" (or a list): style files whose "styles" its nodes may use. An
// included file's styles serve its own nodes only.
//
// Colour arrays are 0..1 and may leave out alpha. An image without "size" takes its sprite's
// pixel size. A sprite that cannot be found leaves a plain coloured rectangle. Widgets are
// attached in the order image, text, button, group, scroll, particles. Members that are
// malformed or unknown are skipped with a log line; the rest is still built.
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

/*
 * Turns JSON node descriptions into scene nodes with components and children. LoadLayout parses a
 * resource, has a Builder collect the top object's styles, then calls Build, which recurses
 * through the tree. For one description Build first resolves an include and starts over on the
 * merged result; otherwise it merges the named styles, creates the node, places it, attaches
 * widgets and builds the children. The recursion shares two stacks, the files being built and the
 * styles in reach, and what an include adds to them is taken off once its nodes exist. Styles are
 * raw pointers into parsed documents, so each document has to outlive the entries that point into
 * it.
 */
#include "engine/Layout.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/OpacityGroup.h"
#include "engine/Parse.h"
#include "engine/ParticleEffect.h"
#include "engine/ScrollView.h"
#include "engine/Text.h"
#include "nlohmann/json.hpp"

namespace eng {

namespace {

using nlohmann::json;

// Deep enough for any real screen, shallow enough to stop a runaway chain of includes.
constexpr size_t kMaxIncludeDepth = 16;

// The members a node description may hold, in the order of kMemberNames.
enum Member {
    // These values index both kMemberNames and Members::at, so a new member needs its name at the
    // same position in the table.
    kName,
    kActive,
    kTemplate,
    kInclude,
    kPos,
    kScale,
    kRot,
    kSize,
    kPivot,
    kImage,
    kText,
    kButton,
    kGroup,
    kScroll,
    kParticles,
    kChildren,
    // Build does not read kStyles, kStyle, kInclude or kImport through Members; they are listed so
    // that they are not reported as unknown members.
    kStyles,
    kStyle,
    kData,
    kImport,
    // Serves as the size of both tables and as MemberOf's answer for a name that is not in the
    // list.
    kMemberCount
};
// The size is fixed by the enum, so a name left out here still compiles: the names after it shift
// by one and the last entry becomes an empty string.
constexpr std::string_view kMemberNames[kMemberCount] = {
    "name",      "active",   "template", "include", "pos",    "scale", "rot",
    "size",      "pivot",    "image",    "text",    "button", "group", "scroll",
    "particles", "children", "styles",   "style",   "data",   "import"};

// A node description's members found in one walk over it (a lookup by name for each
// possible member, with its text comparisons, was a good part of building a screen).
struct Members {
    // Null means the member is absent. A member written as JSON null is present, so it gets a
    // pointer and then fails the type check of whoever reads it. The pointers lead into the walked
    // description, which must stay alive and unchanged while they are used.
    const json* at[kMemberCount] = {};
    const json* operator[](Member m) const { return at[m]; }
};

// The member a name is, or kMemberCount.
Member MemberOf(std::string_view key) {
    // Comparing lengths first rejects most candidates without touching their text.
    for (int m = 0; m < kMemberCount; ++m)
        if (kMemberNames[m].size() == key.size() && kMemberNames[m] == key)
            return static_cast<Member>(m);
    return kMemberCount;
}

// Holds the state of one layout build. Build is the entry point and calls itself for children and
// includes; the readers below it check a member's type, log a mismatch and return nothing, so the
// caller leaves the node's default in place.
class Builder {
public:
    Builder(Engine& engine, std::string file) : engine_(engine) {
        // The outermost file stays at the bottom of the stack for the whole build. Warn relies on
        // this, as it calls back() without checking for an empty stack. It also counts towards
        // kMaxIncludeDepth: with a limit of 16, at most 15 further files can be nested below it.
        stack_.push_back(std::move(file));
    }

    Node* Build(const json& desc, Node* parent);
    void ReadStylesOf(const json& file) { ReadStyles(file); }

private:
    void Warn(const std::string& msg) const { log::Warn("layout " + stack_.back() + ": " + msg); }
    // When this returns a value it has also pushed the included path on `stack_` and perhaps added
    // styles; the caller must undo both.
    std::optional<json> Include(const json& desc);
    std::optional<float> Number(const json& obj, const char* key, const std::string& where);
    std::optional<bool> Bool(const json& obj, const char* key, const std::string& where);
    // Takes the pointer that Members yields, where null means absent; the overload above looks the
    // key up in a section and forwards here.
    std::optional<bool> Bool(const json* value, const char* key, const std::string& where);
    std::optional<std::string> String(const json& obj, const char* key, const std::string& where);
    std::optional<Color> ColorOf(const json& obj, const char* key, const std::string& where);
    std::optional<Vec3> Vector(const json& v, size_t minN, size_t maxN, const std::string& what);
    // Returns `value` itself when it is an object. Null covers both an absent section and a
    // malformed one, and only the malformed one is logged.
    const json* Section(const json* value, const char* key, const std::string& where);
    void Transform(const Members& m, Node& n, const std::string& where);
    void Widgets(const Members& m, Node& n, const std::string& where);

    // The node description with the styles it names merged under its own members, into
    // `out`; false (and `out` untouched) when the node names no style. The node's own
    // "children" are not copied: the caller takes them from the node itself.
    bool Styled(const json& desc, const std::string& where, json& out);
    void ReadStyles(const json& file);

    Engine& engine_;
    std::vector<std::string> stack_;  // layout files being built, innermost last
    // Named partial descriptions ("styles" of the files read so far); a later file's style
    // of the same name replaces an earlier one while its nodes are built. They point into
    // the documents they were read from: the file being built, an included file while its
    // nodes are built, or a style file held in `styleFiles_`.
    std::vector<std::pair<std::string_view, const json*>> styles_;
    // Shared ownership keeps a document alive for this build even if StyleFile replaces its cached
    // copy meanwhile. Entries stay until the Builder is destroyed, also when the styles of an
    // include have been dropped.
    std::vector<std::shared_ptr<const json>> styleFiles_;
};

// A style file is imported by nearly every layout (the shared looks of every screen): it is
// read and parsed once, and again only when the file changes. Null when it is missing or not
// a JSON object.
std::shared_ptr<const json> StyleFile(Engine& engine, const std::string& path) {
    struct Parsed {
        std::filesystem::file_time_type written;
        uintmax_t size = 0;
        std::shared_ptr<const json> doc;
    };
    static std::mutex mutex;
    static std::unordered_map<std::string, Parsed> parsed;
    // The cache is keyed by the resolved file, so different resource paths that lead to the same
    // file share one entry.
    const auto file = engine.resources().Resolve(path, {"", ".json", ".txt"});
    if (!file) return nullptr;
    std::error_code timeError, sizeError;
    // Time and size are taken before the text is read. If the file is written in between, the
    // entry carries the old stamp, the next call sees a difference and parses again; stamping
    // after the read could keep old text under a new stamp.
    const auto written = std::filesystem::last_write_time(*file, timeError);
    const auto size = std::filesystem::file_size(*file, sizeError);
    // Without both values a change could not be noticed, so the cache is neither consulted nor
    // filled.
    const bool known = !timeError && !sizeError;
    const std::string key = file->string();
    // Held through loading and parsing, not just the lookup, so a second thread asking for the
    // same file waits for the result instead of parsing it too.
    std::lock_guard<std::mutex> lock(mutex);
    if (auto it = parsed.find(key);
        known && it != parsed.end() && it->second.written == written && it->second.size == size)
        return it->second.doc;
    auto text = engine.resources().LoadText(path);
    json doc = text ? ParseJson(*text, /*allowComments=*/true) : json();
    // A failure is not remembered: the next import tries the file again.
    if (!doc.is_object()) return nullptr;
    auto kept = std::make_shared<const json>(std::move(doc));
    if (known) parsed[key] = {written, size, kept};
    return kept;
}

// `over`'s members replace `base`'s; objects (a "text" section, say) merge member by member,
// so a node can change one property of a style's text and keep the rest.
void MergeInto(json& base, const json& over) {
    // Only a pair of objects is merged; anything else, arrays included, is replaced whole. With
    // base {"text": {"size": 32, "color": [1, 0, 0]}} and over {"text": {"color": [0, 1]}}, the
    // size stays 32 and the colour becomes [0, 1], with no third element left over.
    for (auto& [key, value] : over.items()) {
        auto it = base.find(key);
        if (it != base.end() && it->is_object() && value.is_object())
            MergeInto(*it, value);
        else
            base[key] = value;
    }
}

// Appends imported styles first and the file's own after them. Styled searches from the back, so a
// file's own style wins over an imported one of the same name, and a later import wins over an
// earlier one.
void Builder::ReadStyles(const json& file) {
    // "import": style files whose "styles" this file uses (shared looks of every screen).
    if (auto imp = file.find("import"); imp != file.end()) {
        std::vector<std::string> paths;
        if (imp->is_string()) paths.push_back(imp->get<std::string>());
        if (imp->is_array())
            for (const json& p : *imp)
                if (p.is_string()) paths.push_back(p.get<std::string>());
        if (paths.empty()) Warn("\"import\" names no style file; ignored");
        for (const std::string& path : paths) {
            // Paths are compared as written, against layouts and style files alike, since both
            // kinds share the stack. A file imported twice side by side is not a loop, because its
            // path is popped after the first reading.
            if (std::find(stack_.begin(), stack_.end(), path) != stack_.end() ||
                stack_.size() >= kMaxIncludeDepth) {
                Warn("style file \"" + path + "\" imported in a loop or too deeply; ignored");
                continue;
            }
            const std::shared_ptr<const json> styles = StyleFile(engine_, path);
            if (!styles) {
                Warn("style file \"" + path + "\" missing or not a JSON object; ignored");
                continue;
            }
            // Kept before its styles are read: the entries added to `styles_` point into this
            // document, and the local pointer ends with this loop pass.
            styleFiles_.push_back(styles);
            stack_.push_back(path);
            // Recursion picks up the style file's own imports. With its path on the stack,
            // warnings name that file and an import leading back to it is refused.
            ReadStyles(*styles);
            stack_.pop_back();
        }
    }
    auto it = file.find("styles");
    if (it == file.end()) return;
    if (!it->is_object()) {
        Warn("\"styles\" is not an object; ignored");
        return;
    }
    for (auto& [name, style] : it->items()) {
        if (!style.is_object()) {
            Warn("style \"" + name + "\" is not an object; ignored");
            continue;
        }
        // Stores a view of the key and the address of the value, not copies. Both belong to the
        // parsed object, so its "styles" must not be changed while the entry exists.
        styles_.emplace_back(name, &style);
    }
}

// Names are applied in the order listed, then the node's own members. For ["A", "B"] with text
// size 32 in A and 24 in B, the node gets 24 unless it sets a size itself. A list with no usable
// names still returns true, with `out` holding just the node's own members.
bool Builder::Styled(const json& desc, const std::string& where, json& out) {
    auto it = desc.find("style");
    if (it == desc.end()) return false;
    std::vector<std::string> names;
    if (it->is_string()) {
        names.push_back(it->get<std::string>());
    } else if (it->is_array()) {
        for (const json& n : *it)
            if (n.is_string()) names.push_back(n.get<std::string>());
    } else {
        Warn(where + ": \"style\" is neither a name nor a list of names; ignored");
        return false;
    }
    out = json::object();
    for (const std::string& name : names) {
        // The reverse search finds the style added last, which is how the nearest file's style
        // hides an outer one.
        auto s = std::find_if(styles_.rbegin(), styles_.rend(),
                              [&](const auto& e) { return e.first == name; });
        if (s == styles_.rend()) {
            Warn(where + ": no style \"" + name + "\"; ignored");
            continue;
        }
        MergeInto(out, *s->second);
    }
    for (auto& [key, value] : desc.items())
        if (key == "children")
            out.erase("children");
        else if (key != "style") {
            auto o = out.find(key);
            if (o != out.end() && o->is_object() && value.is_object())
                MergeInto(*o, value);
            else
                out[key] = value;
        }
    return true;
}

std::optional<float> Builder::Number(const json& obj, const char* key, const std::string& where) {
    auto it = obj.find(key);
    if (it == obj.end()) return std::nullopt;
    if (!it->is_number()) {
        Warn(where + ": \"" + key + "\" is not a number");
        return std::nullopt;
    }
    // Whole numbers are accepted as well as fractions; a number in quotes is not.
    return it->get<float>();
}

std::optional<bool> Builder::Bool(const json& obj, const char* key, const std::string& where) {
    auto it = obj.find(key);
    return Bool(it == obj.end() ? nullptr : &*it, key, where);
}

std::optional<bool> Builder::Bool(const json* value, const char* key, const std::string& where) {
    if (!value) return std::nullopt;
    if (!value->is_boolean()) {
        Warn(where + ": \"" + key + "\" is not true or false");
        return std::nullopt;
    }
    return value->get<bool>();
}

std::optional<std::string> Builder::String(const json& obj, const char* key,
                                           const std::string& where) {
    auto it = obj.find(key);
    if (it == obj.end()) return std::nullopt;
    if (!it->is_string()) {
        Warn(where + ": \"" + key + "\" is not a text");
        return std::nullopt;
    }
    return it->get<std::string>();
}

std::optional<Color> Builder::ColorOf(const json& obj, const char* key, const std::string& where) {
    auto it = obj.find(key);
    if (it == obj.end()) return std::nullopt;
    if (it->is_string()) {
        // A string that does not parse as a colour falls through to the warning at the end, as a
        // malformed array does.
        if (auto c = ParseHexColor(it->get<std::string>())) return c;
    } else if (it->is_array() && (it->size() == 3 || it->size() == 4)) {
        // Starts at 1 so that a three-element array is opaque: [1, 0.5, 0] gives (1, 0.5, 0, 1).
        // Values are passed on as given, without clamping to 0..1.
        float ch[4] = {1, 1, 1, 1};
        bool ok = true;
        for (size_t i = 0; i < it->size(); ++i) {
            if (!(*it)[i].is_number())
                ok = false;
            else
                ch[i] = (*it)[i].get<float>();
        }
        if (ok) return Color{ch[0], ch[1], ch[2], ch[3]};
    }
    Warn(where + ": \"" + key + "\" " + it->dump() +
         " is not a colour (#rrggbb, #rrggbbaa or [r, g, b, a])");
    return std::nullopt;
}

// `minN` must be at least 2, because the first two elements are read without a further check. With
// two elements z stays 0, which suits a position but not a scale.
std::optional<Vec3> Builder::Vector(const json& v, size_t minN, size_t maxN,
                                    const std::string& what) {
    if (v.is_array() && v.size() >= minN && v.size() <= maxN &&
        std::all_of(v.begin(), v.end(), [](const json& e) { return e.is_number(); })) {
        Vec3 out{0, 0, 0};
        out.x = v[0].get<float>();
        out.y = v[1].get<float>();
        if (v.size() > 2) out.z = v[2].get<float>();
        return out;
    }
    Warn(what + " is not an array of " + std::to_string(minN) +
         (maxN > minN ? " or " + std::to_string(maxN) : std::string()) + " numbers");
    return std::nullopt;
}

const json* Builder::Section(const json* value, const char* key, const std::string& where) {
    if (!value) return nullptr;
    if (!value->is_object()) {
        Warn(where + ": \"" + key + "\" is not an object; skipped");
        return nullptr;
    }
    return value;
}

// Loads the included file and lays the including node's members over it. Each failure returns
// before anything is pushed, so Build then carries on with the node as if it had no include.
std::optional<json> Builder::Include(const json& desc) {
    auto it = desc.find("include");
    if (it == desc.end()) return std::nullopt;
    if (!it->is_string()) {
        Warn("\"include\" is not a resource path; ignored");
        return std::nullopt;
    }
    const std::string path = it->get<std::string>();
    if (std::find(stack_.begin(), stack_.end(), path) != stack_.end()) {
        Warn("\"" + path + "\" includes itself; include ignored");
        return std::nullopt;
    }
    if (stack_.size() >= kMaxIncludeDepth) {
        Warn("includes nested too deeply at \"" + path + "\"; include ignored");
        return std::nullopt;
    }
    auto text = engine_.resources().LoadText(path);
    if (!text) {
        Warn("included layout \"" + path + "\" not found; include ignored");
        return std::nullopt;
    }
    json inc = ParseJson(*text, /*allowComments=*/true);
    if (inc.is_discarded() || !inc.is_object()) {
        Warn("included layout \"" + path + "\" is not a JSON object; include ignored");
        return std::nullopt;
    }
    for (auto& [key, value] : desc.items()) {
        // Copying this member would replace the included file's own "include" and name the same
        // file again.
        if (key == "include") continue;
        auto ch = inc.find("children");
        // The lists are joined only when both are arrays, included children first: [a, b] with [c]
        // gives [a, b, c].
        if (key == "children" && value.is_array() && ch != inc.end() && ch->is_array()) {
            for (auto& c : value) ch->push_back(c);
        } else {
            // Replaces a whole member, unlike a style, which merges. If the included "text" is
            // {"text": "OK", "size": 32} and the node has {"text": {"text": "Go"}}, the size of 32
            // is gone.
            inc[key] = value;
        }
    }
    // The included file's own "include" (if any) is resolved when the result is built; its
    // styles are there for its nodes (and, after them, for the including file's).
    stack_.push_back(path);
    ReadStyles(inc);
    // Returning moves the document, which hands over its object storage without copying the
    // elements, so the style pointers just taken from it remain valid in the caller.
    return inc;
}

void Builder::Transform(const Members& m, Node& n, const std::string& where) {
    if (const json* it = m[kPos]) {
        if (auto v = Vector(*it, 2, 3, where + ": \"pos\"")) n.SetLocalPosition(*v);
    }
    if (const json* it = m[kScale]) {
        if (it->is_number()) {
            n.SetLocalScale(it->get<float>());
        } else if (auto v = Vector(*it, 2, 3, where + ": \"scale\"")) {
            // Vector leaves z at 0 for two numbers, which would flatten the node: [2, 3] has to
            // become (2, 3, 1).
            if (it->size() == 2) v->z = 1;
            n.SetLocalScale(*v);
        }
    }
    if (const json* it = m[kRot]) {
        if (!it->is_number())
            Warn(where + ": \"rot\" is not a number");
        else
            n.SetRotation(it->get<float>());
    }
    if (const json* it = m[kSize]) {
        if (auto v = Vector(*it, 2, 2, where + ": \"size\"")) n.SetSize({v->x, v->y});
    }
    if (const json* it = m[kPivot]) {
        if (auto v = Vector(*it, 2, 2, where + ": \"pivot\"")) n.SetPivot({v->x, v->y});
    }
}

// Each component is added once its section is known to be an object, before its members are read,
// so an empty section such as "button": {} still attaches one with its defaults.
void Builder::Widgets(const Members& m, Node& n, const std::string& where) {
    if (const json* s = Section(m[kImage], "image", where)) {
        auto* img = n.AddComponent<Image>();
        const std::string w = where + " image";
        if (auto sprite = String(*s, "sprite", w)) {
            if (SpritePtr sp = engine_.resources().LoadSprite(*sprite)) {
                img->SetSprite(std::move(sp));
                // An explicit "size" was already applied by Transform and must not be overwritten.
                // The mere presence of the member decides.
                if (!m[kSize]) img->SetNativeSize();
            } else {
                Warn(w + ": sprite \"" + *sprite + "\" not found; drawn as a plain rectangle");
            }
        }
        if (auto c = ColorOf(*s, "color", w)) img->SetColor(*c);
        if (auto r = Bool(*s, "raycast", w)) img->SetRaycastTarget(*r);
    }
    if (const json* s = Section(m[kText], "text", where)) {
        auto* txt = n.AddComponent<Text>();
        const std::string w = where + " text";
        if (auto t = String(*s, "text", w)) txt->SetText(*t);
        if (auto size = Number(*s, "size", w)) {
            // The range is tested before rounding, so 24.6 becomes 25 while 0.9 is refused
            // although it would round to 1. Checking first also keeps the conversion to int within
            // bounds.
            if (*size >= 1 && *size <= 1000)
                txt->SetFontSize(int(std::lround(*size)));
            else
                Warn(w + ": font size " + std::to_string(*size) + " out of range; kept " +
                     std::to_string(txt->fontSize()));
        }
        if (auto c = ColorOf(*s, "color", w)) txt->SetColor(*c);
        if (auto a = String(*s, "align", w)) {
            if (*a == "left")
                txt->SetAlign(TextAlign::Left);
            else if (*a == "center")
                txt->SetAlign(TextAlign::Center);
            else if (*a == "right")
                txt->SetAlign(TextAlign::Right);
            else
                Warn(w + ": unknown align \"" + *a + "\"");
        }
        if (auto b = Bool(*s, "bold", w)) txt->SetBold(*b);
        if (auto sp = Number(*s, "spacing", w)) txt->SetLetterSpacing(*sp);
        if (auto r = Bool(*s, "raycast", w)) txt->SetRaycastTarget(*r);
    }
    if (const json* s = Section(m[kButton], "button", where)) {
        auto* b = n.AddComponent<Button>();
        if (auto i = Bool(*s, "interactable", where + " button")) b->SetInteractable(*i);
        if (auto f = Number(*s, "focus", where + " button")) b->SetFocusOrder(int(std::lround(*f)));
        if (auto bk = Bool(*s, "back", where + " button")) b->SetBack(*bk);
    }
    if (const json* s = Section(m[kGroup], "group", where)) {
        auto* g = n.AddComponent<OpacityGroup>();
        const std::string w = where + " group";
        if (auto a = Number(*s, "alpha", w)) g->SetAlpha(*a);
        if (auto i = Bool(*s, "interactable", w)) g->SetInteractable(*i);
        if (auto b = Bool(*s, "blocksRaycasts", w)) g->SetBlocksRaycasts(*b);
    }
    if (const json* s = Section(m[kScroll], "scroll", where)) {
        auto* sv = n.AddComponent<ScrollView>();
        const std::string w = where + " scroll";
        if (auto c = String(*s, "content", w)) sv->SetContentName(*c);
        if (auto i = Bool(*s, "inertia", w)) sv->SetInertia(*i);
        if (auto d = Number(*s, "deceleration", w)) sv->SetDecelerationRate(*d);
    }
    if (const json* s = Section(m[kParticles], "particles", where)) {
        auto* p = n.AddComponent<ParticleEffect>();
        const std::string w = where + " particles";
        ParticleEmitter e =
            ReadParticleEmitter(*s, [&](const std::string& m) { Warn(w + ": " + m); });
        // The sprite is looked up before SetEmitter, because the emitter is moved into the
        // component there and its name could no longer be relied on.
        if (!e.sprite.empty()) {
            if (SpritePtr sp = engine_.resources().LoadSprite(e.sprite))
                p->SetSprite(std::move(sp));
            else
                Warn(w + ": sprite \"" + e.sprite + "\" not found; particles are plain squares");
        }
        p->SetEmitter(std::move(e));
    }
}

// Returns null only when the description is not an object. Other problems are logged and the node
// is still created.
Node* Builder::Build(const json& descIn, Node* parent) {
    if (!descIn.is_object()) {
        Warn("a node description is not an object; skipped");
        return nullptr;
    }
    // Taken before Include, which may already add styles, so that cutting back to this size
    // removes exactly what the include brought.
    const size_t styleMark = styles_.size();
    if (auto merged = Include(descIn)) {
        // `merged` may hold the included file's own include, which this call resolves in the same
        // way, one level deeper on the stack.
        Node* n = Build(*merged, parent);
        stack_.pop_back();
        // Has to happen before `merged` is destroyed at the end of this block: entries beyond the
        // mark may point into it, and a sibling node built later would follow them.
        styles_.resize(styleMark);  // an included file's styles are its own
        return n;
    }
    // Only a styled node is copied, and without its children: a copy of every subtree at
    // every level was most of the cost of building a screen.
    json styled;
    // The name is not known yet, as a style may supply it, so warnings here can only say "a node".
    // Includes were handled above, so an "include" that comes from a style has no effect.
    const bool isStyled = Styled(descIn, "a node", styled);
    // `styled` has to live until the children are built, since `m` and perhaps `children` point
    // into it.
    const json& desc = isStyled ? styled : descIn;

    Members m;
    // Collected rather than logged at once, so that the warnings can name the node.
    std::vector<const std::string*> unknown;
    for (const auto& item : desc.items()) {
        const std::string& key = item.key();
        if (const Member which = MemberOf(key); which != kMemberCount)
            m.at[which] = &item.value();
        else
            unknown.push_back(&key);
    }

    std::string name = "Node";
    if (const json* it = m[kName]) {
        if (it->is_string())
            name = it->get<std::string>();
        else
            Warn("a node name is not a text; using \"Node\"");
    }
    const std::string where = "\"" + name + "\"";
    Node* n = parent ? parent->AddChild(name) : engine_.scene().CreateNode(name);

    // Inactive before any widget wakes up, as a template should be.
    const bool isTemplate = Bool(m[kTemplate], "template", where).value_or(false);
    const bool active = Bool(m[kActive], "active", where).value_or(true);
    // "template" wins over "active": true. A malformed flag has been logged and counts as its
    // default.
    if (isTemplate || !active) n->SetActive(false);

    for (const std::string* key : unknown)
        Warn(where + ": unknown member \"" + *key + "\" ignored");

    Transform(m, *n, where);
    Widgets(m, *n, where);
    // Passed on as JSON text, so the node keeps no pointer into the description.
    if (const json* it = m[kData]) n->SetLayoutData(it->dump());

    // A node's own children replace any its styles bring.
    const json* children = m[kChildren];
    if (isStyled) {
        // Read from the original description because Styled leaves the node's own children out of
        // the merged copy. Even a malformed "children" takes the place of the style's and is then
        // skipped with a warning.
        auto own = descIn.find("children");
        if (own != descIn.end()) children = &*own;
    }
    if (children) {
        if (!children->is_array()) {
            Warn(where + ": \"children\" is not an array; skipped");
        } else {
            // A child that is not an object is logged and skipped, and its siblings are still
            // built in file order.
            for (const json& child : *children) Build(child, n);
        }
    }
    return n;
}

}  // namespace

// Only failures of the top file end in null here; problems with an include, an import or a single
// member are logged during the build and leave the rest standing.
Node* LoadLayout(Engine& engine, std::string_view resourcePath, Node* parent) {
    const std::string path(resourcePath);
    auto text = engine.resources().LoadText(path);
    if (!text) {
        log::Error("layout " + path + ": resource not found");
        return nullptr;
    }
    // Declared before the Builder and kept until the build is over, because the file's own styles
    // are pointers into it.
    json desc = ParseJson(*text, /*allowComments=*/true);
    if (desc.is_discarded()) {
        log::Error("layout " + path + ": not valid JSON");
        return nullptr;
    }
    if (!desc.is_object()) {
        log::Error("layout " + path + ": the top level is not an object");
        return nullptr;
    }
    Builder builder(engine, path);
    // Must come before Build, which reads "styles" and "import" only from included files; those of
    // the top object would otherwise never be found.
    builder.ReadStylesOf(desc);
    return builder.Build(desc, parent);
}

Node* BuildNode(Engine& engine, const nlohmann::json& desc, Node* parent) {
    // "(inline)" stands in for the file name in log lines. ReadStyles is not run on `desc`, so
    // styles are available only once an include has been resolved.
    return Builder(engine, "(inline)").Build(desc, parent);
}

}  // namespace eng

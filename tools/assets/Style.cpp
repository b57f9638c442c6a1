/*
 * Reads the JSON files behind the pictures: a skin's style and the list of pictures to paint. Both
 * loaders read the whole file and parse it without exceptions, but they differ in strictness.
 * LoadStyle goes through Reader, which leaves a default in place when a value is unusable, so it
 * fails only on an unreadable file or one that is not an object. LoadPictureList stops with an
 * error text at the first bad picture entry.
 */
#include "tools/assets/Style.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace art {
namespace {

using nlohmann::json;

// Binary mode hands the bytes over unchanged. When the file can't be opened, out is left as it
// was.
bool ReadFile(const std::filesystem::path& file, std::string& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

// Typed access to one JSON object, with a prefix that tells the warnings apart, such as the file
// name followed by "ui". It holds references only, so the object and the warning list must outlive
// it.
struct Reader {
    const json& j;
    std::vector<std::string>& warnings;
    std::string where;

    // Leaves out untouched unless the value parses. A missing key is reported too, so callers
    // check contains() first for colours that are optional.
    void Color(const char* key, RGBA& out) const {
        auto it = j.find(key);
        if (it == j.end()) {
            warnings.push_back(where + ": no \"" + key + "\", using the default");
            return;
        }
        // Parsing goes into a local first, so a half-read colour can never replace the default.
        RGBA c;
        if (!it->is_string() || !ParseColor(it->get<std::string>(), c)) {
            warnings.push_back(where + ": \"" + key + "\" is not a #RRGGBB colour");
            return;
        }
        out = c;
    }
    // Unlike Color, a missing key passes silently. Both limits are allowed, and a value outside
    // them is refused, not clamped: a brickRadius of 0.6 leaves the default 0.2.
    void Number(const char* key, float& out, float lo, float hi) const {
        auto it = j.find(key);
        if (it == j.end()) return;
        // The type test must come first, because get<float>() throws on a value such as a string.
        if (!it->is_number() || it->get<float>() < lo || it->get<float>() > hi) {
            warnings.push_back(where + ": \"" + key + "\" must be a number in range");
            return;
        }
        out = it->get<float>();
    }
};

// Names must match exactly, lower case included. Without a match, out keeps its value, which is
// Soft in a fresh Style.
bool ParseShading(const std::string& s, Shading& out) {
    static const std::pair<const char*, Shading> kNames[] = {{"soft", Shading::Soft},
                                                             {"neon", Shading::Neon},
                                                             {"organic", Shading::Organic},
                                                             {"glass", Shading::Glass},
                                                             {"bold", Shading::Bold}};
    for (auto& [name, value] : kNames)
        if (s == name) {
            out = value;
            return true;
        }
    return false;
}

}  // namespace

bool LoadStyle(const std::filesystem::path& file, Style& out, std::vector<std::string>& warnings) {
    std::string text;
    if (!ReadFile(file, text)) return false;
    // With exceptions turned off, broken JSON gives a discarded value. That is not an object, so
    // the next test catches syntax errors as well.
    const json j = json::parse(text, nullptr, false);
    if (!j.is_object()) return false;
    const std::string where = file.filename().string();
    Reader r{j, warnings, where};

    if (auto it = j.find("shading"); it != j.end() && it->is_string()) {
        if (!ParseShading(it->get<std::string>(), out.shading))
            warnings.push_back(where + ": unknown shading, using soft");
    }
    r.Number("brickRadius", out.brickRadius, 0, 0.5f);
    r.Number("border", out.border, 0, 0.2f);
    r.Number("textOutline", out.textOutline, 0, 0.3f);
    r.Number("uiRadius", out.uiRadius, 0, 0.5f);
    // The contains() test makes a colour optional: without the key the default stays and no
    // warning is raised.
    if (j.contains("outline")) r.Color("outline", out.outline);
    if (j.contains("textOutlineColor")) r.Color("textOutlineColor", out.textOutlineColor);

    if (auto it = j.find("background"); it != j.end() && it->is_object()) {
        Reader b{*it, warnings, where + " background"};
        b.Color("top", out.bgTop);
        b.Color("bottom", out.bgBottom);
        // Any string is accepted here; the name is matched only when the background is painted.
        if (auto p = it->find("pattern"); p != it->end() && p->is_string()) out.pattern = *p;
        if (it->contains("patternColor")) b.Color("patternColor", out.patternColor);
        if (it->contains("lane")) b.Color("lane", out.lane);
    } else {
        warnings.push_back(where + ": no \"background\" object");
    }

    // Colours in this block are all expected, so each one left out adds a warning of its own.
    if (auto it = j.find("ui"); it != j.end() && it->is_object()) {
        Reader u{*it, warnings, where + " ui"};
        u.Color("accent", out.accent);
        u.Color("accent2", out.accent2);
        u.Color("button", out.button);
        u.Color("icon", out.icon);
        u.Color("panel", out.panel);
        u.Color("panelEdge", out.panelEdge);
        u.Color("coin", out.coin);
        u.Color("heart", out.heart);
        u.Color("star", out.star);
        u.Color("starOff", out.starOff);
        u.Color("danger", out.danger);
        u.Color("finger", out.finger);
        u.Color("text", out.text);
    } else {
        warnings.push_back(where + ": no \"ui\" object");
    }

    if (auto it = j.find("bricks"); it != j.end() && it->is_object()) {
        for (auto& [number, value] : it->items()) {
            // [fill, text] or [fill, text, edge]
            BrickColors c;
            // Each later step runs only while ok holds. That order matters: value[0] and value[1]
            // are touched only once the entry is known to be an array of two or three strings.
            const bool shapeOk = value.is_array() && (value.size() == 2 || value.size() == 3);
            bool ok = shapeOk;
            if (ok) {
                for (auto& v : value) ok = ok && v.is_string();
            }
            ok = ok && ParseColor(value[0].get<std::string>(), c.fill) &&
                 ParseColor(value[1].get<std::string>(), c.text);
            if (ok && value.size() == 3) ok = ParseColor(value[2].get<std::string>(), c.edge);
            if (!ok) {
                warnings.push_back(where + ": brick \"" + number + "\" needs [fill, text(, edge)]");
                // A bad entry is dropped whole and the others still load. Painting that brick
                // later falls back to grey.
                continue;
            }
            // Without a third colour the edge is a darker shade of the fill, so it must wait until
            // the fill has been parsed.
            if (value.size() == 2) c.edge = Shade(c.fill, 0.6f);
            out.bricks[number] = c;
        }
    } else {
        warnings.push_back(where + ": no \"bricks\" object");
    }
    return true;
}

bool LoadPictureList(const std::filesystem::path& file, PictureList& out, std::string& error) {
    std::string text;
    if (!ReadFile(file, text)) {
        error = "cannot read " + file.string();
        return false;
    }
    const json j = json::parse(text, nullptr, false);
    // The order of the tests matters: on a const object, operator[] may be used only for keys that
    // exist, so contains() has to come first.
    if (!j.is_object() || !j.contains("skins") || !j.contains("pictures") ||
        !j["skins"].is_array() || !j["pictures"].is_array()) {
        error = file.string() + ": wants {\"skins\": [...], \"pictures\": [...]}";
        return false;
    }
    // Scale for entries that don't set their own; 2 when the list gives none either.
    const float defaultScale = j.value("scale", 2.0f);
    for (auto& s : j["skins"])
        if (s.is_string()) out.skins.push_back(s);
    for (auto& p : j["pictures"]) {
        if (!p.is_object() || !p.contains("name") || !p["name"].is_string() ||
            !p.contains("size") || !p["size"].is_array() || p["size"].size() != 2 ||
            !p["size"][0].is_number() || !p["size"][1].is_number()) {
            error = file.string() + ": a picture needs \"name\" and \"size\": [w, h]";
            return false;
        }
        PictureEntry pic;
        pic.name = p["name"];
        // Converting to int drops any fraction, so a width of 100.6 becomes 100.
        pic.width = p["size"][0];
        pic.height = p["size"][1];
        pic.scale = p.value("scale", defaultScale);
        if (auto t = p.find("text"); t != p.end() && t->is_string()) pic.text = *t;
        // The limit applies to output pixels, after scaling: a height of 1920 at scale 2 gives
        // 3840 and passes, 2100 gives 4200 and is refused. This check keeps empty and oversized
        // canvases from being requested later.
        if (pic.width <= 0 || pic.height <= 0 || pic.scale <= 0 || pic.pixelWidth() > 4096 ||
            pic.pixelHeight() > 4096) {
            error = file.string() + ": picture \"" + pic.name + "\" has a bad size";
            return false;
        }
        out.pictures.push_back(pic);
    }
    return true;
}

}  // namespace art

/*
 * Looks up layout elements by path or plain name; a failed lookup goes through Missing, which both
 * lists and logs it.
 */
#include "engine/Binder.h"

#include "engine/Log.h"

namespace eng {

Node* Binder::Find(std::string_view name) {
    Node* n = nullptr;
    // With a null root, each name asked for counts as missing.
    if (root_) {
        if (name.find('/') != std::string_view::npos)
            n = root_->Find(name);
        else
            n = root_->name() == name ? root_ : root_->FindDeep(name);
    }
    if (!n) Missing(name, "");
    return n;
}

void Binder::Missing(std::string_view name, std::string_view why) {
    missing_.emplace_back(name);
    log::Warn(owner_ + ": no element \"" + std::string(name) + "\"" + std::string(why));
}

}  // namespace eng

#pragma once
// Fills a screen's fields from the elements of its layout. A screen names each element once,
// beside the field it fills, in one bind function:
//
//   void HomePanel::Bind(eng::Binder& b) {
//       b(m_Title, "Title")(m_Classic, "Buttons/Classic");   // a node, or a component on it
//       b.Attach(m_Pulse, "Buttons/Classic");                // attached when not there yet
//   }
//
// A name with a '/' is a path below the root; a plain name is searched for anywhere below it
// (the root itself included). What cannot be found leaves the field null, is logged once and
// is listed in missing(), so a test can bind every screen and fail on any name its layout
// lacks.
#include <string>
#include <string_view>
#include <vector>

#include "engine/Node.h"

namespace eng {

class Binder {
public:
    // `owner` names the screen in log lines ("board layout", "Home").
    Binder(Node* root, std::string owner) : root_(root), owner_(std::move(owner)) {}

    Binder& operator()(Node*& field, std::string_view name) {
        field = Find(name);
        return *this;
    }
    // The component T on the named element.
    template <class T>
    Binder& operator()(T*& field, std::string_view name) {
        Node* n = Find(name);
        field = n ? n->GetComponent<T>() : nullptr;
        if (n && !field) Missing(name, " has no such component");
        return *this;
    }
    // The component T on the named element, attached there when it has none.
    template <class T>
    Binder& Attach(T*& field, std::string_view name) {
        Node* n = Find(name);
        field = !n ? nullptr : n->GetComponent<T>() ? n->GetComponent<T>() : n->AddComponent<T>();
        return *this;
    }

    Node* root() const { return root_; }
    // Every name that was not found (or lacked its component), in bind order.
    const std::vector<std::string>& missing() const { return missing_; }

private:
    Node* Find(std::string_view name);
    void Missing(std::string_view name, std::string_view why);

    Node* root_;
    std::string owner_;
    std::vector<std::string> missing_;
};

}  // namespace eng

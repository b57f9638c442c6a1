#pragma once
// Two JSON values alike to the byte: equal, with numbers stored as the same kind (the
// library compares 1 and 1.0 equal). For holding our JSON reader to the library's.
#include <cstddef>

#include <nlohmann/json.hpp>

namespace test_support {

inline bool SameJson(const nlohmann::json& a, const nlohmann::json& b) {
    if (a.type() != b.type()) return false;
    if (a.is_object()) {
        if (a.size() != b.size()) return false;
        for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib)
            if (ia.key() != ib.key() || !SameJson(*ia, *ib)) return false;
        return true;
    }
    if (a.is_array()) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!SameJson(a[i], b[i])) return false;
        return true;
    }
    return a == b && a.dump() == b.dump();
}

}  // namespace test_support

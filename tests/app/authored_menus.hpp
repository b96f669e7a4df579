#pragma once
// The menus as authored in assets/Templates/Menus/, for tests that check what is drawn and
// where against the data rather than against copied numbers.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/core/json.hpp"
#include "engine/platform/resources.hpp"

namespace vindle::test {

/// The first element named `name` in the menu template (such as "Templates/Menus/Hub"), or
/// null when there is none.
inline eng::Json AuthoredElement(std::string_view menuTemplate, std::string_view name) {
    const auto text = eng::Resources::LoadText(menuTemplate);
    if (!text)
        return nullptr;
    const eng::Json root = eng::Json::parse(*text);
    eng::Json found;
    const auto walk = [&](const auto& self, const eng::Json& node) -> void {
        if (!found.is_null() || !node.is_object())
            return;
        if (node.value("Name", std::string()) == name) {
            found = node;
            return;
        }
        if (auto it = node.find("Children"); it != node.end())
            for (const eng::Json& child : *it)
                self(self, child);
    };
    walk(walk, root);
    return found;
}

}  // namespace vindle::test

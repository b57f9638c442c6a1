#pragma once
// Text clean-up for identifiers that come from configuration files.
#include <string>
#include <string_view>

struct APIExtention {
    // `input` without any carriage return (ids pasted from Windows files end in "\r").
    static std::string CorrectString(std::string_view input);
};

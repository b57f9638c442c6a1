/*
 * Copies the text, dropping carriage returns wherever they stand.
 */
#include "core/APIExtention.h"

std::string APIExtention::CorrectString(std::string_view input) {
    std::string out;
    out.reserve(input.size());
    for (char c : input)
        if (c != '\r') out += c;
    return out;
}

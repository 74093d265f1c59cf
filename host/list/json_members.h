#pragma once
// Readers of one member of a JSON object that accept only the expected type,
// so that a hand-edited or foreign list can never throw out of its loader:
// each says false when the member is missing or of another type.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace heliodrum {

inline bool GetText(const nlohmann::json& object, const char* key, std::string& value) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return false;
    value = found->get<std::string>();
    return true;
}

template <typename T>
bool GetNumber(const nlohmann::json& object, const char* key, T& value) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number()) return false;
    value = found->get<T>();
    return true;
}

// A whole number: a real number with a fraction is refused.
template <typename T>
bool GetWholeNumber(const nlohmann::json& object, const char* key, T& value) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number_integer()) return false;
    value = found->get<T>();
    return true;
}

inline bool GetBoolean(const nlohmann::json& object, const char* key, bool& value) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_boolean()) return false;
    value = found->get<bool>();
    return true;
}

inline bool GetLines(const nlohmann::json& object, const char* key, std::vector<std::string>& lines) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_array()) return false;
    for (const nlohmann::json& line : *found) {
        if (!line.is_string()) return false;
        lines.push_back(line.get<std::string>());
    }
    return true;
}

}  // namespace heliodrum

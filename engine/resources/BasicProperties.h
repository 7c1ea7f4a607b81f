#pragma once

#include <string>
#include <unordered_map>

namespace VQ2 {

// Named basic values of the data files, in tables by type. The "String" table is the
// application's text table.
class BasicProperties {
public:
    virtual ~BasicProperties() = default;

    // The text for a key. A missing key is tried again as key + "_" + the platform tag; when
    // that is missing too, the extended key is entered with an empty text, which is returned.
    const std::string& getString(const std::string& key);
    // Whether the table holds exactly this key (no platform fallback).
    bool hasString(const std::string& key) const { return m_Strings.count(key) != 0; }
    void setString(const std::string& key, const std::string& text) { m_Strings[key] = text; }

protected:
    std::unordered_map<std::string, std::string> m_Strings;
};

} // namespace VQ2

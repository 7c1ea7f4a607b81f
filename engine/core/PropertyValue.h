#pragma once

#include "core/AbstractProperty.h"

#include <string>
#include <type_traits>
#include <utility>

namespace VQ2 {

// A value: always kept as text, with an optional type name ("Integer", "Double", "Float",
// "Boolean", "String"; empty when untyped).
class PropertyValue : public AbstractProperty {
public:
    // "Integer" (untyped on request), decimal text.
    PropertyValue(const std::string& name, int32_t value, bool untyped = false);
    // Always untyped; six decimals, then trailing zeros and a trailing point stripped.
    PropertyValue(const std::string& name, double value);
    // "String" (untyped on request), the text as given.
    PropertyValue(const std::string& name, const std::string& text, bool untyped = false);
    PropertyValue(const std::string& name, const char* text, bool untyped = false);
    // Name, type name and text as given. The overloads keep a literal text from being taken for
    // the untyped flag.
    PropertyValue(const std::string& name, const std::string& typeName, const std::string& text);
    // The same taking three texts over (a reader's); literals take the overloads above.
    template <typename Text, typename = std::enable_if_t<std::is_same<Text, std::string>::value>>
    PropertyValue(Text&& name, Text&& typeName, Text&& text)
        : AbstractProperty(KindValue, std::move(typeName), std::move(name)), m_Text(std::move(text))
    {
    }
    // The same with a shared type name.
    PropertyValue(PropertyText name, PropertyText typeName, std::string&& text)
        : AbstractProperty(KindValue, std::move(typeName), std::move(name)), m_Text(std::move(text))
    {
    }
    PropertyValue(const std::string& name, const std::string& typeName, const char* text);
    PropertyValue(const std::string& name, const char* typeName, const char* text);

    PropertyPtr clone() const override;
    void assign(const AbstractProperty& source) override;

    // The text, unchanged: the way every reader takes a value's text.
    std::string describe() const override { return m_Text; }

    const std::string& getText() const { return m_Text; }
    void setText(const std::string& text) { m_Text = text; }

private:
    std::string m_Text;
};

} // namespace VQ2

/*
 * Builds XML in memory and turns it into one string. A caller makes a root XmlElement, hangs
 * children on it and passes it to xmlDocument, which puts the prolog before what the recursive
 * write produces. Setting an attribute or text hands back the same element, while adding hands
 * back the new child, so a chained call after an add works on the child.
 */
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

// A small XML tree that writes itself the same way every time: attributes in the order they were
// set, two spaces of indentation, text escaped.
namespace FarwanderData {

class XmlElement {
public:
    explicit XmlElement(std::string tag) : m_Tag(std::move(tag)) {}

    XmlElement& attr(const std::string& name, const std::string& value)
    {
        for (auto& entry : m_Attributes)
            if (entry.first == name) {
                // Overwriting in place keeps the attribute's first position and leaves no
                // duplicate name, which XML forbids.
                entry.second = value;
                return *this;
            }
        m_Attributes.emplace_back(name, value);
        return *this;
    }
    XmlElement& attr(const std::string& name, int value) { return attr(name, std::to_string(value)); }

    XmlElement& text(const std::string& value)
    {
        m_Text = value;
        return *this;
    }

    XmlElement& add(const std::string& tag)
    {
        // Each child has its own heap block, so references handed out earlier stay valid when
        // m_Children grows.
        m_Children.push_back(std::make_unique<XmlElement>(tag));
        return *m_Children.back();
    }

    // A child "Vector" with the given id, made on first use.
    XmlElement& vector(const std::string& id)
    {
        for (auto& child : m_Children)
            if (child->m_Tag == "Vector" && child->attribute("id") == id)
                return *child;
        return add("Vector").attr("id", id);
    }

    // An attribute that is missing and one set to an empty value give the same result.
    std::string attribute(const std::string& name) const
    {
        for (const auto& entry : m_Attributes)
            if (entry.first == name)
                return entry.second;
        return std::string();
    }

    // Tag and attribute names go out unescaped, so they must already be valid XML names.
    void write(std::string& out, int depth = 0) const
    {
        out.append(static_cast<size_t>(depth) * 2, ' ');
        out += "<" + m_Tag;
        for (const auto& entry : m_Attributes)
            out += " " + entry.first + "=\"" + escape(entry.second) + "\"";
        if (m_Children.empty() && m_Text.empty()) {
            out += "/>\n";
            return;
        }
        out += ">";
        // Text is written only when there are no children. It stays on the tag's line, so no
        // indentation gets into the value.
        if (!m_Children.empty()) {
            out += "\n";
            for (const auto& child : m_Children)
                child->write(out, depth + 1);
            out.append(static_cast<size_t>(depth) * 2, ' ');
        } else {
            out += escape(m_Text);
        }
        out += "</" + m_Tag + ">\n";
    }

    // Works character by character, so a<b becomes a&lt;b, and input that is already escaped is
    // escaped again. Apostrophes can stay because attribute values are written in double quotes.
    static std::string escape(const std::string& text)
    {
        std::string out;
        for (char c : text) {
            switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
            }
        }
        return out;
    }

private:
    std::string m_Tag;
    std::vector<std::pair<std::string, std::string>> m_Attributes;
    std::string m_Text;
    std::vector<std::unique_ptr<XmlElement>> m_Children;
};

// The whole document, with the declaration and a comment that says where it comes from.
inline std::string xmlDocument(const XmlElement& root, const std::string& comment)
{
    // The comment is inserted as it is, so it must not contain a double hyphen.
    std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- " + comment + " -->\n";
    root.write(out);
    return out;
}

} // namespace FarwanderData

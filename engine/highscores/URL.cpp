/*
 * Cuts an address into scheme, host and path, and joins them again with a port and a query built
 * from the parameter list. The scheme keeps its slashes and the path loses its leading one, which
 * is why toString puts a "/" only between host and path. Parameters are stored raw and escaped
 * only when the query is written, so callers pass unescaped text.
 */
#include "highscores/URL.h"

#include "core/PropertyNode.h"
#include "core/PropertyValue.h"

namespace VQ2 {

URL::URL() : m_Parameters(std::make_shared<PropertyNode>(std::string(), std::string())) {}

// Delegating creates the parameter node first; the assignment clears and fills it without a null
// check.
URL::URL(const URL& other) : URL()
{
    *this = other;
}

URL& URL::operator=(const URL& other)
{
    // Assigning to itself would otherwise clear the list before it is copied.
    if (this == &other)
        return *this;
    port = other.port;
    host = other.host;
    path = other.path;
    scheme = other.scheme;
    m_Parameters->clear();
    for (const PropertyPtr& parameter : other.m_Parameters->children())
        m_Parameters->add(parameter);
    return *this;
}

URL::~URL() = default;

void URL::parse(const std::string& address)
{
    size_t schemeEnd = address.find("://");
    if (schemeEnd != std::string::npos) {
        schemeEnd += 3;
        while (schemeEnd < address.size() && address[schemeEnd] == '/')
            ++schemeEnd;
    }
    const size_t hostStart = schemeEnd == std::string::npos ? 0 : schemeEnd;
    scheme = schemeEnd == std::string::npos ? std::string() : address.substr(0, schemeEnd);
    const size_t slash = address.find('/', hostStart);
    host = address.substr(hostStart, slash == std::string::npos ? std::string::npos : slash - hostStart);
    path = slash == std::string::npos ? std::string() : address.substr(slash + 1);
}

void URL::addParameter(const std::string& name, const std::string& value)
{
    m_Parameters->addValue(new PropertyValue(name, value, true));
}

void URL::addParameter(const std::string& name, int32_t value)
{
    m_Parameters->addValue(new PropertyValue(name, value, true));
}

std::string URL::getScheme() const
{
    return scheme.empty() ? std::string("http://") : scheme;
}

std::string URL::escape(const std::string& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // A negative char would give an index outside kHex; as unsigned, 0xE9 becomes "%E9".
        const unsigned char byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= 'a' && byte <= 'z') || byte == '_' || byte == '.';
        if (plain) {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
    }
    return out;
}

std::string URL::getQueryString() const
{
    std::string query;
    for (const PropertyPtr& parameter : m_Parameters->children()) {
        // The cast below holds for values only, so nested nodes are left out.
        if (!parameter || !parameter->isValue())
            continue;
        // Even a pair with empty name and value adds "=", so an empty query means that no pair has
        // been written yet.
        if (!query.empty())
            query += '&';
        query += escape(parameter->getName()) + "=" + escape(static_cast<const PropertyValue&>(*parameter).getText());
    }
    return query;
}

std::string URL::toString() const
{
    std::string text = getScheme() + host;
    if (port > 0)
        text += ":" + std::to_string(port);
    text += "/" + path;
    if (m_Parameters->size() > 0)
        text += "?" + getQueryString();
    return text;
}

} // namespace VQ2

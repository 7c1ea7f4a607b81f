#pragma once
// A request address: scheme, host, path and ordered query parameters, parsed from a text and
// written back with the parameters percent-escaped.

#include <cstdint>
#include <memory>
#include <string>

namespace VQ2 {

class PropertyNode;

// Held by value. Copies share the parameter values (not the list that holds them).
class URL {
public:
    URL();
    URL(const URL& other);
    URL& operator=(const URL& other);
    ~URL();

    // Scheme (with "://" and any further "/"), host (up to the next "/", a port included) and
    // path (the rest, a query included); the port and the parameters are left as they are.
    void parse(const std::string& address);
    // A parameter of the same name is replaced and moves to the end.
    void addParameter(const std::string& name, const std::string& value);
    void addParameter(const std::string& name, int32_t value);
    // The scheme, or "http://" when there is none.
    std::string getScheme() const;
    // "name=value" pairs, escaped and joined by "&", in the order of addition.
    std::string getQueryString() const;
    // Every byte but the digits, the ASCII letters, "_" and "." becomes "%" and two upper-case
    // hexadecimal digits.
    static std::string escape(const std::string& text);
    // Scheme, host, ":" and the port when it is above 0, "/", path, and "?" with the query when
    // there are parameters.
    std::string toString() const;

    int32_t port = 0;
    std::string host;
    std::string path;
    std::string scheme;

    const PropertyNode& getParameters() const { return *m_Parameters; }

private:
    std::shared_ptr<PropertyNode> m_Parameters;
};

} // namespace VQ2

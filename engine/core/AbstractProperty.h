#pragma once

#include "core/BaseObject.h"
#include "core/ToStringable.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace VQ2 {

class AbstractProperty;
using PropertyPtr = std::shared_ptr<AbstractProperty>;

// One entry of a property tree: a value, a vector or a node. Entries are always held by shared
// pointers, and one entry may sit in several containers at once.
class AbstractProperty : public BaseObject, public ToStringable {
public:
    enum Kind : int32_t { KindValue = 2, KindVector = 3, KindNode = 4 };

    ~AbstractProperty() override = default;

    // A deep copy.
    virtual PropertyPtr clone() const = 0;
    // Copies another entry into this one, which keeps its identity: containers share the
    // source's entries afterwards. A source of another kind gives only its type name and name.
    virtual void assign(const AbstractProperty& source) = 0;
    // Template inheritance of the data files; a value has nothing to inherit.
    virtual void applySetup() {}

    int32_t getKind() const { return m_Kind; }
    bool isValue() const { return m_Kind == KindValue; }
    bool isVector() const { return m_Kind == KindVector; }
    bool isNode() const { return m_Kind == KindNode; }

    const std::string& getTypeName() const { return m_TypeName; }
    void setTypeName(const std::string& typeName) { m_TypeName = typeName; }
    // The name under which a node files the entry; rename it only while no node holds it.
    const std::string& getName() const { return m_Name; }
    void setName(const std::string& name) { m_Name = name; }

protected:
    AbstractProperty(int32_t kind, const std::string& typeName, const std::string& name)
        : m_Kind(kind), m_TypeName(typeName), m_Name(name)
    {
    }
    AbstractProperty(int32_t kind, std::string&& typeName, std::string&& name)
        : m_Kind(kind), m_TypeName(std::move(typeName)), m_Name(std::move(name))
    {
    }
    AbstractProperty(const AbstractProperty&) = default;
    AbstractProperty& operator=(const AbstractProperty&) = default;

    // The common part of assign. The kind stays: it always tells the entry's own class.
    void assignHeader(const AbstractProperty& source)
    {
        m_TypeName = source.m_TypeName;
        m_Name = source.m_Name;
    }

    int32_t m_Kind;
    std::string m_TypeName;
    std::string m_Name;
};

// Readers of values: the caller has checked that the key exists. An entry that is not a value
// gives 0, false or the empty text.
int32_t propertyToInt(const AbstractProperty& property);
float propertyToFloat(const AbstractProperty& property);
// True unless the text is empty or exactly "false".
bool propertyToBool(const AbstractProperty& property);
std::string propertyToString(const AbstractProperty& property);

} // namespace VQ2

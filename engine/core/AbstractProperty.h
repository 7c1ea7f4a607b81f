#pragma once

#include "core/BaseObject.h"
#include "core/ToStringable.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace VQ2 {

class AbstractProperty;
using PropertyPtr = std::shared_ptr<AbstractProperty>;

// An entry's name or type name, which entries share instead of each keeping its own copy: the
// empty text and the common value types have one each for the whole run, and a reader hands one
// to all the attributes or elements of a name it reads. The text is freed with the last holder.
class PropertyText {
public:
    PropertyText() : m_Record(emptyRecord()) {}
    explicit PropertyText(const std::string& text);
    explicit PropertyText(std::string&& text);
    PropertyText(const PropertyText& other) : m_Record(retain(other.m_Record)) {}
    PropertyText(PropertyText&& other) noexcept : m_Record(std::exchange(other.m_Record, emptyRecord())) {}
    PropertyText& operator=(PropertyText other) noexcept
    {
        std::swap(m_Record, other.m_Record);
        return *this;
    }
    ~PropertyText() { release(m_Record); }

    const std::string& text() const { return m_Record->text; }

    // The shared text and its count of holders.
    struct Record {
        std::atomic<int32_t> count{1};
        bool lasting = false; // one of the names kept for the whole run; never counted
        std::string text;
    };

private:
    friend class AbstractProperty;

    static Record* emptyRecord();
    static Record* retain(Record* record)
    {
        if (!record->lasting)
            record->count.fetch_add(1, std::memory_order_relaxed);
        return record;
    }
    static void release(Record* record)
    {
        if (!record->lasting && record->count.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete record;
    }
    // Gives the record up to the caller, who releases it.
    Record* take() { return std::exchange(m_Record, emptyRecord()); }

    Record* m_Record;
};

// One entry of a property tree: a value, a vector or a node. Entries are always held by shared
// pointers, and one entry may sit in several containers at once.
class AbstractProperty : public BaseObject, public ToStringable {
public:
    enum Kind : int32_t { KindValue = 2, KindVector = 3, KindNode = 4 };

    ~AbstractProperty() override { PropertyText::release(typeRecord()); }

    // A deep copy.
    virtual PropertyPtr clone() const = 0;
    // Copies another entry into this one, which keeps its identity: containers share the
    // source's entries afterwards. A source of another kind gives only its type name and name.
    virtual void assign(const AbstractProperty& source) = 0;
    // Template inheritance of the data files; a value has nothing to inherit.
    virtual void applySetup() {}

    int32_t getKind() const { return int32_t(m_TypeAndKind & kKindBits); }
    bool isValue() const { return getKind() == KindValue; }
    bool isVector() const { return getKind() == KindVector; }
    bool isNode() const { return getKind() == KindNode; }

    const std::string& getTypeName() const { return typeRecord()->text; }
    void setTypeName(const std::string& typeName) { setTypeRecord(PropertyText(typeName)); }
    // The name, shared rather than copied.
    const PropertyText& sharedName() const { return m_Name; }
    // The type name, shared rather than copied.
    PropertyText sharedTypeName() const
    {
        PropertyText shared;
        shared.m_Record = PropertyText::retain(typeRecord());
        return shared;
    }
    // The name under which a node files the entry; rename it only while no node holds it.
    const std::string& getName() const { return m_Name.text(); }
    void setName(const std::string& name) { m_Name = PropertyText(name); }

protected:
    AbstractProperty(int32_t kind, const std::string& typeName, const std::string& name)
        : AbstractProperty(kind, PropertyText(typeName), PropertyText(name))
    {
    }
    AbstractProperty(int32_t kind, std::string&& typeName, std::string&& name)
        : AbstractProperty(kind, PropertyText(std::move(typeName)), PropertyText(std::move(name)))
    {
    }
    AbstractProperty(int32_t kind, PropertyText&& typeName, PropertyText&& name)
        : m_TypeAndKind(reinterpret_cast<uintptr_t>(typeName.take()) | uintptr_t(kind)), m_Name(std::move(name))
    {
    }
    AbstractProperty(const AbstractProperty& other)
        : BaseObject(other), ToStringable(other),
          m_TypeAndKind(reinterpret_cast<uintptr_t>(PropertyText::retain(other.typeRecord())) |
                        (other.m_TypeAndKind & kKindBits)),
          m_Name(other.m_Name)
    {
    }
    AbstractProperty& operator=(const AbstractProperty& other)
    {
        assignHeader(other);
        return *this;
    }

    // The common part of assign. The kind stays: it always tells the entry's own class.
    void assignHeader(const AbstractProperty& source)
    {
        setTypeRecord(source.sharedTypeName());
        m_Name = source.m_Name;
    }

private:
    // The kind sits in the low bits of the type name's record, whose address is a multiple of 8:
    // with the shared names, a value entry and its shared-pointer counts take 112 bytes.
    static constexpr uintptr_t kKindBits = 7;
    static_assert(alignof(PropertyText::Record) > kKindBits, "a record's address leaves the kind's bits free");

    PropertyText::Record* typeRecord() const
    {
        return reinterpret_cast<PropertyText::Record*>(m_TypeAndKind & ~kKindBits);
    }
    void setTypeRecord(PropertyText&& typeName)
    {
        PropertyText::Record* old = typeRecord();
        m_TypeAndKind = reinterpret_cast<uintptr_t>(typeName.take()) | (m_TypeAndKind & kKindBits);
        PropertyText::release(old);
    }

    uintptr_t m_TypeAndKind;

protected:
    PropertyText m_Name;
};

// Readers of values: the caller has checked that the key exists. An entry that is not a value
// gives 0, false or the empty text.
int32_t propertyToInt(const AbstractProperty& property);
float propertyToFloat(const AbstractProperty& property);
// True unless the text is empty or exactly "false".
bool propertyToBool(const AbstractProperty& property);
std::string propertyToString(const AbstractProperty& property);

} // namespace VQ2

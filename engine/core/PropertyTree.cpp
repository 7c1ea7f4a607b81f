/*
 * Keeps trees of named, typed entries whose data is text: a value holds one text, a vector an
 * ordered list, a node a list looked up by name. Numbers and flags are stored as text and
 * converted on each read. A node's list holds the order; past a size limit a name index joins it,
 * and both must then change together. clone() copies the whole tree below an entry, while assign()
 * shares the child objects. applySetup() walks a tree and fills nodes from named setups, so the
 * lookup must be installed with setSetupLookup() before it.
 */
#include "core/PropertyTree.h"

#include "core/Conversions.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace VQ2 {

// --- type names ---

namespace {

// The type names that most entries carry, and the name of a node's text, kept for the whole run;
// index 0 is the empty text.
const char* const kLastingTexts[] = {"", "Integer", "String", "Float", "Double", "Boolean", "Vector", "value"};
// Counted from the table, so a new text needs just its entry there and, if it is longer than seven
// characters, a higher limit in lastingText().
constexpr size_t kLastingTextCount = sizeof kLastingTexts / sizeof kLastingTexts[0];

// The records sit inside one object that is never moved or freed, so a pointer to one of them
// stays valid for the whole run.
struct LastingTexts {
    PropertyText::Record records[kLastingTextCount];

    LastingTexts()
    {
        for (size_t i = 0; i < kLastingTextCount; ++i) {
            records[i].lasting = true;
            records[i].text = kLastingTexts[i];
        }
    }
};

// Built on first use, so a static in another source file can create entries before this file's own
// statics are set up.
LastingTexts& lastingTexts()
{
    // Never destroyed: entries held by statics may outlive any destruction order.
    static LastingTexts* names = new LastingTexts();
    return *names;
}

// The lasting record of that text; null when it has none.
PropertyText::Record* lastingText(const std::string& text)
{
    // The longest lasting texts, "Integer" and "Boolean", have seven characters, so longer texts
    // skip the comparisons. A longer text added to the table would not be found until this limit
    // is raised.
    if (text.size() > 7)
        return nullptr;
    LastingTexts& names = lastingTexts();
    for (PropertyText::Record& record : names.records)
        if (record.text == text)
            return &record;
    return nullptr;
}

} // namespace

// Relies on the empty text staying at index 0 of the table.
PropertyText::Record* PropertyText::emptyRecord()
{
    static Record* const empty = &lastingTexts().records[0];
    return empty;
}

// Texts outside the table get a new record each time: two handles made separately from "speed"
// hold two records, and sharing comes from passing on an existing handle.
PropertyText::PropertyText(const std::string& text) : m_Record(lastingText(text))
{
    if (!m_Record) {
        m_Record = new Record();
        m_Record->text = text;
    }
}

// The lookup only reads the text, so it is still whole when it is moved into a new record. When a
// lasting record matches, the caller's string is left as it was.
PropertyText::PropertyText(std::string&& text) : m_Record(lastingText(text))
{
    if (!m_Record) {
        m_Record = new Record();
        m_Record->text = std::move(text);
    }
}

// --- readers ---

namespace {

// Nodes and vectors have no text of their own and read as empty, so the readers below need no
// check of the entry's kind.
const std::string& valueText(const AbstractProperty& property)
{
    static const std::string kEmpty;
    const auto* value = dynamic_cast<const PropertyValue*>(&property);
    return value ? value->getText() : kEmpty;
}

} // namespace

int32_t propertyToInt(const AbstractProperty& property)
{
    return stringToInt(valueText(property));
}

float propertyToFloat(const AbstractProperty& property)
{
    return stringToFloat(valueText(property));
}

// Only the empty text and exactly "false" are false; "0" and "False" both read as true.
bool propertyToBool(const AbstractProperty& property)
{
    const std::string& text = valueText(property);
    return !text.empty() && text != "false";
}

std::string propertyToString(const AbstractProperty& property)
{
    return valueText(property);
}

// --- PropertyValue ---

PropertyValue::PropertyValue(const std::string& name, int32_t value, bool untyped)
    : AbstractProperty(KindValue, untyped ? std::string() : std::string("Integer"), name), m_Text(intToString(value))
{
}

// Unlike the integer constructor, this one leaves the type name empty, so the entry counts as
// untyped.
PropertyValue::PropertyValue(const std::string& name, double value)
    : AbstractProperty(KindValue, std::string(), name), m_Text(doubleToString(value, -1, true))
{
}

PropertyValue::PropertyValue(const std::string& name, const std::string& text, bool untyped)
    : AbstractProperty(KindValue, untyped ? std::string() : std::string("String"), name), m_Text(text)
{
}

// A null text is stored as the empty text.
PropertyValue::PropertyValue(const std::string& name, const char* text, bool untyped)
    : PropertyValue(name, std::string(text ? text : ""), untyped)
{
}

PropertyValue::PropertyValue(const std::string& name, const std::string& typeName, const std::string& text)
    : AbstractProperty(KindValue, typeName, name), m_Text(text)
{
}

PropertyValue::PropertyValue(const std::string& name, const std::string& typeName, const char* text)
    : PropertyValue(name, typeName, std::string(text ? text : ""))
{
}

// Without this overload, a call with two literals after the name would be ambiguous between the
// constructor ending in bool and the one taking a string type name, since a pointer also converts
// to bool.
PropertyValue::PropertyValue(const std::string& name, const char* typeName, const char* text)
    : PropertyValue(name, std::string(typeName ? typeName : ""), std::string(text ? text : ""))
{
}

PropertyPtr PropertyValue::clone() const
{
    return std::make_shared<PropertyValue>(m_Name, sharedTypeName(), std::string(m_Text));
}

// The header is taken from a source of any kind, but the text only from another value; otherwise
// the old text stays under the new header.
void PropertyValue::assign(const AbstractProperty& source)
{
    assignHeader(source);
    if (const auto* value = dynamic_cast<const PropertyValue*>(&source))
        m_Text = value->m_Text;
}

// --- PropertyVector ---

PropertyVector::PropertyVector(const std::string& name) : AbstractProperty(KindVector, "Vector", name) {}

PropertyVector::PropertyVector(std::string&& name)
    : AbstractProperty(KindVector, std::string("Vector"), std::move(name))
{
}

// Takes over an existing name handle, so entries of one name can share a record; the type name
// resolves to the lasting "Vector" record.
PropertyVector::PropertyVector(PropertyText name)
    : AbstractProperty(KindVector, PropertyText(std::string("Vector")), std::move(name))
{
}

PropertyPtr PropertyVector::clone() const
{
    auto copy = std::make_shared<PropertyVector>(std::string());
    copy->assignHeader(*this);
    copy->m_Elements.reserve(m_Elements.size());
    // An empty slot is copied as an empty slot, so each element keeps its index in the copy.
    for (const PropertyPtr& element : m_Elements)
        copy->add(element ? element->clone() : PropertyPtr());
    return copy;
}

void PropertyVector::assign(const AbstractProperty& source)
{
    if (&source == this)
        return;
    assignHeader(source);
    // Copies the pointers, not the elements: a later change to an element shows in both vectors.
    // Use clone() for an independent copy.
    if (const auto* vector = dynamic_cast<const PropertyVector*>(&source))
        m_Elements = vector->m_Elements;
}

void PropertyVector::applySetup()
{
    // A copy of the list: a setup may change the vector it walks.
    const VQVector<PropertyPtr> elements = m_Elements;
    // The copied list also owns its elements, so one that a setup takes out of the vector stays
    // alive until the walk ends.
    for (const PropertyPtr& element : elements)
        if (element)
            element->applySetup();
}

// Accepts null entries and repeated names, unlike a node. The returned reference is the slot in
// the list, so do not keep it across later changes to the list.
const PropertyPtr& PropertyVector::add(const PropertyPtr& entry)
{
    return *m_Elements.push_back(entry);
}

std::shared_ptr<PropertyVector> PropertyVector::addVector(const std::string& name)
{
    auto vector = std::make_shared<PropertyVector>(name);
    add(vector);
    return vector;
}

std::shared_ptr<PropertyNode> PropertyVector::addNode(const std::string& name, const std::string& typeName)
{
    auto node = std::make_shared<PropertyNode>(name, typeName);
    add(node);
    return node;
}

// Takes ownership of the pointer, which must come from new and must not be deleted or passed in
// again by the caller. Null adds nothing and returns an empty pointer.
std::shared_ptr<PropertyValue> PropertyVector::addValue(PropertyValue* value)
{
    std::shared_ptr<PropertyValue> owned(value);
    if (owned)
        add(owned);
    return owned;
}

std::shared_ptr<PropertyValue> PropertyVector::addBool(bool value)
{
    auto entry = std::make_shared<PropertyValue>(std::string(), "Boolean", value ? "true" : "false");
    add(entry);
    return entry;
}

void PropertyVector::clear()
{
    m_Elements.clear();
}

PropertyPtr PropertyVector::at(int32_t index) const
{
    if (index < 0 || index >= m_Elements.size())
        return PropertyPtr();
    return m_Elements[index];
}

// Empty for an index out of range, for an empty slot and for an element that is not a node.
std::shared_ptr<PropertyNode> PropertyVector::getNodeAt(int32_t index) const
{
    return std::dynamic_pointer_cast<PropertyNode>(at(index));
}

// --- PropertyNode ---

PropertyNode::PropertyNode(const std::string& name, const std::string& typeName)
    : AbstractProperty(KindNode, typeName, name)
{
}

// The base class takes the type name before the name, the reverse of the order here.
PropertyNode::PropertyNode(std::string&& name, std::string&& typeName)
    : AbstractProperty(KindNode, std::move(typeName), std::move(name))
{
}

PropertyNode::PropertyNode(PropertyText name, PropertyText typeName)
    : AbstractProperty(KindNode, std::move(typeName), std::move(name))
{
}

PropertyPtr PropertyNode::clone() const
{
    auto copy = std::make_shared<PropertyNode>(m_Name, sharedTypeName());
    copy->reserve(m_Children.size());
    // add() refuses null entries, so the children are cloned without a check; it also builds the
    // copy's index once the copy is large enough.
    for (const PropertyPtr& child : m_Children)
        copy->add(child->clone());
    return copy;
}

void PropertyNode::assign(const AbstractProperty& source)
{
    if (&source == this)
        return;
    assignHeader(source);
    if (const auto* node = dynamic_cast<const PropertyNode*>(&source)) {
        m_Children = node->m_Children;
        // The index has to follow the list: a copied one names the same shared entries, and if the
        // source has none the old one must go, as it would still name the former children.
        m_Index = node->m_Index ? std::make_unique<NameIndex>(*node->m_Index) : nullptr;
    }
}

// The result points into the index when there is one and into the list otherwise, so it holds only
// until the next change. add() depends on the second case to erase through it.
const PropertyPtr* PropertyNode::findEntry(const std::string& name) const
{
    if (m_Index) {
        auto found = m_Index->find(name);
        return found == m_Index->end() ? nullptr : &found->second;
    }
    for (const PropertyPtr& child : m_Children)
        if (child->getName() == name)
            return &child;
    return nullptr;
}

// Compares addresses, not names, and stops right after the erase because the loop's pointer is no
// longer valid then.
void PropertyNode::eraseChild(const AbstractProperty* entry)
{
    for (PropertyPtr* child = m_Children.begin(); child != m_Children.end(); ++child) {
        if (child->get() == entry) {
            m_Children.erase(child);
            return;
        }
    }
}

void PropertyNode::buildIndex()
{
    m_Index = std::make_unique<NameIndex>();
    // Room for twice the present entries, so the additions that follow do not make the table grow
    // at once.
    m_Index->reserve(static_cast<size_t>(m_Children.size()) * 2);
    for (const PropertyPtr& child : m_Children)
        m_Index->emplace(child->getName(), child);
}

namespace {

PropertyNode::SetupLookup& setupLookup()
{
    static PropertyNode::SetupLookup lookup;
    return lookup;
}

// The nodes whose setups are being applied on this thread: a node that a setup makes its own
// descendant is not walked again.
thread_local std::vector<const PropertyNode*> t_SetupPath;

} // namespace

// Hands back the former lookup, so a caller can install one for a while and then restore it.
PropertyNode::SetupLookup PropertyNode::setSetupLookup(SetupLookup lookup)
{
    SetupLookup previous = std::move(setupLookup());
    setupLookup() = std::move(lookup);
    return previous;
}

void PropertyNode::applySetup()
{
    // Without this, a node reached again through its own descendants would recurse without end.
    if (std::find(t_SetupPath.begin(), t_SetupPath.end(), this) != t_SetupPath.end())
        return;
    static const std::string kSetup = "setup";
    if (const PropertyPtr* found = findEntry(kSetup)) {
        // A copy of the text, because the removal on the next line may destroy the entry. Removing
        // it first also means that applying setups again does not resolve this name a second time.
        const std::string setupName = propertyToString(**found);
        remove(kSetup);
        if (!setupName.empty()) {
            // With no lookup installed, or a name it does not know, the node ends up without its
            // setup entry and its children are not walked.
            const std::shared_ptr<PropertyNode> setup = setupLookup() ? setupLookup()(setupName) : nullptr;
            if (!setup)
                return;
            // The same entry objects, after the node's own; the node's own always win.
            const VQVector<PropertyPtr> inherited = setup->m_Children;
            // A node {setup: "x", a: 5} with a setup {a: 1, b: 2} becomes {a: 5, b: 2}. The b is
            // the setup's own object, so changing it here changes the setup too.
            for (const PropertyPtr& entry : inherited)
                if (entry && !hasProperty(entry->getName()))
                    add(entry);
        }
    }
    // The early returns all lie above this line, which keeps each push paired with the pop below.
    t_SetupPath.push_back(this);
    // A copy of the list: a setup may change the node it walks.
    const VQVector<PropertyPtr> children = m_Children;
    for (const PropertyPtr& child : children)
        if (child)
            child->applySetup();
    t_SetupPath.pop_back();
}

// Names are unique in a node: an entry of the same name is replaced, and the new one goes to the
// end. Adding a new b to a, b, c gives a, c, b. A null entry changes nothing and returns a
// reference to an empty pointer.
const PropertyPtr& PropertyNode::add(const PropertyPtr& entry)
{
    static const PropertyPtr kNone;
    if (!entry)
        return kNone;
    // Keep the entry alive through the removal of an equal name that may be this very entry.
    PropertyPtr held = entry;
    if (m_Index) {
        // One lookup: a new name is entered at once, a known one has its old entry taken out.
        auto slot = m_Index->try_emplace(held->getName(), held);
        if (!slot.second) {
            // The index is switched to the new entry first, while old keeps the former one alive
            // until it is found in the list. This must come before the push below: when the same
            // object is added again, its earlier slot is the one to go.
            const PropertyPtr old = std::exchange(slot.first->second, held);
            eraseChild(old.get());
        }
    } else if (const PropertyPtr* old = findEntry(held->getName())) {
        // Without an index, findEntry() returned a slot of m_Children itself, which is what makes
        // this cast and erase valid.
        m_Children.erase(const_cast<PropertyPtr*>(old));
    }
    const PropertyPtr& added = *m_Children.push_back(std::move(held));
    // Built after the push, so it covers the new entry as well. Later removals do not drop it,
    // even when the list falls back under the limit.
    if (!m_Index && m_Children.size() > kIndexedSize)
        buildIndex();
    return added;
}

std::shared_ptr<PropertyVector> PropertyNode::addVector(const std::string& name)
{
    auto vector = std::make_shared<PropertyVector>(name);
    add(vector);
    return vector;
}

// Always makes a new node: a second call with the same name replaces the first node, along with
// its children, instead of returning it.
std::shared_ptr<PropertyNode> PropertyNode::addNode(const std::string& name, const std::string& typeName)
{
    auto node = std::make_shared<PropertyNode>(name, typeName);
    add(node);
    return node;
}

std::shared_ptr<PropertyValue> PropertyNode::addValue(PropertyValue* value)
{
    std::shared_ptr<PropertyValue> owned(value);
    if (owned)
        add(owned);
    return owned;
}

// Replaces the entry instead of changing it, so a pointer obtained earlier still shows the old
// value.
std::shared_ptr<PropertyValue> PropertyNode::setBool(const std::string& name, bool value, bool untyped)
{
    auto entry = std::make_shared<PropertyValue>(name, untyped ? "" : "Boolean", value ? "true" : "false");
    add(entry);
    return entry;
}

void PropertyNode::remove(const std::string& name)
{
    const PropertyPtr* found = findEntry(name);
    if (!found)
        return;
    // The entry by identity: the list and the index always name the same one.
    const PropertyPtr entry = *found;
    // With an index, found points into it and is invalid after this erase; the pointer copied
    // above is what eraseChild() then looks for.
    if (m_Index)
        m_Index->erase(name);
    eraseChild(entry.get());
}

void PropertyNode::clear()
{
    // Both go together, since an index left behind would still find the removed entries. The node
    // searches its list again until it outgrows the limit once more.
    m_Index.reset();
    m_Children.clear();
}

PropertyPtr PropertyNode::getProperty(const std::string& name) const
{
    const PropertyPtr* found = findEntry(name);
    return found ? *found : PropertyPtr();
}

// Empty both when the name is absent and when its entry is of another kind; getNode() and
// getVector() behave the same way.
std::shared_ptr<PropertyValue> PropertyNode::getValue(const std::string& name) const
{
    return std::dynamic_pointer_cast<PropertyValue>(getProperty(name));
}

std::shared_ptr<PropertyNode> PropertyNode::getNode(const std::string& name) const
{
    return std::dynamic_pointer_cast<PropertyNode>(getProperty(name));
}

std::shared_ptr<PropertyVector> PropertyNode::getVector(const std::string& name) const
{
    return std::dynamic_pointer_cast<PropertyVector>(getProperty(name));
}

// An absent name yields one shared entry with empty text, so callers need no null check but cannot
// tell it from a present empty value. The reference to a real entry lasts only as long as that
// entry does.
const AbstractProperty& PropertyNode::getPropertyRef(const std::string& name) const
{
    static const PropertyValue kAbsent{std::string(), std::string(), std::string()};
    const PropertyPtr* found = findEntry(name);
    return found ? static_cast<const AbstractProperty&>(**found) : static_cast<const AbstractProperty&>(kAbsent);
}

std::string PropertyNode::getString(const std::string& name) const
{
    return propertyToString(getPropertyRef(name));
}

bool PropertyNode::getBool(const std::string& name) const
{
    const PropertyPtr* found = findEntry(name);
    return found && propertyToBool(**found);
}

// The list must end with a null pointer. With {"left", "right", null}, the text "right" gives 1,
// while "Right" gives the default because case counts. An entry that is not a value reads as empty
// text.
int32_t PropertyNode::getEnumIndex(const std::string& name, const char* const* list, int32_t defaultIndex) const
{
    const PropertyPtr* found = findEntry(name);
    if (!found || !list)
        return defaultIndex;
    const std::string& text = valueText(**found);
    for (int32_t i = 0; list[i]; ++i)
        if (text == list[i])
            return i;
    return defaultIndex;
}

} // namespace VQ2

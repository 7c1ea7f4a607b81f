/*
 * Keeps a ranked list of scores and moves it between memory and a property tree. Loading trusts
 * the stored order and does not sort, while adding an entry finds its rank by comparing against
 * the entries from the front. Saving writes the fields that loading reads back.
 */
#include "highscores/HighScoreTable.h"

#include "app/Application.h"
#include "core/PropertyNode.h"
#include "core/PropertyValue.h"
#include "core/PropertyVector.h"
#include "script/ObjectFactory.h"

namespace VQ2 {

std::shared_ptr<HighScoreTable> HighScoreTable::load(PropertyNode& node, bool* leftOut)
{
    auto table = std::make_shared<HighScoreTable>();
    if (node.hasProperty("lastscore"))
        table->lastScore = propertyToInt(node.getPropertyRef("lastscore"));
    if (node.hasProperty("uid"))
        table->uid = propertyToInt(node.getPropertyRef("uid"));
    if (node.hasProperty("maxentries"))
        table->maxEntries = propertyToInt(node.getPropertyRef("maxentries"));
    const std::shared_ptr<PropertyVector> stored = node.getVector("entries");
    Application* application = getApplication();
    ObjectFactory* registry = application ? application->getObjectFactory() : nullptr;
    // A missing vector does not set leftOut, because saving writes none for an empty table.
    if (!stored)
        return table;
    for (int32_t i = 0; i < stored->size(); ++i) {
        const std::shared_ptr<PropertyNode> element = stored->getNodeAt(i);
        std::shared_ptr<HighScoreEntry> entry;
        // With no registry, each element counts as left out. An object of another class does too,
        // since the cast gives null.
        if (element && registry && HighScoreEntry::isComplete(*element))
            entry = std::dynamic_pointer_cast<HighScoreEntry>(registry->createSharedFromNode(element.get()));
        // leftOut is only ever set to true here, so the caller must initialise it.
        if (entry)
            table->entries.push_back(entry);
        else if (leftOut)
            *leftOut = true;
    }
    return table;
}

void HighScoreTable::save(PropertyNode& node)
{
    node.addValue(new PropertyValue("maxentries", maxEntries, true));
    node.addValue(new PropertyValue("lastscore", lastScore, true));
    node.addValue(new PropertyValue("uid", uid, true));
    if (entries.empty())
        return;
    const std::shared_ptr<PropertyVector> stored = node.addVector("entries");
    for (const HighScoreEntryPtr& entry : entries)
        if (entry)
            entry->writeToProperties(*stored->addNode(std::string(), std::string()));
}

int32_t HighScoreTable::addEntry(const HighScoreEntryPtr& entry)
{
    if (!entry)
        return lastScore = -1;
    const bool limited = maxEntries > 0;
    for (int32_t i = 0; i < entries.size(); ++i) {
        // A tie does not continue, so a new entry goes ahead of an equal one. An empty slot also
        // stops the search.
        if (entries[i] && entry->compare(*entries[i]) < 0)
            continue;
        entries.insert(entries.begin() + i, entry);
        // The new entry went in before an existing one, so the last entry is never the new one.
        // With maxEntries 3 and three entries, inserting at position 1 makes four, drops the old
        // third and answers 1.
        if (limited && entries.size() > maxEntries)
            entries.pop_back();
        return lastScore = i;
    }
    if (!limited || entries.size() < maxEntries) {
        entries.push_back(entry);
        return lastScore = entries.size() - 1;
    }
    return lastScore = -1;
}

} // namespace VQ2

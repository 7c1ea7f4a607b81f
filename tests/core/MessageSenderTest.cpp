/*
 * Checks how a sender queues messages and hands them to its listeners, above all when a listener
 * changes things in the middle of a delivery. Listeners write what they hear into a shared
 * journal, whose order shows who was called and when. Their react hook then sends, adds, removes
 * or destroys from inside the running pass. A send during a pass only queues its message, and the
 * outer send delivers it before it returns. The last tests cover typed access to message payloads
 * and the values that scroll data and key strokes derive from their input.
 */
#include "core/MessageSender.h"
#include "core/Message.h"
#include "core/iMessageListener.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace VQ2;

namespace {

// Writes "<name>:<id>" into a shared journal for every message, then runs its reaction.
class JournalListener : public iMessageListener {
public:
    JournalListener(std::string name, std::vector<std::string>& journal) : m_Name(std::move(name)), m_Journal(journal)
    {
    }
    void onMessage(const Message& message) override
    {
        // Written before the reaction runs, so whatever the reaction causes comes later in the
        // journal.
        m_Journal.push_back(m_Name + ":" + std::to_string(message.id));
        // Most listeners have no reaction, and calling an empty std::function would throw.
        if (react)
            react(message);
    }
    std::function<void(const Message&)> react;

private:
    std::string m_Name;
    // Only a reference, so the journal must outlive the listener; the tests declare it first.
    std::vector<std::string>& m_Journal;
};

using Journal = std::vector<std::string>;

} // namespace

TEST(MessageSender, DeliversToEveryListenerInRegistrationOrder)
{
    Journal journal;
    // Locals die in reverse order, so the listeners declared below leave the sender while it still
    // exists.
    MessageSender sender;
    JournalListener a("a", journal), b("b", journal), c("c", journal);
    // Registered out of alphabetical order, so that the journal can tell registration order from
    // an order by name.
    sender.addListener(&b);
    sender.addListener(&a);
    sender.addListener(&c);
    sender.addListener(&a); // already present: not added twice
    sender.send(Message(1));
    EXPECT_EQ(journal, (Journal{"b:1", "a:1", "c:1"}));
    EXPECT_EQ(sender.queuedCount(), 0u);
}

TEST(MessageSender, WithoutListenersTheQueueEndsEmpty)
{
    MessageSender sender;
    // With nobody to hear it the message must still leave the queue, or a listener added later
    // would receive it.
    sender.send(Message(MSG_CLOSE, std::make_shared<CancelMessage>()));
    EXPECT_EQ(sender.queuedCount(), 0u);
    EXPECT_FALSE(sender.isDelivering());
}

TEST(MessageSender, AMessageSentDuringADeliveryFollowsInTheSamePassToEveryone)
{
    Journal journal;
    MessageSender sender;
    JournalListener a("a", journal), b("b", journal);
    bool returnedAtOnce = false;
    a.react = [&](const Message& message) {
        // Message 2 comes back to this same listener; without the check it would send again
        // without end.
        if (message.id != 1)
            return;
        sender.send(Message(2));
        // Not delivered yet: the running pass takes it after the current message.
        returnedAtOnce = journal.size() == 1;
    };
    sender.addListener(&a);
    sender.addListener(&b);
    sender.send(Message(1));
    EXPECT_TRUE(returnedAtOnce);
    // Had the inner send delivered at once, a:2 would stand before b:1.
    EXPECT_EQ(journal, (Journal{"a:1", "b:1", "a:2", "b:2"}));
}

TEST(MessageSender, ListenersCanWriteIntoThePayloadForTheSender)
{
    MessageSender sender;
    Journal journal;
    JournalListener refuser("r", journal);
    // The message is const but shares its payload, so a listener can answer through it. dataAs
    // gives an empty pointer for another payload type, hence the check.
    refuser.react = [](const Message& message) {
        if (auto request = message.dataAs<CancelMessage>())
            request->cancelled = true;
    };
    auto request = std::make_shared<CancelMessage>();
    sender.send(Message(MSG_CLOSE, request));
    // Nobody was listening to the first send, so the request still holds its default.
    EXPECT_FALSE(request->cancelled);
    sender.addListener(&refuser);
    sender.send(Message(MSG_CLOSE, request));
    EXPECT_TRUE(request->cancelled);
}

TEST(MessageSender, AListenerAddedDuringAPassHearsFromTheNextPassOn)
{
    Journal journal;
    MessageSender sender;
    JournalListener a("a", journal), late("late", journal);
    a.react = [&](const Message& message) {
        if (message.id == 1) {
            sender.addListener(&late);
            // The second call comes while the first addition is still waiting for the pass to end;
            // it must not lead to a double entry, as the count of 2 at the end shows.
            sender.addListener(&late);
            // Message 2 belongs to the running pass, so "late" misses it even though it was added
            // before the send.
            sender.send(Message(2));
        }
    };
    sender.addListener(&a);
    sender.send(Message(1));
    EXPECT_EQ(journal, (Journal{"a:1", "a:2"}));
    sender.send(Message(3));
    EXPECT_EQ(journal.back(), "late:3");
    EXPECT_EQ(sender.listeners().size(), 2u);
}

TEST(MessageSender, AListenerRemovedDuringAPassIsNotCalledAgain)
{
    Journal journal;
    MessageSender sender;
    JournalListener a("a", journal), b("b", journal);
    a.react = [&](const Message& message) {
        if (message.id == 1) {
            // At this moment b still has message 1 ahead of it. Removal counts at once, so b hears
            // neither 1 nor 2.
            sender.removeListener(&b);
            sender.send(Message(2));
        }
    };
    sender.addListener(&a);
    sender.addListener(&b);
    sender.send(Message(1));
    EXPECT_EQ(journal, (Journal{"a:1", "a:2"}));
    EXPECT_EQ(sender.listeners(), (std::vector<iMessageListener*>{&a}));
}

TEST(MessageSender, AListenerDestroyedDuringAPassIsNotCalledAgain)
{
    Journal journal;
    MessageSender sender;
    JournalListener a("a", journal);
    auto doomed = std::make_unique<JournalListener>("doomed", journal);
    a.react = [&](const Message& message) {
        if (message.id == 1) {
            // Destroying the listener also takes it out of the sender. The running pass must not
            // touch the old pointer again, neither for message 1 nor for message 2.
            doomed.reset();
            sender.send(Message(2));
        }
    };
    sender.addListener(&a);
    sender.addListener(doomed.get());
    sender.send(Message(1));
    EXPECT_EQ(journal, (Journal{"a:1", "a:2"}));
    EXPECT_EQ(sender.listeners().size(), 1u);
}

TEST(MessageSender, ARemovedAndReaddedListenerWaitsForTheNextPass)
{
    Journal journal;
    MessageSender sender;
    JournalListener a("a", journal);
    a.react = [&](const Message& message) {
        if (message.id == 1) {
            // Coming back makes the listener a new one: it keeps its place for later passes but
            // misses message 2, which belongs to this pass. Message 3 starts a new pass and
            // reaches it.
            sender.removeListener(&a);
            sender.addListener(&a);
            sender.send(Message(2));
        }
    };
    sender.addListener(&a);
    sender.send(Message(1));
    sender.send(Message(3));
    EXPECT_EQ(journal, (Journal{"a:1", "a:3"}));
}

TEST(MessageSender, ADestroyedListenerLeavesEverySender)
{
    MessageSender first, second;
    {
        Journal journal;
        JournalListener a("a", journal);
        // One listener may be registered with several senders, and its end must clear it from all
        // of them, or a sender would keep a dangling pointer.
        first.addListener(&a);
        second.addListener(&a);
    }
    EXPECT_TRUE(first.listeners().empty());
    EXPECT_TRUE(second.listeners().empty());
}

TEST(Message, TypedAccessSharesThePayloadOrGivesNothing)
{
    auto mouse = std::make_shared<MouseMessageData>(3.0f, 4.0f, MOUSE_LEFT);
    Message message(MSG_LEFT_DOWN, mouse);
    Message copy = message;
    EXPECT_EQ(copy.mouseData(), mouse);
    // The pointer that mouseData returned in the check above was a temporary and no longer counts.
    EXPECT_EQ(mouse.use_count(), 3); // the two messages and the local
    EXPECT_FALSE(message.keyboardData());
    EXPECT_FALSE(message.boolData());
    EXPECT_FALSE(Message(MSG_MOUSE_LEAVE).mouseData());
    // The first check asks whether there is a payload, the second what it holds; a stored false
    // must not look like a missing payload.
    EXPECT_TRUE(boolMessage(MSG_ACTIVATE, false).boolData());
    EXPECT_FALSE(boolMessage(MSG_ACTIVATE, false).boolData()->value);
}

TEST(Message, ScrollDataKeepsDirectionAndSize)
{
    const ScrollMessageData down(-2.0f);
    EXPECT_FLOAT_EQ(down.magnitude, 2.0f);
    EXPECT_FALSE(down.up);
    // Zero has no direction and counts as up.
    const ScrollMessageData none(0.0f);
    EXPECT_TRUE(none.up);
}

TEST(KeyStroke, CarriesLowerCaseTextAndComparesByTextAndKeyCode)
{
    const KeyStroke upper('A');
    EXPECT_EQ(upper.text, "a");
    EXPECT_TRUE(upper.hasText);
    EXPECT_EQ(upper, KeyStroke('a'));
    // The text is "a" in both, but a different key code makes the strokes unequal.
    EXPECT_NE(KeyStroke('a'), KeyStroke('a', 5));
    // Character 0 stands for a key that types nothing, so the key code alone describes it.
    EXPECT_FALSE(KeyStroke(0, 20).hasText);
    EXPECT_EQ(KeyStroke(0x100).text, "\xC4\x81"); // Ā -> ā
    EXPECT_EQ(KeyStroke(0x416).text, "\xD0\xB6"); // Ж -> ж
    EXPECT_EQ(KeyStroke(0x1F600).text, "\xF0\x9F\x98\x80");
}

/*
 * Checks the log and the assertion reports through a callback that collects log entries, then the
 * key, text, mouse and clipboard helpers. The log callback, the asserts-off switch and the window
 * handler are shared by the whole process, so AssertLogCapture puts the earlier callback back and
 * the AssertTest fixture resets the other two around its tests. A failed check reaches the log
 * callback and the window handler, and the value of the macro then sends the caller down its safe
 * path. The helper tests at the end do without the fixture and mostly compare tables or worked
 * values.
 */
#include "core/Assert.h"
#include "core/Log.h"
#include "core/SystemHelpers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace VQ2;

namespace {

// Collects what the log receives while it lives.
class AssertLogCapture {
public:
    AssertLogCapture()
    {
        // The callback keeps the address of this object, so it must be taken out before the object
        // dies; the destructor does so by putting back what setLogCallback returned here. Nested
        // captures must therefore end in reverse order.
        m_Previous = setLogCallback([this](const std::string& text) { lines.push_back(text); });
    }
    ~AssertLogCapture() { setLogCallback(m_Previous); }
    std::vector<std::string> lines;

private:
    LogCallback m_Previous;
};

class AssertTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The last argument replaces a value that is already in the environment, so the tests run
        // the same way however they are started.
        setenv("VQ2_NONINTERACTIVE", "1", 1);
        setAssertsOff(false);
    }
    void TearDown() override
    {
        setAssertsOff(false);
        // A handler set by a test may refer to locals of the test body, which are gone by the time
        // TearDown runs, so it must not stay installed.
        setAssertWindowHandler(nullptr);
    }
};

// Gives the reports a known expression and function name. The tests search for "text != nullptr"
// and "checkedLength", so renaming the parameter or the function changes what they must expect.
int checkedLength(const char* text)
{
    if (!VQ2_ASSERT(text != nullptr))
        return -1; // the safe path after Ignore
    return static_cast<int>(std::string(text).size());
}

} // namespace

TEST(Log, ContextAndCut)
{
    AssertLogCapture capture;
    logMessage("Context", "message");
    // An empty context drops the newline and tab as well, so the entry is the bare message.
    logMessage("", "alone");
    // Of the 2000 characters 1023 are kept: a formatted entry that is too long is cut, not dropped
    // or spread over several entries.
    logFormat("%s", std::string(2000, 'z').c_str());
    ASSERT_EQ(capture.lines.size(), 3u);
    EXPECT_EQ(capture.lines[0], "Context\n\tmessage");
    EXPECT_EQ(capture.lines[1], "alone");
    EXPECT_EQ(capture.lines[2], std::string(1023, 'z'));
}

TEST_F(AssertTest, RecordFillsMissingTextsAndFormatsClipboardText)
{
    AssertionRecord record;
    record.expression = "p != 0";
    record.file = "engine/x.cpp";
    record.line = 12;
    // The text, function and log were left empty above and get the placeholder; the expression,
    // file and line that were set come through unchanged.
    record = completeAssertionRecord(record);
    EXPECT_EQ(record.text, "None specified");
    EXPECT_EQ(record.function, "None specified");
    EXPECT_EQ(record.log, "None specified");
    EXPECT_EQ(assertionClipboardText(record), "Text: None specified\nExpression: p != 0\nFile: engine/x.cpp\n"
                                              "Line: 12\nFunction: None specified\nLog: None specified");
    const std::string dialog = assertionDialogText(record);
    EXPECT_NE(dialog.find("p != 0 in function None specified"), std::string::npos);
    EXPECT_NE(dialog.find("Recent Log Entries"), std::string::npos);
}

TEST_F(AssertTest, FailedCheckIsReportedAndCodeTakesSafePath)
{
    AssertLogCapture capture;
    int windowCalls = 0;
    setAssertWindowHandler([&] { ++windowCalls; });
    EXPECT_EQ(checkedLength(nullptr), -1);
    EXPECT_EQ(checkedLength("abc"), 3);
    // Two calls but one entry: the passing check on "abc" logs nothing. The ASSERT form stops the
    // test here, before lines[0] could be read from an empty list.
    ASSERT_EQ(capture.lines.size(), 1u);
    const std::string& report = capture.lines[0];
    // Searching backwards from position 0 can match at the very start and nowhere else, so this is
    // a "starts with" check.
    EXPECT_EQ(report.rfind("Assertion Failed\n\t", 0), 0u);
    EXPECT_NE(report.find("Text: Assert from boost\n"), std::string::npos);
    EXPECT_NE(report.find("Expression: text != nullptr\n"), std::string::npos);
    EXPECT_NE(report.find("Function: checkedLength\n"), std::string::npos);
    // Just the end of the path is compared, because the part before it depends on how the build
    // names the source file.
    EXPECT_NE(report.find("AssertTest.cpp"), std::string::npos);
    EXPECT_EQ(windowCalls, 1);
    // Non-interactive runs go on as "Ignore" does: reports stay on.
    EXPECT_FALSE(assertsOff());
}

TEST_F(AssertTest, EmptyFunctionNameAndIgnoreForever)
{
    AssertLogCapture capture;
    assertionFailed("ptr", "", "file.cpp", 3);
    ASSERT_EQ(capture.lines.size(), 1u);
    EXPECT_NE(capture.lines[0].find("Function: None specified"), std::string::npos);
    setAssertsOff(true); // what "Ignore Forever" leaves behind
    // With asserts off this second failure adds no entry, so the count stays at 1.
    assertionFailed("ptr", "f", "file.cpp", 4);
    EXPECT_EQ(capture.lines.size(), 1u);
    // A report with its own text is still shown.
    EXPECT_FALSE(VQ2_ASSERT_TEXT(false, "explained"));
    ASSERT_EQ(capture.lines.size(), 2u);
    EXPECT_NE(capture.lines[1].find("Text: explained"), std::string::npos);
}

TEST(SystemHelpers, KeyMap)
{
    // A code of 0 marks a virtual key without a mapping, and a character of 0 a key that types
    // nothing. Different keys may share a character: 0x0D and 0x6C both give 10.
    const struct {
        int32_t virtualKey;
        int32_t code;
        int32_t character;
    } cases[] = {{0x08, 1, 8},   {0x2E, 4, 127}, {0x0D, 5, 10},  {0x1B, 16, 27}, {0x20, 17, 32}, {0x22, 24, 0},
                 {0x21, 25, 0},  {0x5B, 27, 0},  {0x5C, 28, 0},  {0x60, 33, 48}, {0x69, 42, 57}, {0x6C, 45, 10},
                 {0x6F, 48, 47}, {0xBB, 49, 43}, {0xBE, 52, 46}, {0x70, 53, 0},  {0x87, 76, 0},  {0x41, 0, 0},
                 {0x31, 0, 0},   {0xFF, 0, 0},   {0, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(virtualKeyToKeyCode(c.virtualKey), c.code) << std::hex << c.virtualKey;
        // Unmapped rows share code 0, which cannot lead back to one virtual key, so the way back
        // is checked for mapped rows alone.
        if (c.code != 0) {
            EXPECT_EQ(keyCodeToVirtualKey(c.code), c.virtualKey);
            EXPECT_EQ(keyCodeCharacter(c.code), c.character);
        }
    }
    EXPECT_EQ(keyCodeToVirtualKey(KEY_WIN), 0);
    // 77 follows the highest code in the table above, 76, and -1 lies below the range; both give 0
    // rather than a read outside the map.
    EXPECT_EQ(keyCodeToVirtualKey(77), 0);
    EXPECT_EQ(keyCodeToVirtualKey(-1), 0);
    // Every mapped virtual key comes back to its own code.
    for (int32_t code = 1; code < KEY_COUNT; ++code) {
        // KEY_WIN has no virtual key and gives 0, and 0 maps to code 0, so the round trip cannot
        // hold for it.
        if (code != KEY_WIN) {
            EXPECT_EQ(virtualKeyToKeyCode(keyCodeToVirtualKey(code)), code) << code;
        }
    }
    EXPECT_FALSE(isKeyDown(KEY_WIN));
    EXPECT_FALSE(isKeyDown(0));
    EXPECT_STREQ(getPlatformName(), "WIN");
}

TEST(SystemHelpers, TextConversions)
{
    // One character for each UTF-8 length from one to four bytes. The last, U+1F600, needs two
    // UTF-16 units, so the wide text has five units for four characters.
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    const std::u16string wide = toWide(text);
    EXPECT_EQ(wide, std::u16string(u"a\u00E9\u20AC\U0001F600"));
    EXPECT_EQ(toNarrow(wide).bytes(), text);
    // The explicit length puts the zero byte inside the string; the conversion still ends there.
    EXPECT_EQ(toWide(std::string("ab\0cd", 5)), u"ab");
    // Broken input becomes U+FFFD: the overlong pair C0 AF gives two, the encoded surrogate ED A0
    // 80 gives one, and the cut-off E2 82 gives one.
    EXPECT_EQ(toWide("\xC0\xAF|\xED\xA0\x80|\xE2\x82"), u"\uFFFD\uFFFD|\uFFFD|\uFFFD");
    EXPECT_EQ(toNarrow(std::u16string(1, char16_t(0xD800))).bytes(), "\xEF\xBF\xBD");
    // Bytes 0x80 to 0x9F are read as in Windows-1252, not Latin-1: 0x80 is the euro sign and 0x93
    // an opening quotation mark.
    EXPECT_EQ(ansiToUtf8("caf\xE9 \x80 \x93").bytes(), "caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9C");
}

TEST(SystemHelpers, MouseMapping)
{
    MouseMapping mapping;
    mapping.clientX = 100;
    mapping.clientY = 50;
    mapping.scaleX = 0.5f;
    mapping.scaleY = 2.0f;
    mapping.offsetX = 10.0f;
    mapping.offsetY = 0.5f;
    int32_t x = 0, y = 0;
    mapMousePosition(mapping, 141, 60, x, y);
    EXPECT_EQ(x, 10); // 41 * 0.5 - 10 = 10.5
    EXPECT_EQ(y, 19); // 10 * 2 - 0.5 = 19.5
    // The client origin itself maps to the negated offset: 0 * 0.5 - 10 = -10 and 0 * 2 - 0.5 =
    // -0.5.
    mapMousePosition(mapping, 100, 50, x, y);
    EXPECT_EQ(x, -10);
    EXPECT_EQ(y, 0); // -0.5 truncates toward zero
}

TEST(SystemHelpers, ClipboardRoundTrip)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        GTEST_SKIP() << "no display";
    AssertionRecord record = completeAssertionRecord({"text", "expr", "file.cpp", 9, "fn", ""});
    setClipboardText(assertionClipboardText(record));
    const UTF8String back = getClipboardText();
    EXPECT_EQ(back.bytes(), "Text: text\nExpression: expr\nFile: file.cpp\nLine: 9\nFunction: fn\nLog: None specified");
    setClipboardText("\xC3\xA9t\xC3\xA9");
    // The text is five bytes long, but length() counts its three characters.
    EXPECT_EQ(getClipboardText().length(), 3);
}

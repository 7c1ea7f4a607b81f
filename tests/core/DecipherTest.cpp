/*
 * Checks a cipher that works in place by XOR with a repeating key, so the same call enciphers and
 * deciphers. A fixed block guards the file format, a round trip guards the shape of the key, and
 * eight threads must all get the result of a single call.
 */
#include "core/Decipher.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace VQ2;

TEST(Decipher, KnownBlock)
{
    // Enciphered data files must stay readable: these bytes are "Farwander data file.\n"
    // as the cipher writes it.
    const uint8_t enciphered[] = {0x53, 0x46, 0x7B, 0x3A, 0x12, 0x0E, 0x7E, 0x0D, 0x56, 0x41, 0x3D,
                                  0x3C, 0x0B, 0x0F, 0x2E, 0x45, 0x32, 0x54, 0x51, 0x72, 0x3C};
    std::vector<uint8_t> buffer(enciphered, enciphered + sizeof(enciphered));
    // The buffer is changed in place, and the return value is the number of bytes handled.
    EXPECT_EQ(cipherBuffer(buffer.data(), static_cast<int64_t>(buffer.size())), static_cast<int64_t>(buffer.size()));
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), "Farwander data file.\n");
}

TEST(Decipher, RoundTripKeepsSevenBitText)
{
    std::string text;
    for (int i = 0; i < 1000; ++i)
        text += static_cast<char>(i % 128);
    std::string copy = text;
    cipherBuffer(&copy[0], static_cast<int64_t>(copy.size()));
    EXPECT_NE(copy, text);
    // The input stays below 128, so results below 0x80 show that the key leaves the top bit alone.
    for (unsigned char c : copy)
        ASSERT_LT(c, 0x80);
    // The key repeats every 256 bytes.
    for (size_t i = 256; i < copy.size(); ++i)
        ASSERT_EQ(copy[i] ^ text[i], copy[i - 256] ^ text[i - 256]);
    cipherBuffer(&copy[0], static_cast<int64_t>(copy.size()));
    EXPECT_EQ(copy, text);

    char byte = 'x';
    // A length of zero or less gives 0 and leaves the buffer untouched.
    EXPECT_EQ(cipherBuffer(&byte, 0), 0);
    EXPECT_EQ(cipherBuffer(&byte, -5), 0);
    EXPECT_EQ(byte, 'x');
}

TEST(Decipher, FirstUseFromSeveralThreads)
{
    std::string expected(512, 'q');
    cipherBuffer(&expected[0], 512);
    // All strings exist before the first thread starts; growing the vector later would move them
    // away from the references the threads hold.
    std::vector<std::string> results(8, std::string(512, 'q'));
    std::vector<std::thread> threads;
    for (auto& result : results)
        threads.emplace_back([&result] { cipherBuffer(&result[0], 512); });
    for (auto& thread : threads)
        thread.join();
    for (const auto& result : results)
        EXPECT_EQ(result, expected);
}

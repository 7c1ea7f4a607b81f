#pragma once

#include "core/VQVector.h"

#include <cstdint>
#include <string>

namespace VQ2 {

// printf-style formatting into a text of any length.
std::string formatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

// "#hex" and "0x"/"0X" hex (32 bits kept, so #FFFFFFFF is -1), otherwise signed decimal; 0 when
// the text holds no number.
int32_t stringToInt(const std::string& text);
// Whether the whole text, blanks around it aside, is one integer of a form stringToInt reads
// (decimal within 32 bits, or hex of at most 32 bits), with its value in value; false for "1O24",
// "6e2", "" or "4294967297", which stringToInt reads as a wrong number.
bool readWholeInt(const std::string& text, int32_t& value);
// A decimal number at the start of the text ("%lf" without the hexadecimal and the infinite
// forms, which data files never mean); 0 when there is none.
double stringToDouble(const std::string& text);
// The same read as a single-precision number ("%f").
float stringToFloat(const std::string& text);
// The decimal number at the start of the text, as text; empty when there is none.
std::string decimalPrefix(const std::string& text);

std::string intToString(int32_t value);
std::string uintToString(uint32_t value);
// Upper-case hex of the value's 32 bits, padded with zeros to width when width is above 0.
std::string intToHexString(int width, int32_t value);
// "%lg".
std::string numberToString(double value);
// Fixed point with decimals digits ("%lf" when decimals is negative); strip removes trailing
// zeros after the point, and the point when nothing follows it.
std::string doubleToString(double value, int decimals = -1, bool strip = true);
// "0x" and the address in upper-case hex at full pointer width.
std::string addressToString(const void* address);

// "[h:]m:ss" of a duration in milliseconds.
std::string formatTime(uint32_t ms);
void splitTime(uint32_t ms, int32_t& hours, int32_t& minutes, int32_t& seconds);

// Appends the non-empty pieces between separators to out (which is not cleared).
void splitString(const std::string& text, VQVector<std::string>& out, const std::string& separator);

// Replaces every occurrence of searched, also one that a replacement forms with its neighbours.
// When the replacement itself contains searched, each original occurrence is replaced once
// (repeating would never end). Returns whether anything was replaced.
bool replaceAll(std::string& text, const std::string& searched, const std::string& replacement);

// Whether the text layout may break a line after this code point.
bool isDashCharacter(uint32_t codePoint);

} // namespace VQ2

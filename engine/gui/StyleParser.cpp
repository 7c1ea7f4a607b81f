#include "gui/StyleParser.h"

#include "gui/StyleFormats.h"

namespace VQ2 {

StyleParser::StyleParser()
{
    m_Formats.push_back(std::make_shared<FormatNewLine>());
    m_Formats.push_back(std::make_shared<FormatColor>());
    m_Formats.push_back(std::make_shared<FormatFont>());
    m_Formats.push_back(std::make_shared<FormatImage>());
    m_Formats.push_back(std::make_shared<FormatWrapStyle>());
    m_Formats.push_back(std::make_shared<FormatAlignV>());
    m_Formats.push_back(std::make_shared<FormatAlignH>());
    m_Formats.push_back(std::make_shared<FormatTab>());
    m_Formats.push_back(std::make_shared<FormatWidth>());
}

StyleParser::~StyleParser() = default;

bool StyleParser::handleTag(const std::string& name, const std::string& value, LabelStyle& label)
{
    for (const std::shared_ptr<StyleFormat>& format : m_Formats) {
        const VQVector<std::string>& names = format->getNames();
        for (int32_t i = 0; i < names.size(); ++i) {
            if (names[i] == name) {
                format->apply(i, value, label);
                return true;
            }
        }
    }
    return false;
}

UTF8String escapeMarkup(const UTF8String& text)
{
    // A zero-width space after a backslash keeps it from joining what follows: from the "n" that
    // a label turns into a line break with it, and from a bracket of the markup after the text.
    static const std::string kZeroWidthSpace = UTF8String::fromCodePoint(0x200B);
    // A broken sequence would take the bytes after its lead into one character, a backslash
    // that escapes a bracket among them: such sequences are replaced first.
    const std::string bytes = toValidUtf8(text.bytes());
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8 + 4);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '[') {
            out += "\\[";
        } else if (c == '\\' && (i + 1 == bytes.size() || bytes[i + 1] == 'n')) {
            out += '\\';
            out += kZeroWidthSpace;
        } else {
            out += c;
        }
    }
    return UTF8String(std::move(out));
}

} // namespace VQ2
